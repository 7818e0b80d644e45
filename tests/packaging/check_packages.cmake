# Builds the packages with cpack into WORK and looks into each: lintian on both .deb files (when
# it is installed, failing on any error or warning; its info lines are shown), rpm and rpmlint on
# both .rpm files, the tarball unpacked into a folder of its own, started from elsewhere, and its
# programs' libraries against the packages the README names. A second build of every package
# with the same SOURCE_DATE_EPOCH gives the same bytes.
# Arguments: BUILD_DIR, WORK, APP_ID, VERSION, CPACK, LINTIAN, RPM, RPMLINT, RPMLINT_CONFIG,
# README, EPOCH, and WEB_PAGE (the page the configure named, or empty).

cmake_policy(SET CMP0057 NEW) # if(IN_LIST)

function(fail message)
    message(FATAL_ERROR "${message}")
endfunction()

# build_packages(<folder>): cpack into the folder, at the time SOURCE_DATE_EPOCH says.
function(build_packages folder)
    file(REMOVE_RECURSE "${folder}")
    file(MAKE_DIRECTORY "${folder}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=${EPOCH}
            "${CPACK}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${folder}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        fail("cpack failed (the .rpm needs rpmbuild, Debian package rpm):\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

build_packages("${WORK}")
set(debs "${WORK}/kestrix-cpu_${VERSION}_amd64.deb" "${WORK}/kestrix-check_${VERSION}_amd64.deb")
set(rpms "${WORK}/kestrix-cpu-${VERSION}-1.x86_64.rpm" "${WORK}/kestrix-check-${VERSION}-1.x86_64.rpm")
list(GET debs 0 deb)
list(GET debs 1 checker_deb)
list(GET rpms 0 rpm)
list(GET rpms 1 checker_rpm)
set(tarball "${WORK}/kestrix-cpu-${VERSION}-portable.tar.gz")
foreach(file IN LISTS debs rpms tarball)
    if(NOT EXISTS "${file}")
        fail("cpack made no ${file}:\n${output}")
    endif()
endforeach()

# The .deb files.
if(LINTIAN)
    foreach(package IN LISTS debs)
        execute_process(COMMAND "${LINTIAN}" --display-info "${package}"
            RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE errors)
        message(STATUS "lintian ${package}:\n${report}")
        if(report MATCHES "(^|\n)[EW]: " OR NOT result EQUAL 0)
            fail("lintian finds errors or warnings in ${package}:\n${report}${errors}")
        endif()
    endforeach()
else()
    message(STATUS "lintian is not installed (Debian package lintian): the .deb goes unjudged")
endif()

# dpkg_field(<out> <package> <field>)
function(dpkg_field out package field)
    execute_process(COMMAND dpkg-deb --field "${package}" ${field} OUTPUT_VARIABLE value
        RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT result EQUAL 0)
        fail("dpkg-deb cannot read ${package}")
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()
# The window's package depends on the checker's, which needs QtCore and toml++ and nothing of
# the desktop.
dpkg_field(depends "${deb}" Depends)
if(NOT depends MATCHES "(^|, )kestrix-check \\(= ${VERSION}\\)(,|$)" OR NOT depends MATCHES "libqt6widgets6")
    fail("kestrix-cpu does not depend on kestrix-check (= ${VERSION}) and Qt's widgets: ${depends}")
endif()
dpkg_field(depends "${checker_deb}" Depends)
string(REGEX REPLACE " \\([^)]*\\)" "" names "${depends}")
if(NOT names STREQUAL "libc6, libgcc-s1, libqt6core6, libstdc++6, libtomlplusplus3")
    fail("kestrix-check depends on more than QtCore, toml++ and the C++ runtime: ${depends}")
endif()
# The doc-base entry is the window's, and names the manual the package carries.
execute_process(COMMAND dpkg-deb --contents "${deb}" OUTPUT_VARIABLE contents)
execute_process(COMMAND dpkg-deb --contents "${checker_deb}" OUTPUT_VARIABLE checker_contents)
if(NOT contents MATCHES " \\./usr/share/doc-base/kestrix-cpu\n"
   OR NOT contents MATCHES " \\./usr/share/doc/kestrix-cpu/kestrixh\\.html\n"
   OR checker_contents MATCHES "doc-base|/usr/share/applications")
    fail("the doc-base entry or the manual is not in kestrix-cpu alone:\n${contents}${checker_contents}")
endif()

# The page is the window's package's, under share/kestrix-cpu/web, when the build names one, and
# is the very file the build named.
set(page_entry " \\./usr/share/kestrix-cpu/web/kestrix-cpu\\.html\n")
if(WEB_PAGE)
    set(unpacked_deb "${WORK}/deb")
    file(REMOVE_RECURSE "${unpacked_deb}")
    execute_process(COMMAND dpkg-deb --extract "${deb}" "${unpacked_deb}" RESULT_VARIABLE result)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WEB_PAGE}"
            "${unpacked_deb}/usr/share/kestrix-cpu/web/kestrix-cpu.html"
        RESULT_VARIABLE same)
    if(NOT contents MATCHES "${page_entry}" OR checker_contents MATCHES "/web/"
       OR NOT result EQUAL 0 OR NOT same EQUAL 0)
        fail("kestrix-cpu lacks the page ${WEB_PAGE} as /usr/share/kestrix-cpu/web/kestrix-cpu.html:\n${contents}${checker_contents}")
    endif()
