# The developer entry point ./kestrix, run from a copy of it and scripts/setup.sh in WORK with an
# empty environment, where apt-get, sudo, dpkg-query and cmake are stand-ins that write down
# that they were called and fail: the answers that need no build must come before any of them.
# Arguments: SCRIPT, SETUP, WORK.

function(fail message)
    message(FATAL_ERROR "${message}")
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/scripts" "${WORK}/stand-ins")
file(COPY "${SCRIPT}" DESTINATION "${WORK}")
file(COPY "${SETUP}" DESTINATION "${WORK}/scripts")
set(called "${WORK}/called")
foreach(tool apt-get sudo dpkg-query cmake ninja)
    file(WRITE "${WORK}/stand-ins/${tool}" "#!/bin/sh\necho \"${tool} $*\" >> '${called}'\nexit 1\n")
    file(CHMOD "${WORK}/stand-ins/${tool}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()

set(usage "usage: ./kestrix run | ./kestrix test | ./kestrix web | ./kestrix --help\n")
set(no_display
    "./kestrix run: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY\nis set). Run it in a desktop session, or with QT_QPA_PLATFORM=offscreen.\n")

# expect(<what> <environment> <arguments> <exit code> <stdout starts> <stderr starts>)
function(expect what environment arguments code_wanted out_wanted err_wanted)
    file(REMOVE "${called}")
    execute_process(
        COMMAND env -i "PATH=${WORK}/stand-ins:/usr/bin:/bin" "HOME=${WORK}" ${environment}
            bash "${WORK}/kestrix" ${arguments}
        WORKING_DIRECTORY "${WORK}"
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(FIND "${out}" "${out_wanted}" out_at)
    string(FIND "${err}" "${err_wanted}" err_at)
    if(NOT code STREQUAL code_wanted OR NOT out_at EQUAL 0 OR NOT err_at EQUAL 0
       OR (out_wanted STREQUAL "" AND NOT out STREQUAL "")
       OR (err_wanted STREQUAL "" AND NOT err STREQUAL "") OR EXISTS "${called}")
        set(calls "")
        if(EXISTS "${called}")
            file(READ "${called}" calls)
        endif()
        fail("${what}: ${environment} ./kestrix ${arguments}\n"
            "exit code ${code}, wanted ${code_wanted}\n"
            "stdout:\n${out}\nwanted at its start:\n${out_wanted}\n"
            "stderr:\n${err}\nwanted at its start:\n${err_wanted}\n"
            "tools called:\n${calls}")
    endif()
endfunction()

expect("the usage" "" "--help" 0 "${usage}" "")
expect("the usage, short" "" "-h" 0 "${usage}" "")
expect("no command" "" "" 2 "" "${usage}")
expect("an unknown command" "" "bogus" 2 "" "${usage}")
expect("run without a display" "" "run" 2 "" "${no_display}")
expect("run on X11 without a display" "QT_QPA_PLATFORM=xcb" "run" 2 "" "${no_display}")
expect("run on Wayland without a display" "QT_QPA_PLATFORM=wayland" "run" 2 "" "${no_display}")

# The stand-ins are real: with a display the script goes on to look for packages.
file(REMOVE "${called}")
execute_process(COMMAND env -i "PATH=${WORK}/stand-ins:/usr/bin:/bin" "HOME=${WORK}" DISPLAY=:99
        bash "${WORK}/kestrix" run
    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
if(code EQUAL 0 OR NOT EXISTS "${called}")
    fail("with a display, ./kestrix run did not go on to the packages: exit code ${code}")
endif()
file(REMOVE_RECURSE "${WORK}")
