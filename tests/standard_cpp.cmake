# Checks that ROOM (cpu, format, trace, layout or practice) is standard C++20 alone. Each source
# file, and each header included on its own, compiles with COMPILER and the source root ROOT as the only
# include path: a Qt header is then not found. In the build BUILD, the room's files compile
# without Qt's include paths or definitions, and no code generator (moc, rcc) runs for it. WORK
# holds the one-line files that include each header.
set(failures "")
file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${ROOM}/*.cpp")
file(GLOB_RECURSE headers RELATIVE "${ROOT}" "${ROOT}/${ROOM}/*.h")
if(NOT sources AND NOT headers)
    message(FATAL_ERROR "${ROOM}/ holds no .cpp or .h file")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(units "")
foreach(source IN LISTS sources)
    list(APPEND units "${ROOT}/${source}")
endforeach()
foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER "${header}" stem)
    file(WRITE "${WORK}/${stem}.cpp" "#include \"${header}\"\n")
    list(APPEND units "${WORK}/${stem}.cpp")
endforeach()
foreach(unit IN LISTS units)
    execute_process(
        COMMAND "${COMPILER}" -std=c++20 -pedantic-errors -fsyntax-only "-I${ROOT}" "${unit}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        string(APPEND failures "${unit} does not compile as standard C++20:\n${output}\n")
    endif()
endforeach()

# The build's own commands for the room's files.
file(READ "${BUILD}/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON file GET "${commands}" ${i} file)
    string(JSON command GET "${commands}" ${i} command)
    string(FIND "${file}" "${ROOT}/${ROOM}/" in_sources)
    string(FIND "${file}" "${BUILD}/${ROOM}/" in_build)
    if(in_sources EQUAL 0 OR in_build EQUAL 0)
        if(command MATCHES "[Qq]t6|-DQT_|_autogen" OR file MATCHES "_autogen")
            string(APPEND failures "the build compiles ${file} with Qt:\n${command}\n")
        endif()
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
list(LENGTH units checked)
message(STATUS "${ROOM}/: ${checked} files compile as standard C++20 with no Qt")