elseif(contents MATCHES "/web/")
    fail("kestrix-cpu carries a page the build names none of:\n${contents}")
endif()

# Built again at the same SOURCE_DATE_EPOCH, every package is the same bytes, and the
# files in a .deb are dated that time.
build_packages("${WORK}/again")
foreach(package IN LISTS debs rpms tarball)
    get_filename_component(name "${package}" NAME)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${package}" "${WORK}/again/${name}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        fail("two builds of ${name} at SOURCE_DATE_EPOCH=${EPOCH} differ")
    endif()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC0 dpkg-deb --contents "${deb}"
    OUTPUT_VARIABLE contents)
set(ENV{SOURCE_DATE_EPOCH} ${EPOCH}) # string(TIMESTAMP) gives that time, not now
string(TIMESTAMP stamp "%Y-%m-%d %H:%M" UTC)
unset(ENV{SOURCE_DATE_EPOCH})
string(REGEX MATCHALL "[0-9]+-[0-9]+-[0-9]+ [0-9]+:[0-9]+ " times "${contents}")
list(REMOVE_DUPLICATES times)
if(NOT times STREQUAL "${stamp} ")
    fail("the files in ${deb} are not dated SOURCE_DATE_EPOCH (${stamp}): ${times}")
endif()

# The .rpm files: rpmlint finds nothing (with Fedora's settings, tests/packaging/rpmlint.toml);
# the programs and their desktop files, none of the system's own folders, and the Qt libraries
# they need.
if(NOT RPM)
    fail("rpm is missing (Debian package rpm)")
endif()
if(NOT RPMLINT)
    fail("rpmlint is missing (Debian package rpmlint)")
endif()
execute_process(COMMAND "${RPMLINT}" --config "${RPMLINT_CONFIG}" ${rpms}
    RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE errors)
message(STATUS "rpmlint:\n${report}")
if(NOT result EQUAL 0 OR NOT report MATCHES "0 errors, 0 warnings")
    fail("rpmlint finds errors or warnings:\n${report}${errors}")
endif()
execute_process(COMMAND "${RPM}" -qpl "${rpm}" OUTPUT_VARIABLE files RESULT_VARIABLE result)
execute_process(COMMAND "${RPM}" -qpR "${rpm}" OUTPUT_VARIABLE needs RESULT_VARIABLE result2)
execute_process(COMMAND "${RPM}" -qpl "${checker_rpm}" OUTPUT_VARIABLE checker_files RESULT_VARIABLE result3)
execute_process(COMMAND "${RPM}" -qpR "${checker_rpm}" OUTPUT_VARIABLE checker_needs RESULT_VARIABLE result4)
if(NOT result EQUAL 0 OR NOT result2 EQUAL 0 OR NOT result3 EQUAL 0 OR NOT result4 EQUAL 0)
    fail("rpm cannot read ${rpm} or ${checker_rpm}")
endif()
message(STATUS "rpm -qpR ${rpm}:\n${needs}")
message(STATUS "rpm -qpR ${checker_rpm}:\n${checker_needs}")
foreach(file /usr/bin/kestrix-cpu /usr/share/applications/${APP_ID}.desktop
        /usr/share/metainfo/${APP_ID}.metainfo.xml /usr/share/mime/packages/${APP_ID}.xml
        /usr/share/man/man1/kestrix-cpu.1.gz /usr/share/doc/kestrix-cpu/kestrixh.html
        /usr/share/icons/hicolor/16x16/apps/${APP_ID}.png)
    if(NOT files MATCHES "(^|\n)${file}\n")
        fail("the .rpm lacks ${file}:\n${files}")
    endif()
