# Install helpers shared by the components: each component's CMakeLists.txt installs its own
# program and manual page with them, so a new program brings its page into every package.

find_program(KESTRIX_GZIP gzip REQUIRED)

# kestrix_gzip(<source> <name> <destination>): installs the file compressed as Debian wants it
# (gzip -9n: best compression, no name or time stamp, so that the bytes depend on the text
# alone), as <destination>/<name>.gz. Files ending in .in are configured first (@VAR@ only).
function(kestrix_gzip source name destination)
    set(copy "${CMAKE_CURRENT_BINARY_DIR}/compressed/${name}")
    if(source MATCHES "\\.in$")
        configure_file("${source}" "${copy}" @ONLY)
    else()
        configure_file("${source}" "${copy}" COPYONLY)
    endif()
    add_custom_command(OUTPUT "${copy}.gz"
        COMMAND "${KESTRIX_GZIP}" -9nkf "${copy}"
        DEPENDS "${copy}"
        VERBATIM)
    string(MAKE_C_IDENTIFIER "gzip_${name}" target)
    add_custom_target(${target} ALL DEPENDS "${copy}.gz")
    install(FILES "${copy}.gz" DESTINATION "${destination}")
endfunction()

# kestrix_install_man_page(<source>): a manual page in roff, named <program>.<section>[.in],
# installed compressed in man/man<section>. @PROJECT_VERSION@ and @KESTRIX_MAN_DATE@ (the
# month of the build, or of SOURCE_DATE_EPOCH when it is set, so that a rebuild gives the same
# bytes) are filled in.
function(kestrix_install_man_page source)
    string(TIMESTAMP KESTRIX_MAN_DATE "%B %Y" UTC)
    get_filename_component(name "${source}" NAME)
    string(REGEX REPLACE "\\.in$" "" name "${name}")
    if(NOT name MATCHES "\\.([1-9])$")
        message(FATAL_ERROR "a manual page is named <program>.<section>: ${source}")
    endif()
    kestrix_gzip("${source}" "${name}" "${CMAKE_INSTALL_MANDIR}/man${CMAKE_MATCH_1}")
endfunction()

# kestrix_install_program(<target>): installs the program in bin/, hardened as Debian's
# programs are: relocations resolved at start, then read-only (lintian: hardening-no-bindnow).
# A stripped install (cpack) also drops the compilers' notes (binary-has-unneeded-section).
function(kestrix_install_program target)
    target_link_options(${target} PRIVATE LINKER:-z,relro,-z,now)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()
    ")
endfunction()
