# One static library per subsystem folder. Sources are collected from the
# folder, so adding a file needs no edit here; the link line names only the
# lower layers, which keeps a lower layer from calling a higher one.
function(orvane_layer name)
  cmake_parse_arguments(L "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${L_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${L_DEPENDS})
  endif()
endfunction()

# One test executable per folder of tests/, linked against the layer it tests.
function(orvane_tests name)
  cmake_parse_arguments(T "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  # test_locale.cpp: the run's locale from ORVANE_TEST_LOCALE (see below).
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/test_locale.cpp)
  target_link_libraries(${name} PRIVATE ${T_DEPENDS} orvane_test_support GTest::gtest_main GTest::gmock)
  # The tests' own code is compiled without optimisation: a file of a few
  # hundred assertions takes three to four times longer to optimise than to
  # compile, and its run time lies in the libraries, which keep the build's
  # flags.
  target_compile_options(${name} PRIVATE -O0)
  if(ORVANE_TEST_BATCH GREATER 1)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVANE_TEST_BATCH})
  endif()
  target_compile_definitions(${name} PRIVATE
    ORVANE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    ORVANE_PROGRAM_DIR="${ORVANE_PROGRAM_DIR}")
  if(ORVANE_SANITIZE)
    # Under the sanitizers every process start maps the shadow memory and
    # every exit runs the leak check, which for two thousand one-test
    # processes costs more than the tests: each program runs whole instead,
    # in eight shards side by side (the plain build keeps a process per test).
    orvane_test_shards(${name} Shard "${name}" "")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
  endif()
endfunction()

# The tests of a test executable that filter selects, run once more as one
# ctest test under a comma-decimal locale: the C library's locale (switched
# by tests/support/test_locale.cpp before the first test) and the windows'
# toolkit's (from LANG, as a user's session sets it). The system's messages
# stay in English (LC_MESSAGES), so that texts compare. Numbers must read
# and write the same under it; a machine without the locale fails the test.
function(orvane_comma_locale_tests name filter)
  if(NOT TARGET ${name})
    return()
  endif()
  orvane_test_shards(${name} CommaLocale "${name};comma-locale"
    "ORVANE_TEST_LOCALE=de_DE.UTF-8;LANG=de_DE.UTF-8;LC_ALL=;LC_MESSAGES=C" --gtest_filter=${filter})
endfunction()

# orvane_test_shards(NAME KIND LABELS ENVIRONMENT [ARGUMENTS...]): the test
# program NAME in eight shards side by side, the ctest tests NAME.KIND.1 to
# .8 (GoogleTest deals the tests out one by one, so that the long ones of a
# program fall into different shards). Each shard runs its tests in one
# process, among the longest tests of a stage, and so is started first
# (COST orders ctest's start while it has no times of its own); its limit is
# for an eighth of the program's work: the run tests' shard with the
# interrupted writes' trials takes three and a half minutes under the
# sanitizers on an idle machine.
function(orvane_test_shards name kind labels environment)
  foreach(shard 1 2 3 4 5 6 7 8)
    math(EXPR index "${shard} - 1")
    set(env ${environment} GTEST_TOTAL_SHARDS=8 GTEST_SHARD_INDEX=${index})
    add_test(NAME ${name}.${kind}.${shard} COMMAND ${name} ${ARGN})
    set_tests_properties(${name}.${kind}.${shard} PROPERTIES LABELS "${labels}"
      ENVIRONMENT "${env}" COST 200)
    orvane_test_timeout(600 ${name}.${kind}.${shard})
  endforeach()
endfunction()
