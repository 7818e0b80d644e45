# Builds the packages with cpack into WORK and looks into each: lintian on the .deb (when it is
# installed, failing on any error or warning; its info lines are shown), rpm on the .rpm, and
# the tarball unpacked into a folder of its own, started from elsewhere.
# Arguments: BUILD_DIR, WORK, APP_ID, VERSION, CPACK, LINTIAN, RPM.

function(fail message)
    message(FATAL_ERROR "${message}")
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CPACK}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    fail("cpack failed (the .rpm needs rpmbuild, Debian package rpm):\n${output}")
endif()
file(GLOB deb "${WORK}/*.deb")
file(GLOB rpm "${WORK}/*.rpm")
file(GLOB tarball "${WORK}/*.tar.gz")
if(NOT deb OR NOT rpm OR NOT tarball)
    fail("cpack made no .deb, .rpm or .tar.gz:\n${output}")
endif()

# The .deb.
if(LINTIAN)
    execute_process(COMMAND "${LINTIAN}" --display-info "${deb}"
        RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE errors)
    message(STATUS "lintian ${deb}:\n${report}")
    if(report MATCHES "(^|\n)[EW]: " OR NOT result EQUAL 0)
        fail("lintian finds errors or warnings in ${deb}:\n${report}${errors}")
    endif()
else()
    message(STATUS "lintian is not installed (Debian package lintian): the .deb goes unjudged")
endif()

# The .rpm: the program and its desktop files, none of the system's own folders, and the Qt
# libraries it needs.
if(NOT RPM)
    fail("rpm is missing (Debian package rpm)")
endif()
execute_process(COMMAND "${RPM}" -qpl "${rpm}" OUTPUT_VARIABLE files RESULT_VARIABLE result)
execute_process(COMMAND "${RPM}" -qpR "${rpm}" OUTPUT_VARIABLE needs RESULT_VARIABLE result2)
if(NOT result EQUAL 0 OR NOT result2 EQUAL 0)
    fail("rpm cannot read ${rpm}")
endif()
message(STATUS "rpm -qpR ${rpm}:\n${needs}")
foreach(file /usr/bin/kestrix-cpu /usr/share/applications/${APP_ID}.desktop
        /usr/share/metainfo/${APP_ID}.metainfo.xml /usr/share/mime/packages/${APP_ID}.xml
        /usr/share/man/man1/kestrix-cpu.1.gz /usr/share/doc/kestrix-cpu/kestrixh.html
        /usr/share/icons/hicolor/16x16/apps/${APP_ID}.png)
    if(NOT files MATCHES "(^|\n)${file}\n")
        fail("the .rpm lacks ${file}:\n${files}")
    endif()
endforeach()
foreach(folder /usr/share/icons/hicolor /usr/share/man/man1 /usr/share/applications /usr/share/doc-base)
    if(files MATCHES "(^|\n)${folder}\n")
        fail("the .rpm claims the system's folder ${folder}")
    endif()
endforeach()
if(NOT needs MATCHES "(^|\n)libQt6Widgets\\.so\\.6\\(\\)\\(64bit\\)\n")
    fail("the .rpm does not require Qt's widget library:\n${needs}")
endif()

# The tarball: one folder that is its own prefix, moved anywhere and started from anywhere.
set(unpacked "${WORK}/a folder anywhere")
file(MAKE_DIRECTORY "${unpacked}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xzf "${tarball}" WORKING_DIRECTORY "${unpacked}"
    RESULT_VARIABLE result)
set(top "${unpacked}/kestrix-cpu-${VERSION}-portable")
foreach(file bin/kestrix-cpu share/doc/kestrix-cpu/kestrixh.html share/man/man1/kestrix-cpu.1.gz
        share/applications/${APP_ID}.desktop share/icons/hicolor/256x256/apps/${APP_ID}.png)
    if(NOT result EQUAL 0 OR NOT EXISTS "${top}/${file}")
        fail("the tarball lacks kestrix-cpu-${VERSION}-portable/${file}")
    endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
        QT_QPA_PLATFORM=xcb "${top}/bin/kestrix-cpu" --version
    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result OUTPUT_VARIABLE version ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT version STREQUAL "kestrix-cpu ${VERSION}\n")
    fail("the unpacked program does not start: ${result}\n${version}${err}")
endif()
