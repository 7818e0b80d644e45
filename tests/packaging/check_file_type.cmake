# Installs the build into a scratch prefix, updates the desktop's databases there as the system's
# package triggers do, and asks, as a file manager does, what a program file is and what opens
# it: xdg-mime for the default application, gio for the file type of real files.
# Arguments: BUILD_DIR, STAGE, APP_ID, and the tools UPDATE_MIME_DATABASE,
# UPDATE_DESKTOP_DATABASE, XDG_MIME, GIO.

function(fail message)
    message(FATAL_ERROR "${message}")
endfunction()
foreach(tool UPDATE_MIME_DATABASE UPDATE_DESKTOP_DATABASE XDG_MIME GIO)
    if(NOT ${tool})
        fail("${tool} is missing (see test_packages in scripts/setup.sh)")
    endif()
endforeach()

file(REMOVE_RECURSE "${STAGE}")
set(prefix "${STAGE}/prefix")
set(share "${prefix}/share")
set(home "${STAGE}/home")
file(MAKE_DIRECTORY "${home}/.local/share/applications" "${home}/.config")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    fail("cmake --install failed:\n${output}")
endif()

# A desktop of no particular kind, that knows the scratch prefix and the system's own types;
# the program is on the PATH, as the desktop entry expects.
set(desktop ${CMAKE_COMMAND} -E env
    --unset=XDG_CURRENT_DESKTOP --unset=DESKTOP_SESSION --unset=KDE_FULL_SESSION
    --unset=GNOME_DESKTOP_SESSION_ID
    HOME=${home} XDG_DATA_HOME=${home}/.local/share XDG_CONFIG_HOME=${home}/.config
    XDG_CONFIG_DIRS=${STAGE}/xdg XDG_DATA_DIRS=${share}:/usr/share GIO_USE_VFS=local
    "PATH=${prefix}/bin:$ENV{PATH}")

# run(<what> <command>...): sets `out` to the command's output, stripped.
macro(run what)
    execute_process(COMMAND ${desktop} ${ARGN}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(STRIP "${out}" out)
    if(NOT result EQUAL 0)
        fail("${what} failed:\n${ARGN}\n${out}\n${err}")
    endif()
    message(STATUS "${what}: ${out}")
endmacro()

run("update-mime-database" "${UPDATE_MIME_DATABASE}" "${share}/mime")
run("update-desktop-database" "${UPDATE_DESKTOP_DATABASE}" "${share}/applications")

run("xdg-mime query default" "${XDG_MIME}" query default application/x-kestrix-program)
if(NOT out STREQUAL "${APP_ID}.desktop")
    fail("xdg-mime names '${out}' to open program files, not ${APP_ID}.desktop")
endif()

# By name in either case, and by the header line alone.
set(program "Kestrix : CPU : MS Contents\r\n1\r\n00000000")
file(WRITE "${STAGE}/ADD.KXP" "${program}")
file(WRITE "${STAGE}/sub.kxp" "${program}")
file(WRITE "${STAGE}/program" "${program}")
foreach(name ADD.KXP sub.kxp program)
    run("gio info ${name}" "${GIO}" info -a standard::content-type "${STAGE}/${name}")
    if(NOT out MATCHES "standard::content-type: application/x-kestrix-program$")
        fail("gio takes ${name} for another type:\n${out}")
    endif()
endforeach()
run("gio mime" "${GIO}" mime application/x-kestrix-program)
if(NOT out MATCHES "^Default application for [^\n]*: ${APP_ID}\\.desktop\n")
    fail("gio names another default application:\n${out}")
endif()
