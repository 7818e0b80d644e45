# kestrix-check needs no display: it links no Qt GUI library and marks a program with no
# display variables set. Arguments: CHECKER (the program), EXAMPLES (the examples folder).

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
