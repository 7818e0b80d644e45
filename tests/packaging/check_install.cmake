# Installs the build into STAGE and checks what a desktop system would find there: every file in
# its place, and each one accepted by the tool that the desktop reads it with.
# Arguments: BUILD_DIR, STAGE, APP_ID, VERSION, NOTICE_FILE (the maker's notice, as text),
# LICENSE (the source tree's licence), and the tools DESKTOP_FILE_VALIDATE, APPSTREAMCLI,
# XMLLINT, UPDATE_MIME_DATABASE, MAN.

function(fail message)
    message(FATAL_ERROR "${message}")
endfunction()

# check(<what> COMMAND <command>...): the command must succeed and print no error or warning.
function(check what)
    cmake_parse_arguments(ARG "" "" "COMMAND" ${ARGN})
    list(GET ARG_COMMAND 0 tool)
    if(NOT tool)
        fail("${what}: the tool is missing (see test_packages in scripts/setup.sh)")
    endif()
    execute_process(COMMAND ${ARG_COMMAND} RESULT_VARIABLE result OUTPUT_VARIABLE out
        ERROR_VARIABLE err)
    if(NOT result EQUAL 0 OR "${out}${err}" MATCHES "(^|[\n ])([Ee]rror|[Ww]arning|E:|W:)")
        fail("${what} fails:\n${ARG_COMMAND}\n${out}${err}")
    endif()
endfunction()

file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    fail("cmake --install failed:\n${output}")
endif()

set(share "${STAGE}/share")
set(doc "${share}/doc/kestrix-cpu")
set(program "${STAGE}/bin/kestrix-cpu")
set(entry "${share}/applications/${APP_ID}.desktop")
set(metainfo "${share}/metainfo/${APP_ID}.metainfo.xml")
set(mime "${share}/mime/packages/${APP_ID}.xml")
set(expected "${program}" "${entry}" "${metainfo}" "${mime}"
    "${doc}/kestrixh.html" "${doc}/copyright" "${doc}/changelog.gz"
    "${share}/man/man1/kestrix-cpu.1.gz"
    "${share}/icons/hicolor/scalable/apps/${APP_ID}.svg"
    "${share}/icons/hicolor/scalable/mimetypes/application-x-kestrix-program.svg")
set(sizes 16 22 24 32 48 64 128 256)
foreach(size IN LISTS sizes)
    list(APPEND expected "${share}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png"
        "${share}/icons/hicolor/${size}x${size}/mimetypes/application-x-kestrix-program.png")
endforeach()
foreach(file IN LISTS expected)
    if(NOT EXISTS "${file}")
        fail("not installed: ${file}\n${output}")
    endif()
endforeach()
execute_process(COMMAND test -x "${program}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    fail("the program is not executable: ${program}")
endif()

# Each PNG icon is as large as the folder it is in says.
file(GLOB_RECURSE pngs "${share}/icons/*.png")
foreach(png IN LISTS pngs)
    file(READ "${png}" header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 32 8 width)
    string(SUBSTRING "${header}" 40 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT png MATCHES "/${width}x${height}/")
        fail("${png} is ${width} x ${height} pixels")
    endif()
endforeach()

# The desktop entry: valid, starting the installed program with the file, for the file type.
check("desktop-file-validate" COMMAND "${DESKTOP_FILE_VALIDATE}" "${entry}")
file(STRINGS "${entry}" exec REGEX "^Exec=")
if(NOT exec MATCHES "^Exec=([^ ]+) %f$" OR NOT EXISTS "${STAGE}/bin/${CMAKE_MATCH_1}")
    fail("the desktop entry does not start an installed program with the file: ${exec}")
endif()
file(READ "${entry}" text)
if(NOT text MATCHES "\nMimeType=([^\n]*;)?application/x-kestrix-program;")
    fail("the desktop entry does not open program files:\n${text}")
endif()
file(STRINGS "${entry}" icon REGEX "^Icon=")
if(NOT icon STREQUAL "Icon=${APP_ID}")
    fail("the desktop entry's icon is not the application id: ${icon}")
endif()

# The metainfo: valid, naming the desktop entry and this release.
check("appstreamcli validate" COMMAND "${APPSTREAMCLI}" validate --no-net "${metainfo}")
file(READ "${metainfo}" text)
if(NOT text MATCHES "<id>${APP_ID}</id>"
   OR NOT text MATCHES "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>")
    fail("the metainfo names another id or desktop entry:\n${text}")
endif()
if(NOT text MATCHES "<releases>[ \n]*<release version=\"([^\"]+)\"" OR NOT CMAKE_MATCH_1 STREQUAL VERSION)
    fail("the newest release in the metainfo is '${CMAKE_MATCH_1}', the project's ${VERSION}")
endif()

# The file type: well-formed, and what update-mime-database makes of it on its own.
check("xmllint" COMMAND "${XMLLINT}" --noout "${mime}")
check("update-mime-database" COMMAND "${UPDATE_MIME_DATABASE}" "${share}/mime")
file(READ "${share}/mime/globs2" globs)
file(STRINGS "${share}/mime/magic" magic) # a binary file: its printable strings
if(NOT globs MATCHES "application/x-kestrix-program:\\*\\.kxp\n" OR NOT magic MATCHES "Kestrix : CPU : MS Contents")
    fail("update-mime-database took neither the glob nor the magic:\n${globs}")
endif()
file(GLOB cache LIST_DIRECTORIES true "${share}/mime/*")
list(REMOVE_ITEM cache "${share}/mime/packages")
file(REMOVE_RECURSE ${cache}) # the package's own database: no file of a package

# Every program has a manual page, and each page renders without a warning.
file(GLOB programs "${STAGE}/bin/*")
foreach(path IN LISTS programs)
    get_filename_component(name "${path}" NAME)
    if(NOT EXISTS "${share}/man/man1/${name}.1.gz")
        fail("${name} has no manual page man1/${name}.1.gz")
    endif()
endforeach()
file(GLOB_RECURSE pages "${share}/man/*")
foreach(page IN LISTS pages)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 MAN_DISABLE_SECCOMP=1
        "${MAN}" --warnings -l "${page}"
        RESULT_VARIABLE result OUTPUT_VARIABLE rendered ERROR_VARIABLE warnings)
    if(NOT result EQUAL 0 OR NOT warnings STREQUAL "" OR NOT rendered MATCHES "NAME")
        fail("man -l ${page}:\n${warnings}")
    endif()
