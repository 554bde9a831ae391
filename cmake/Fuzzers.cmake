# The libFuzzer harnesses of fuzz/ are a build of their own (clang, sanitizers), made in
# build/fuzz as an external project so that the main Debug build keeps its compiler and pace.
# Each runs for a short while in the suite; bench/README.md tells how to run them long.
find_program(B2B_CLANGXX NAMES clang++-14 clang++)
if(NOT B2B_CLANGXX)
  message(STATUS "clang++ not found: the fuzzing harnesses are not built")
  return()
endif()
include(ExternalProject)
set(_launcher)
if(B2B_CCACHE AND CCACHE_PROGRAM)
  set(_launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
endif()
ExternalProject_Add(fuzzers
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/fuzz
  BINARY_DIR ${PROJECT_BINARY_DIR}/fuzz
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${B2B_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo ${_launcher}
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")
# In the suite a harness replays its seeds and then a fixed series of mutations (one seed, a
# bounded number of runs, at most B2B_FUZZ_SECONDS): the same inputs on every machine, so a
# failure here is one anybody can reproduce, never the luck of a draw. Long runs with fresh
# seeds are done by hand (bench/README.md); what they find joins fuzz/seeds.
set(B2B_FUZZ_SECONDS 60 CACHE STRING "The longest the suite runs each fuzzing harness")
set(B2B_FUZZ_RUNS 400000 CACHE STRING "How many inputs the suite's run of each fuzzing harness tries")
foreach(_harness table object request response)
  add_test(NAME fuzz_${_harness}
    COMMAND ${PROJECT_SOURCE_DIR}/fuzz/run ${_harness} ${B2B_FUZZ_SECONDS} ${PROJECT_BINARY_DIR}/fuzz
            -seed=1 -runs=${B2B_FUZZ_RUNS})
  set_tests_properties(fuzz_${_harness} PROPERTIES LABELS fuzz TIMEOUT 300)
endforeach()