endforeach()
foreach(file /usr/bin/kestrix-check /usr/share/man/man1/kestrix-check.1.gz
        /usr/share/doc/kestrix-check/copyright /usr/share/kestrix-cpu/examples/ADD.toml)
    if(NOT checker_files MATCHES "(^|\n)${file}\n")
        fail("the checker's .rpm lacks ${file}:\n${checker_files}")
    endif()
endforeach()
foreach(folder /usr/share/icons/hicolor /usr/share/man/man1 /usr/share/applications /usr/share/doc-base)
    if(files MATCHES "(^|\n)${folder}\n" OR checker_files MATCHES "(^|\n)${folder}\n")
        fail("an .rpm claims the system's folder ${folder}")
    endif()
endforeach()
if(files MATCHES "/usr/share/doc-base/")
    fail("the .rpm carries Debian's doc-base entry:\n${files}")
endif()
if(NOT needs MATCHES "(^|\n)libQt6Widgets\\.so\\.6\\(\\)\\(64bit\\)\n"
   OR NOT needs MATCHES "(^|\n)kestrix-check = ${VERSION}\n")
    fail("the .rpm does not require Qt's widget library and kestrix-check:\n${needs}")
endif()
if(checker_needs MATCHES "libQt6(Gui|Widgets)" OR NOT checker_needs MATCHES "(^|\n)libtomlplusplus\\.so\\.3\\(\\)\\(64bit\\)\n")
    fail("the checker's .rpm requires the desktop's libraries or lacks toml++:\n${checker_needs}")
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
execute_process(COMMAND "${top}/bin/kestrix-check" test "${top}/share/kestrix-cpu/examples/ADD.toml"
        "${top}/share/kestrix-cpu/examples/ADD.KXP"
    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE err)
if(NOT result EQUAL 0)
    fail("the unpacked checker does not mark the example: ${result}\n${report}${err}")
endif()

# Every library the tarball's programs load by name comes from a Debian package that the README
# names for it: each NEEDED entry, as the dynamic loader finds it, and dpkg -S on that file.
file(READ "${README}" readme)
if(NOT readme MATCHES "\nThe tarball needs these Debian 12 packages, which it does not carry:([^\n]+\n)+")
    fail("the README does not name the packages the tarball needs")
endif()
string(REGEX MATCHALL "`[a-z0-9.+-]+`" named "${CMAKE_MATCH_0}")
string(REPLACE "`" "" named "${named}")
message(STATUS "the README names for the tarball: ${named}")
foreach(program kestrix-cpu kestrix-check)
    set(path "${top}/bin/${program}")
    execute_process(COMMAND readelf --dynamic --wide "${path}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
    execute_process(COMMAND ldd "${path}" OUTPUT_VARIABLE found RESULT_VARIABLE result2)
    if(NOT result EQUAL 0 OR NOT result2 EQUAL 0)
        fail("readelf or ldd cannot read ${path}:\n${found}")
    endif()
    string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]+\\]" needed "${dynamic}")
    if(NOT needed)
        fail("${program} needs no library?\n${dynamic}")
    endif()
    foreach(entry IN LISTS needed)
        string(REGEX REPLACE ".*\\[(.+)\\]$" "\\1" library "${entry}")
        string(REPLACE "+" "\\+" pattern "${library}")
        if(NOT found MATCHES "\t${pattern} => (/[^ ]+) ")
            fail("the loader does not find ${library} for ${program}:\n${found}")
        endif()
        set(file "${CMAKE_MATCH_1}")
        # The loader names /lib or /usr/lib, which are the same folder; dpkg knows one of them.
        get_filename_component(real "${file}" REALPATH)
        set(owner)
        foreach(candidate "${file}" "${real}")
            string(REGEX REPLACE "^/usr/lib/" "/lib/" short "${candidate}")
            string(REGEX REPLACE "^/lib/" "/usr/lib/" long "${candidate}")
            foreach(try "${short}" "${long}")
                execute_process(COMMAND dpkg -S "${try}" OUTPUT_VARIABLE owner RESULT_VARIABLE result
                    ERROR_QUIET)
                if(result EQUAL 0)
                    break()
                endif()
            endforeach()
            if(result EQUAL 0)
                break()
            endif()
        endforeach()
        if(NOT result EQUAL 0)
            fail("no Debian package holds ${file} (${library} of ${program})")
        endif()
        string(REGEX REPLACE "[:,].*" "" owner "${owner}")
        if(NOT owner IN_LIST named)
            fail("${program} needs ${library} from ${owner}, which the README does not name")
        endif()
    endforeach()
endforeach()
