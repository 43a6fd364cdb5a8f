# Run by cpack after each generator; mends two things of the .deb that CPack gets wrong.
# - Installed-Size: CPack adds up file sizes through the links in usr/bin, so each program
#   counts twice. dpkg's own rule counts each file's size in KiB rounded up and 1 for every
#   folder and link.
# - postinst and postrm: CPack adds an ldconfig call for any shared library under usr/lib, but
#   the hash library lives in the program's private folder, which the loader's cache never
#   lists; it is opened by its full path.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
find_program(GRITWHEEL_DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    set(unpacked ${package}.unpacked)
    file(REMOVE_RECURSE ${unpacked})
    execute_process(COMMAND ${GRITWHEEL_DPKG_DEB} --raw-extract ${package} ${unpacked}
                    COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${unpacked}/DEBIAN/postinst ${unpacked}/DEBIAN/postrm)

    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${unpacked} ${unpacked}/*)
    set(kibibytes 0)
    foreach(entry IN LISTS entries)
        if(entry MATCHES "^DEBIAN(/|$)")
            continue()
        endif()
        if(IS_SYMLINK ${unpacked}/${entry} OR IS_DIRECTORY ${unpacked}/${entry})
            math(EXPR kibibytes "${kibibytes} + 1")
        else()
            file(SIZE ${unpacked}/${entry} bytes)
            math(EXPR kibibytes "${kibibytes} + (${bytes} + 1023) / 1024")
        endif()
    endforeach()
    file(READ ${unpacked}/DEBIAN/control control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kibibytes}\n" control
                         "${control}")
    file(WRITE ${unpacked}/DEBIAN/control "${control}")

    execute_process(COMMAND ${GRITWHEEL_DPKG_DEB} --root-owner-group --build ${unpacked}
                            ${package} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${unpacked})
endforeach()
