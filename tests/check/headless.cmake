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
