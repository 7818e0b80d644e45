# kestrix-check needs no display: it links no Qt GUI library and marks a program with no
# display variables set; and its streams and inputs as a shell gives them. Arguments: CHECKER
# (the program), EXAMPLES (the examples folder), SYSTEMFAULTS (tests/files/systemfaults.cpp),
# GENERATOR (scripts/generate-programs.awk).

execute_process(COMMAND ldd "${CHECKER}" OUTPUT_VARIABLE libraries RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ldd failed on ${CHECKER}")
endif()
if(libraries MATCHES "libQt6(Gui|Widgets|OpenGL|XcbQpa)[^ ]*")
    message(FATAL_ERROR "kestrix-check links ${CMAKE_MATCH_0}:\n${libraries}")
endif()
if(NOT libraries MATCHES "libQt6Core")
    message(FATAL_ERROR "ldd shows no QtCore, so it cannot be trusted here:\n${libraries}")
endif()

execute_process(
    COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR
            "${CHECKER}" test "${EXAMPLES}/ADD.toml" "${EXAMPLES}/ADD.KXP"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output MATCHES "\n3 passed, 0 failed\n$" OR NOT errors STREQUAL "")
    message(FATAL_ERROR "without a display kestrix-check ended with ${result}:\n${output}${errors}")
endif()

# A FIFO given as the task file ends the run at once, refused unopened. A writer in the
# background gives a checker that opens it all the same a task to read, so that the run ends
# even then (and fails this test); a reader that does not wait lets that writer go afterwards.
set(work "${CMAKE_CURRENT_BINARY_DIR}/headless-fifo")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
set(fifo "${work}/task.toml")
execute_process(COMMAND mkfifo "${fifo}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "mkfifo ${fifo} failed")
endif()
execute_process(
    COMMAND sh -c "(exec >/dev/null 2>&1; cat \"$1\" >\"$2\") & exec \"$3\" test \"$2\" \"$4\""
            sh "${EXAMPLES}/ADD.toml" "${fifo}" "${CHECKER}" "${EXAMPLES}/ADD.KXP"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
execute_process(COMMAND dd "if=${fifo}" iflag=nonblock of=/dev/null OUTPUT_QUIET ERROR_QUIET)
file(REMOVE_RECURSE "${work}")
if(NOT result EQUAL 2 OR NOT output STREQUAL "" OR NOT errors STREQUAL "Cannot open file ${fifo}\n")
    message(FATAL_ERROR "a FIFO as the task file ended with ${result}:\n${output}${errors}")
endif()

# The streams, as a shell gives them. Each row: a name, the command's arguments; standard output
# goes to a full disk, and then to a pipe whose reader has gone.
set(work "${CMAKE_CURRENT_BINARY_DIR}/headless-streams")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
# A class of 2,000 programs has a report larger than a pipe holds, written while it is marked:
# the failure comes with workers still marking, on one job and on four.
set(class "${work}/class")
execute_process(COMMAND awk -v "DIR=${class}" -v COUNT=2000 -f "${GENERATOR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot generate the class's programs")
endif()
set(rows
    "run,${EXAMPLES}/ADD.KXP"
    "trace,${EXAMPLES}/ADD.KXP,--format,csv"
    "trace,${EXAMPLES}/ADD.KXP,--output,-"
    "test,${EXAMPLES}/ADD.toml,${EXAMPLES}/ADD.KXP"
    "test,${EXAMPLES}/ADD.toml,${class},--jobs,1"
    "test,${EXAMPLES}/ADD.toml,${class},--jobs,4,--report,csv")
foreach(row IN LISTS rows)
    string(REPLACE "," ";" arguments "${row}")
    string(REPLACE "," " " what "${row}")
    # A full disk: a message, exit 2, as for any report that cannot be written.
    execute_process(COMMAND "${CHECKER}" ${arguments} OUTPUT_FILE /dev/full
        RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 2
            OR NOT errors STREQUAL "kestrix-check: cannot write to standard output: No space left on device\n")
        message(FATAL_ERROR "${what} > /dev/full ended with ${result}:\n${errors}")
    endif()
    # A closed pipe: the reader closes its end before the checker starts (the FIFO says when),
    # so every write fails; the checker ends quietly with 141, as `| head` leaves other tools.
    set(ready "${work}/ready")
    file(REMOVE "${ready}")
    execute_process(COMMAND mkfifo "${ready}")
    execute_process(
        COMMAND sh -c "{ read go <\"$1\"; shift 2; \"$@\"; echo $? >\"${work}/status\"; } | { exec 0<&-; echo go >\"$1\"; }"
                sh "${ready}" - "${CHECKER}" ${arguments}
        RESULT_VARIABLE result ERROR_VARIABLE errors)
    file(READ "${work}/status" status)
    if(NOT status STREQUAL "141\n" OR NOT errors STREQUAL "")
        message(FATAL_ERROR "${what} | closed pipe ended with ${status}:\n${errors}")
    endif()
endforeach()

# A device named by --output is written as it stands, piece by piece: a full one fails the
# class's report with a message and exit 2.
execute_process(COMMAND "${CHECKER}" test "${EXAMPLES}/ADD.toml" "${class}" --output /dev/full
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 2 OR NOT output STREQUAL "" OR NOT errors STREQUAL "Stream write error\n")
    message(FATAL_ERROR "a class's report to --output /dev/full ended with ${result}:\n${errors}")
endif()

# A file named by --output is replaced only once the whole report is written: past a file-size
# limit (SIGXFSZ ignored, so that the write fails) the report fails with a message and exit 2,
# and the former report stays whole, with no new file beside it.
set(reports "${work}/reports")
file(MAKE_DIRECTORY "${reports}")
file(WRITE "${reports}/marks.txt" "the former report\n")
execute_process(
    COMMAND sh -c "trap '' XFSZ; ulimit -f 64; exec \"$@\"" sh
            "${CHECKER}" test "${EXAMPLES}/ADD.toml" "${class}" --output "${reports}/marks.txt"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(READ "${reports}/marks.txt" kept)
file(GLOB left LIST_DIRECTORIES true RELATIVE "${reports}" "${reports}/*" "${reports}/.*")
if(NOT result EQUAL 2 OR NOT output STREQUAL "" OR NOT errors STREQUAL "Stream write error\n"
        OR NOT kept STREQUAL "the former report\n" OR NOT left STREQUAL "marks.txt")
    message(FATAL_ERROR "a class's report past a file-size limit ended with ${result}:\n"
        "${errors}kept: ${kept}left: ${left}")
endif()

# A program from standard input is run and traced as the file itself is.
foreach(command IN ITEMS run trace)
    execute_process(COMMAND "${CHECKER}" ${command} "${EXAMPLES}/COUNTDOWN.KXP"
        OUTPUT_VARIABLE named RESULT_VARIABLE named_result)
    execute_process(COMMAND "${CHECKER}" ${command} - INPUT_FILE "${EXAMPLES}/COUNTDOWN.KXP"
        OUTPUT_VARIABLE given RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL named_result OR NOT given STREQUAL named OR NOT errors STREQUAL "")
        message(FATAL_ERROR "${command} - ended with ${result}:\n${given}${errors}")
    endif()
endforeach()
execute_process(COMMAND "${CHECKER}" run - INPUT_FILE "${EXAMPLES}/ADD.toml"
    OUTPUT_VARIABLE output RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 5 OR NOT output STREQUAL "" OR NOT errors MATCHES "^This program")
    message(FATAL_ERROR "run - of a task file ended with ${result}:\n${output}${errors}")
endif()

# A hand-in named -2.KXP: after -- it is a program; before, an unknown option.
file(COPY_FILE "${EXAMPLES}/ADD.KXP" "${work}/-2.KXP")
execute_process(COMMAND "${CHECKER}" test "${EXAMPLES}/ADD.toml" -- -2.KXP
    WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE output RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output MATCHES "\n-2.KXP +20 \\+ 22 +passed\n" OR NOT errors STREQUAL "")
    message(FATAL_ERROR "test -- -2.KXP ended with ${result}:\n${output}${errors}")
endif()
execute_process(COMMAND "${CHECKER}" test "${EXAMPLES}/ADD.toml" -2.KXP
    WORKING_DIRECTORY "${work}" RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 2 OR NOT errors MATCHES "^kestrix-check: unknown option -2.KXP\n")
    message(FATAL_ERROR "test -2.KXP ended with ${result}:\n${errors}")
endif()

# A sub-folder and a program that cannot be read (without read permission, made real for root
# by the preloaded faults): each is a row of its own, and the batch that passed otherwise
# exits 1.
file(MAKE_DIRECTORY "${work}/class/locked")
file(COPY_FILE "${EXAMPLES}/ADD.KXP" "${work}/class/a.KXP")
file(COPY_FILE "${EXAMPLES}/ADD.KXP" "${work}/class/locked/b.KXP")
file(COPY_FILE "${EXAMPLES}/ADD.KXP" "${work}/class/secret.KXP")
foreach(denied IN ITEMS "/locked" "/secret.KXP")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "LD_PRELOAD=${SYSTEMFAULTS}" "KESTRIX_DENY_OPEN=${denied}"
                "ASAN_OPTIONS=verify_asan_link_order=0"
                "${CHECKER}" test "${EXAMPLES}/ADD.toml" class --report json
        WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE output RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(denied STREQUAL "/locked")
        set(row "\"program\": \"class/locked\",\n      \"error\": \"Cannot open folder class/locked\"")
    else()
        set(row "\"program\": \"class/secret.KXP\",\n      \"error\": \"Cannot open file class/secret.KXP\"")
    endif()
    string(FIND "${output}" "${row}" at)
    if(NOT result EQUAL 1 OR at EQUAL -1 OR NOT errors STREQUAL "")
        message(FATAL_ERROR "a class with ${denied} unreadable ended with ${result}:\n${output}${errors}")
    endif()
endforeach()

# --output naming an input, by another name (a hard link): refused, the program kept.
file(CREATE_LINK "${work}/-2.KXP" "${work}/report.txt")
foreach(command IN ITEMS "trace;./-2.KXP" "test;${EXAMPLES}/ADD.toml;${work}")
    execute_process(COMMAND "${CHECKER}" ${command} --output report.txt
        WORKING_DIRECTORY "${work}" RESULT_VARIABLE result ERROR_VARIABLE errors)
    file(READ "${work}/-2.KXP" kept)
    file(READ "${EXAMPLES}/ADD.KXP" original)
    if(NOT result EQUAL 2 OR NOT kept STREQUAL original
            OR NOT errors MATCHES "^kestrix-check: --output report.txt is the input file ")
        message(FATAL_ERROR "${command} --output over an input ended with ${result}:\n${errors}")
    endif()
endforeach()
file(REMOVE_RECURSE "${work}")
