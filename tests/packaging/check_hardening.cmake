# The programs as the packages ship them carry Debian's hardening: a stack protector, read-only
# relocations resolved at start (relro, now), and every source compiled with the stack protector
# and, in an optimised build, fortified calls (the programs call no libc function that glibc can
# fortify, so the compile commands say it, not the symbols).
# Arguments: PROGRAMS (a list), COMPILE_COMMANDS (compile_commands.json), SOURCE_DIR, FORTIFY.

function(fail message)
    message(FATAL_ERROR "${message}")
endfunction()

foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND readelf --program-headers --dynamic --dyn-syms --wide "${program}"
        OUTPUT_VARIABLE elf RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        fail("readelf cannot read ${program}")
    endif()
    if(NOT elf MATCHES "\n +GNU_RELRO ")
        fail("${program} has no read-only relocations (GNU_RELRO): link it with -z relro")
    endif()
    if(NOT elf MATCHES "\\(FLAGS\\) +BIND_NOW" AND NOT elf MATCHES "\\(FLAGS_1\\) +Flags: [^\n]*NOW")
        fail("${program} resolves its symbols lazily (no BIND_NOW): link it with -z now")
    endif()
    if(NOT elf MATCHES " __stack_chk_fail(@|\n)")
        fail("${program} has no stack protector (__stack_chk_fail)")
    endif()
endforeach()

file(READ "${COMPILE_COMMANDS}" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(checked 0)
foreach(i RANGE ${last})
    string(JSON file GET "${commands}" ${i} file)
    string(JSON command GET "${commands}" ${i} command)
    if(NOT file MATCHES "^${SOURCE_DIR}/(cpu|format|trace|layout|files|check|ui|app|cli)/")
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    if(NOT command MATCHES " -fstack-protector-strong ")
        fail("${file} is compiled without -fstack-protector-strong:\n${command}")
    endif()
    if(FORTIFY AND NOT command MATCHES " -D_FORTIFY_SOURCE=2 ")
        fail("${file} is compiled without -D_FORTIFY_SOURCE=2:\n${command}")
    endif()
endforeach()
if(checked EQUAL 0)
    fail("no compile command for the programs' sources in ${COMPILE_COMMANDS}")
endif()
message(STATUS "hardened: ${PROGRAMS}; ${checked} sources compiled with the flags")
