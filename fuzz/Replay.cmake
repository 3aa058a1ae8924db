# Replays a fuzz target over its seeds and kept crash reproducers, then fuzzes a copy of the seeds for SECONDS
# seconds (none when 0). Any crash, sanitizer report or time-out fails the test, and so does a leak in the replay.
# TIMEOUT (seconds, default 20) is the budget of one input; OPTIONS are further libFuzzer options for the fuzzing.
# cmake -DFUZZER=... -DSEEDS=dir -DREGRESSIONS=dir -DWORK=dir -DSECONDS=n [-DTIMEOUT=n] [-DOPTIONS=a;b] -P Replay.cmake
if(NOT TIMEOUT)
    set(TIMEOUT 20)
endif()
set(inputs)
foreach(folder "${SEEDS}" "${REGRESSIONS}")
    if(IS_DIRECTORY "${folder}")
        file(GLOB found LIST_DIRECTORIES false "${folder}/*")
        list(APPEND inputs ${found})
    endif()
endforeach()
if(inputs)
    # Named files are run once each, without fuzzing.
    file(MAKE_DIRECTORY "${WORK}/artifacts")
    execute_process(COMMAND "${FUZZER}" -timeout=${TIMEOUT} -rss_limit_mb=4096 -artifact_prefix=${WORK}/artifacts/ ${inputs}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${FUZZER} failed on its corpus or regressions (${status})")
    endif()
endif()
if(SECONDS GREATER 0)
    file(REMOVE_RECURSE "${WORK}/corpus")
    file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/artifacts")
    if(IS_DIRECTORY "${SEEDS}")
        file(COPY "${SEEDS}/" DESTINATION "${WORK}/corpus")
    endif()
    # LeakSanitizer's stop-the-world tracer can crash at exit while a fuzzing run's worker threads wind down, which
    # would fail the build for no fault of the program; leaks are checked by the replay above and the test suites.
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "ASAN_OPTIONS=$ENV{ASAN_OPTIONS}:detect_leaks=0"
                            "${FUZZER}" -detect_leaks=0 -max_total_time=${SECONDS} -timeout=${TIMEOUT} -rss_limit_mb=4096 -max_len=8192 ${OPTIONS}
                            -artifact_prefix=${WORK}/artifacts/ "${WORK}/corpus"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${FUZZER} found a fault in ${SECONDS} seconds; the input is in ${WORK}/artifacts")
    endif()
endif()
