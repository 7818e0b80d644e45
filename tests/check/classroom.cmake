# The GitHub Classroom set-up of examples/classroom, marked as its workflow marks it: the
# workflow's command is run in a copy of the repository, with the checker on the PATH.
# Arguments: CHECKER_DIR (the folder of kestrix-check), CLASSROOM, WORK.

file(READ "${CLASSROOM}/.github/workflows/classroom.yml" workflow)
if(NOT workflow MATCHES "\n +command: ([^\n]+)\n")
    message(FATAL_ERROR "the workflow names no command:\n${workflow}")
endif()
separate_arguments(command UNIX_COMMAND "${CMAKE_MATCH_1}")

file(REMOVE_RECURSE "${WORK}")
file(COPY "${CLASSROOM}/" DESTINATION "${WORK}")

function(mark expected what)
    execute_process(COMMAND env "PATH=${CHECKER_DIR}:$ENV{PATH}" ${command}
        WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result OUTPUT_VARIABLE output
        ERROR_VARIABLE errors)
    if(NOT result STREQUAL "${expected}")
        message(FATAL_ERROR "${what}: exit ${result}, not ${expected}:\n${output}${errors}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

mark(0 "the example hand-in")
if(NOT output MATCHES "\n3 passed, 0 failed\n$")
    message(FATAL_ERROR "the example hand-in:\n${output}")
endif()

# A second program that leaves every cell as it is fails the task.
file(WRITE "${WORK}/sub/WRONG.kxp" "Kestrix : CPU : MS Contents\r\n1\r\n11110000")
mark(1 "a wrong hand-in")

# A hand-in that is no program file is marked as failing too.
file(REMOVE "${WORK}/sub/WRONG.kxp")
file(WRITE "${WORK}/BROKEN.KXP" "not a program")
mark(1 "a broken hand-in")
