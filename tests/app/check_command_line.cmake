# Runs PROGRAM with no display at all: the X11 platform and no DISPLAY, so any window it tried to
# open would end it with Qt's "could not connect to display". --help, --version and usage errors
# must answer without one. Arguments: PROGRAM, VERSION.

# run(<args>...): sets code, out and err.
macro(run)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
            QT_QPA_PLATFORM=xcb "${PROGRAM}" ${ARGN}
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
endmacro()

function(expect what args code_wanted out_wanted err_wanted)
    run(${args})
    if(NOT code STREQUAL code_wanted OR NOT out STREQUAL out_wanted OR NOT err STREQUAL err_wanted)
        message(FATAL_ERROR "${what}: kestrix-cpu ${args}\n"
            "exit code ${code}, wanted ${code_wanted}\n"
            "stdout:\n${out}\nwanted:\n${out_wanted}\n"
            "stderr:\n${err}\nwanted:\n${err_wanted}")
    endif()
endfunction()

set(usage "Usage: kestrix-cpu [--help | --version] [PROGRAM.KXP]\n")
expect("the version" "--version" 0 "kestrix-cpu ${VERSION}\n" "")
expect("an unknown option" "--bogus" 2 "" "kestrix-cpu: Unknown option 'bogus'.\n${usage}")
expect("two files" "A.KXP;B.KXP" 2 "" "kestrix-cpu: one program file at most, not 2.\n${usage}")

run(--help)
if(NOT code EQUAL 0 OR NOT out MATCHES "^Usage: kestrix-cpu " OR NOT err STREQUAL "")
    message(FATAL_ERROR "--help: exit code ${code}\nstdout:\n${out}\nstderr:\n${err}")
endif()

# The check is real: without those options the program does try to open its window.
run(A.KXP)
if(code EQUAL 0 OR NOT err MATCHES "display")
    message(FATAL_ERROR "the window started without a display: exit code ${code}\n${err}")
endif()
