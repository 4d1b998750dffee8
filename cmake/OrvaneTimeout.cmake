# The time limits of the tests. A test's limit is given as the seconds its
# work may take in the plain build, three times what it takes there at a
# load of three processes per core; the sanitizer build runs the same work
# several times slower (every access checked, every process start mapping
# its shadow memory), so there the limits are ORVANE_TIMEOUT_FACTOR times
# longer. scripts/check-test-times, run after each ctest stage, fails on a
# test that took more than a third of its limit.
if(ORVANE_SANITIZE)
  set(_factor 3)
else()
  set(_factor 1)
endif()
set(ORVANE_TIMEOUT_FACTOR ${_factor} CACHE STRING
    "Multiplier of the tests' time limits (3 in a sanitizer build, else 1)")

# orvane_test_timeout(SECONDS TEST...): the limit of each test named, for
# work of SECONDS in the plain build.
function(orvane_test_timeout seconds)
  math(EXPR limit "${seconds} * ${ORVANE_TIMEOUT_FACTOR}")
  set_tests_properties(${ARGN} PROPERTIES TIMEOUT ${limit})
endfunction()
