# Runs the fuzzer for SECONDS on a fresh copy of the seeds in WORK (WHAT names what it fuzzes);
# any finding fails the test and is left in WORK. The run goes in slices of a few seconds on the
# growing corpus, with a line after each, so that a verbose test run shows it is alive; the
# fuzzer's own output is kept in WORK/fuzz.log.
set(slice 5)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${SEEDS}/" DESTINATION "${WORK}/corpus")
set(elapsed 0)
while(elapsed LESS SECONDS)
    math(EXPR left "${SECONDS} - ${elapsed}")
    if(left LESS slice)
        set(slice ${left})
    endif()
    execute_process(
        COMMAND "${FUZZER}" -max_total_time=${slice} -timeout=10 -rss_limit_mb=2048
                -artifact_prefix=${WORK}/ "${WORK}/corpus"
        WORKING_DIRECTORY "${WORK}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE log ERROR_VARIABLE log)
    file(APPEND "${WORK}/fuzz.log" "${log}")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the fuzzer stopped with ${result}; findings are in ${WORK}\n${log}")
    endif()
    math(EXPR elapsed "${elapsed} + ${slice}")
    file(GLOB inputs "${WORK}/corpus/*")
    list(LENGTH inputs count)
    message(STATUS "fuzzing ${WHAT}: ${elapsed} of ${SECONDS} s, ${count} inputs in the corpus")
endwhile()
