# Installs the build into STAGE and checks what a desktop system would find there.
# Arguments: BUILD_DIR, STAGE, VALIDATE (the desktop-file-validate program).

function(fail message)
    message(FATAL_ERROR "${message}")
endfunction()

file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    fail("cmake --install failed:\n${output}")
endif()

set(program "${STAGE}/bin/kestrix-cpu")
set(entry "${STAGE}/share/applications/kestrix-cpu.desktop")
set(manual "${STAGE}/share/doc/kestrix-cpu/kestrixh.html")
foreach(file IN ITEMS "${program}" "${entry}" "${manual}")
    if(NOT EXISTS "${file}")
        fail("not installed: ${file}\n${output}")
    endif()
endforeach()
execute_process(COMMAND test -x "${program}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    fail("the program is not executable: ${program}")
endif()

# The desktop entry is valid, without warnings, and names the installed program and icon.
if(NOT VALIDATE)
    fail("desktop-file-validate is missing (Debian package desktop-file-utils)")
endif()
execute_process(COMMAND "${VALIDATE}" "${entry}"
    RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT result EQUAL 0 OR report MATCHES "(error|warning):")
    fail("desktop-file-validate rejects ${entry}:\n${report}")
endif()
file(STRINGS "${entry}" exec REGEX "^Exec=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" exec "${exec}")
if(NOT EXISTS "${STAGE}/bin/${exec}")
    fail("the desktop entry starts '${exec}', which is not installed in bin/")
endif()
file(STRINGS "${entry}" icon REGEX "^Icon=")
string(REGEX REPLACE "^Icon=" "" icon "${icon}")
file(GLOB icons "${STAGE}/share/icons/hicolor/*/apps/${icon}.png"
    "${STAGE}/share/icons/hicolor/*/apps/${icon}.svg")
if(NOT icons)
    fail("no icon '${icon}' in the hicolor theme under ${STAGE}/share/icons")
endif()

# The manual page is one self-contained page: nothing is loaded from elsewhere.
file(READ "${manual}" page)
if(page MATCHES "<(link|script|img|iframe)[^>]*(src|href)=")
    fail("the manual page loads another resource: ${CMAKE_MATCH_0}")
endif()
if(NOT page MATCHES "<title>Kestrix : CPU")
    fail("the manual page has lost its title")
endif()
message(STATUS "installed and checked under ${STAGE}")
