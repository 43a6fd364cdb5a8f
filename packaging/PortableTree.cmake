# The tarball holds the portable tree alone, at its top: the programs, the hash library, the
# name list and the README, without the links, menu entry, icon and man page.
if(NOT CPACK_GENERATOR STREQUAL "TGZ")
    return()
endif()
set(top ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
file(RENAME ${top}/${CPACK_GRITWHEEL_INSTALL_TREE} ${top}.tree)
file(REMOVE_RECURSE ${top})
file(RENAME ${top}.tree ${top})
