# The tarball and the ZIP hold the portable tree alone, at their top: the programs, the hash
# library, the name list and the README, without the links, menu entry, icon and man page (and
# on Windows without the stand-in's import library).
if(NOT CPACK_GENERATOR STREQUAL "TGZ" AND NOT CPACK_GENERATOR STREQUAL "ZIP")
    return()
endif()
set(top ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
file(RENAME ${top}/${CPACK_GRITWHEEL_INSTALL_TREE} ${top}.tree)
file(REMOVE_RECURSE ${top})
file(RENAME ${top}.tree ${top})
