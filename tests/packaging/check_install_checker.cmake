# Installs the build into STAGE and checks the checker's part: the program, its manual page and
# the examples, which the installed checker must mark as passing. Arguments: BUILD_DIR, STAGE.

function(fail message)
    message(FATAL_ERROR "${message}")
endfunction()

file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    fail("cmake --install failed:\n${output}")
endif()

set(checker "${STAGE}/bin/kestrix-check")
set(manpage "${STAGE}/share/man/man1/kestrix-check.1.gz")
set(examples "${STAGE}/share/kestrix-cpu/examples")
foreach(file IN ITEMS "${checker}" "${manpage}" "${examples}/ADD.KXP" "${examples}/ADD.toml")
    if(NOT EXISTS "${file}")
        fail("not installed: ${file}\n${output}")
    endif()
endforeach()

# The manual page unpacks and names the program.
execute_process(COMMAND gzip -dc "${manpage}" OUTPUT_VARIABLE page RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT page MATCHES "\\.TH KESTRIX-CHECK 1")
    fail("the manual page does not unpack to kestrix-check(1)")
endif()
# Its version and date come from the build; it links the window's page.
if(NOT page MATCHES "^\\.TH KESTRIX-CHECK 1 \"[A-Z][a-z]+ [0-9][0-9][0-9][0-9]\" \"kestrix-check [0-9]+\\.[0-9]+\\.[0-9]+\""
        OR page MATCHES "@[A-Z_]+@" OR NOT page MATCHES "SEE ALSO\n\\.BR kestrix\\\\-cpu \\(1\\)")
    fail("the manual page's heading or SEE ALSO is not the build's:\n${page}")
endif()

# Each installed example passes its task with the installed program.
file(GLOB tasks "${examples}/*.toml")
foreach(task IN LISTS tasks)
    string(REGEX REPLACE "\\.toml$" ".KXP" program "${task}")
    execute_process(COMMAND "${checker}" test "${task}" "${program}"
        RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
    if(NOT result EQUAL 0)
        fail("the installed example ${program} fails its task:\n${report}")
    endif()
endforeach()
message(STATUS "the checker installed and checked under ${STAGE}")
