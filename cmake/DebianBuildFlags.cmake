# The compiler and linker flags that Debian builds its packages with, hardening included
# (stack protector, fortified functions, read-only relocations bound at start-up), as
# dpkg-buildflags gives them. Their -O2 comes first, so the build type's level still holds.
find_program(GRITWHEEL_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
function(gritwheel_debian_flags name output)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${GRITWHEEL_DPKG_BUILDFLAGS} --get ${name}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${output} "${flags}" PARENT_SCOPE)
endfunction()
gritwheel_debian_flags(CPPFLAGS GRITWHEEL_DEBIAN_CPPFLAGS)
gritwheel_debian_flags(CFLAGS GRITWHEEL_DEBIAN_CFLAGS)
gritwheel_debian_flags(CXXFLAGS GRITWHEEL_DEBIAN_CXXFLAGS)
gritwheel_debian_flags(LDFLAGS GRITWHEEL_DEBIAN_LDFLAGS)
string(PREPEND CMAKE_C_FLAGS "${GRITWHEEL_DEBIAN_CPPFLAGS} ${GRITWHEEL_DEBIAN_CFLAGS} ")
string(PREPEND CMAKE_CXX_FLAGS "${GRITWHEEL_DEBIAN_CPPFLAGS} ${GRITWHEEL_DEBIAN_CXXFLAGS} ")
foreach(kind EXE SHARED MODULE)
    string(PREPEND CMAKE_${kind}_LINKER_FLAGS "${GRITWHEEL_DEBIAN_LDFLAGS} ")
endforeach()