endforeach()

# The doc-base entry is Debian's, read from /usr/share/doc-base alone: an install under another
# prefix goes without it, one under /usr (here below DESTDIR) names the installed manual.
if(EXISTS "${share}/doc-base")
    fail("installed under ${STAGE}, not /usr, and yet with a doc-base entry")
endif()
set(root "${STAGE}-usr")
file(REMOVE_RECURSE "${root}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${root}"
        "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(docbase "${root}/usr/share/doc-base/kestrix-cpu")
if(NOT result EQUAL 0 OR NOT EXISTS "${docbase}")
    fail("installed under /usr, without a doc-base entry:\n${output}")
endif()
file(STRINGS "${docbase}" files REGEX "^(Index|Files): ")
if(NOT files STREQUAL "Index: /usr/share/doc/kestrix-cpu/kestrixh.html;Files: /usr/share/doc/kestrix-cpu/kestrixh.html")
    fail("the doc-base entry does not name the installed manual: ${files}")
endif()
foreach(line IN LISTS files)
    string(REGEX REPLACE "^[A-Za-z]+: " "" path "${line}")
    if(NOT EXISTS "${root}${path}")
        fail("the doc-base entry names a missing file: ${line}")
    endif()
endforeach()
file(REMOVE_RECURSE "${root}")

# The copyright file holds the maker's notice and the licence of the source tree.
file(READ "${NOTICE_FILE}" notice)
string(REPLACE "\n" "\n " notice "${notice}")
file(READ "${doc}/copyright" copyright)
file(READ "${LICENSE}" licence)
string(REGEX MATCH "\nCopyright \\(c\\) ([0-9]+) " year "${licence}")
set(year "${CMAKE_MATCH_1}")
string(REGEX REPLACE ".*\nCopyright \\(c\\) [0-9]+ [^\n]*\n\n" "" permission "${licence}")
string(STRIP "${permission}" permission)
string(REPLACE "\n\n" "\n.\n" permission "${permission}")
string(REPLACE "\n" "\n " permission " ${permission}")
string(FIND "${copyright}" "\nCopyright: ${year} ${notice}\nLicense: Expat\n" holder)
string(FIND "${copyright}" "\nLicense: Expat\n${permission}" text)
if(holder EQUAL -1 OR text EQUAL -1)
    fail("the copyright file lacks the notice '${notice}' or the licence:\n${copyright}")
endif()

# The manual page is one self-contained page: nothing is loaded from elsewhere (a picture is
# carried in the page as a data: address).
file(READ "${doc}/kestrixh.html" page)
string(REPLACE ";" "," page "${page}") # a CMake list would split at each one
string(REGEX MATCHALL "<(link|script|img|iframe|image|source|object|embed)[^>]*(src|href|data)=\"[^\"]?[^\"]?[^\"]?[^\"]?[^\"]?"
    loads "${page}")
foreach(load IN LISTS loads)
    if(NOT load MATCHES "=\"data:$")
        fail("the manual page loads another resource: ${load}")
    endif()
endforeach()
if(NOT page MATCHES "<title>Kestrix : CPU")
    fail("the manual page has lost its title")
endif()
message(STATUS "installed and checked under ${STAGE}")
