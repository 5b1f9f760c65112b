# Shared build helpers: warnings, sanitizers, dependencies and the target kinds
# the tree uses (libraries, tests, benchmarks, fuzzers, VST3 bundles).

set(ORVIX_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# GCC 12 reports impossible overlaps inside std::string concatenation at -O2
# (a false positive of its -Wrestrict); every other warning stays on.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ORVIX_WARNINGS -Wno-restrict)
endif()

if(ORVIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Thread-local variables of a dlopen'd module reach glibc through
  # __tls_get_addr, which this LeakSanitizer intercepts; it then guesses the
  # block's size from an old glibc header and, for one heap address in 256,
  # scans a wild range at exit and crashes. TLS descriptors keep those
  # accesses inside glibc.
  add_compile_options(-mtls-dialect=gnu2)
endif()
if(ORVIX_TSAN)
  # -Wno-tsan: the lock-free queues use fences, which ThreadSanitizer does not model.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
  add_link_options(-fsanitize=thread)
endif()
if(ORVIX_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Sanitized builds keep full debug information for their reports; compressed
# at link time, the test binaries take a third of the disk (the reports read
# compressed sections as well).
if(ORVIX_SANITIZE OR ORVIX_TSAN OR ORVIX_FUZZ)
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()

macro(orvix_find_dependencies)
  find_package(PkgConfig REQUIRED)
  find_package(Threads REQUIRED)
  find_package(ZLIB REQUIRED)
  find_package(cJSON REQUIRED)
  pkg_check_modules(RTMIDI REQUIRED IMPORTED_TARGET rtmidi)
  if(NOT TARGET orvix_cjson)
    add_library(orvix_cjson INTERFACE)
    target_include_directories(orvix_cjson INTERFACE /usr/include/cjson)
    target_link_libraries(orvix_cjson INTERFACE cjson)
    add_library(orvix_queues INTERFACE)
    target_include_directories(orvix_queues INTERFACE /usr/include/concurrentqueue /usr/include/readerwriterqueue)
    add_library(orvix_stb INTERFACE)
    target_include_directories(orvix_stb INTERFACE /usr/include/stb)
  endif()
  if(ORVIX_TESTS AND NOT ORVIX_FUZZ)
    find_package(GTest REQUIRED)
  endif()
  if(ORVIX_BENCH AND NOT ORVIX_TSAN AND NOT ORVIX_FUZZ)
    find_package(benchmark REQUIRED)
  endif()
endmacro()

# orvix_library(name [SHARED] SOURCES... [DEPS ...])
# A library from the listed sources (or every .cpp of the folder when none are
# listed), with the folder's parent on the include path.
function(orvix_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ORVIX_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# orvix_private_test_environment(test)
# A test runs on what the build gives it and on nothing of the user's, so it
# passes the same after the main job has installed the plug-ins: no shared
# tuning library (a test that wants one names the build's own after this, in
# its ENVIRONMENT), a home of its own in the build folder (an installed
# ~/.local/lib/libOrvix.so, bundles in ~/.vst3 or saved settings never reach
# it), and no segment shared with other processes unless the test names one
# of its own (parallel tests, other builds and a master the user runs would
# otherwise meet in one segment).
function(orvix_private_test_environment test)
  set(home ${CMAKE_CURRENT_BINARY_DIR}/home-${test})
  file(MAKE_DIRECTORY ${home})
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "ORVIX_LIBRARY=" "HOME=${home}"
    "XDG_CONFIG_HOME=${home}/.config" "XDG_DATA_HOME=${home}/.local/share")
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "ORVIX_SEGMENT=set:")
endfunction()

# orvix_test(name SOURCES... [DEPS ...] [THREADED])
# A GoogleTest executable run by ctest. THREADED tests also run in the
# ThreadSanitizer build; only they are defined there, and the target
# threaded-tests builds them with what they need and nothing else.
set(ORVIX_TEST_TIMEOUT 300 CACHE STRING "Seconds a test may run before ctest stops it")

function(orvix_test name)
  cmake_parse_arguments(ARG "THREADED" "" "SOURCES;DEPS" ${ARGN})
  if(ORVIX_FUZZ)
    return()
  endif()
  if(ORVIX_TSAN AND NOT ARG_THREADED)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ORVIX_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  # A hang fails within minutes instead of holding CI up to its own limit.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "ORVIX_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
    TIMEOUT ${ORVIX_TEST_TIMEOUT})
  orvix_private_test_environment(${name})
  if(ARG_THREADED)
    set_tests_properties(${name} PROPERTIES LABELS threaded)
    set_property(GLOBAL APPEND PROPERTY ORVIX_THREADED_TESTS ${name})
  endif()
endfunction()

# orvix_shard_test(name count): runs a long GoogleTest executable as count
# tests, each a share of its cases (the test itself the first, name-2 ... the
# others), so that none nears the timeout on a busy machine and they run side
# by side. Called in the test's own folder once its properties are set; each
# share gets a home of its own.
function(orvix_shard_test name count)
  if(NOT TEST ${name})
    return()
  endif()
  get_test_property(${name} ENVIRONMENT environment)
  get_test_property(${name} ENVIRONMENT_MODIFICATION modification)
  get_test_property(${name} TIMEOUT timeout)
  get_test_property(${name} LABELS labels)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "GTEST_TOTAL_SHARDS=${count}" "GTEST_SHARD_INDEX=0")
  math(EXPR last "${count} - 1")
  foreach(index RANGE 1 ${last})
    math(EXPR number "${index} + 1")
    set(share ${name}-${number})
    add_test(NAME ${share} COMMAND ${name})
    set_tests_properties(${share} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${timeout})
    if(modification)
      set_tests_properties(${share} PROPERTIES ENVIRONMENT_MODIFICATION "${modification}")
    endif()
    if(labels)
      set_tests_properties(${share} PROPERTIES LABELS "${labels}")
    endif()
    set(home ${CMAKE_CURRENT_BINARY_DIR}/home-${share})
    file(MAKE_DIRECTORY ${home})
    set_property(TEST ${share} APPEND PROPERTY ENVIRONMENT "HOME=${home}" "XDG_CONFIG_HOME=${home}/.config"
      "XDG_DATA_HOME=${home}/.local/share" "GTEST_TOTAL_SHARDS=${count}" "GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# orvix_bench(name SOURCES... [DEPS ...])
function(orvix_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ORVIX_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# orvix_fuzz(name SOURCES... [DEPS ...]): a libFuzzer target, built only in
# the fuzzing build (clang). scripts/fuzz.sh runs each for a bounded time.
function(orvix_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ORVIX_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY ORVIX_FUZZERS ${name})
endfunction()
