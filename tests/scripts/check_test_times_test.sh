#!/usr/bin/env bash
# scripts/check-test-times on a build tree of two tests, one with a limit
# of its own (TIMEOUT 30) and one without (the limit given, 90), and ctest
# logs of their times: a time within a third of each limit passes, a time
# beyond it fails naming the test, and the log of the run is left as it was.
#   check_test_times_test.sh <source tree>
set -uo pipefail
source_tree="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/project"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(times NONE)
enable_testing()
add_test(NAME Limited COMMAND true)
set_tests_properties(Limited PROPERTIES TIMEOUT 30)
add_test(NAME Unlimited COMMAND true)
CMAKE
cmake -S "$work/project" -B "$work/build" >/dev/null || { echo "cannot configure"; exit 1; }
log="$work/build/Testing/Temporary/LastTest.log"
passed=0
failed=0
# case NAME LIMITED-SECONDS UNLIMITED-SECONDS EXPECTED-STATUS [TEXT]
case_of() {
  local name="$1" limited="$2" unlimited="$3" expect="$4" text="${5:-}" out status
  mkdir -p "$(dirname "$log")"
  printf '1/2 Test: Limited\nTest time = %s sec\n2/2 Test: Unlimited\nTest time = %s sec\n' \
    "$limited" "$unlimited" >"$log"
  cp "$log" "$work/log-before"
  out="$("$source_tree/scripts/check-test-times" "$work/build" 90 2>&1)"
  status=$?
  local why=""
  [ "$status" -eq "$expect" ] || why="exit status $status, expected $expect"
  case "$out" in *"$text"*) ;; *) why="$why; the output lacks \"$text\"" ;; esac
  cmp -s "$log" "$work/log-before" || why="$why; the log of the run was changed"
  if [ -z "$why" ]; then
    echo "[  PASSED  ] $name"
    passed=$((passed + 1))
  else
    echo "[  FAILED  ] $name: ${why#; }"
    printf '%s\n' "$out" | sed 's/^/    /'
    failed=$((failed + 1))
  fi
}
case_of WithinAThirdOfEachLimit 9.9 29.9 0 "2 tests"
case_of BeyondAThirdOfItsOwnLimit 10.5 1 1 "Limited took 10.5 s, more than a third of its limit of 30 s"
case_of BeyondAThirdOfTheLimitGiven 1 30.5 1 "Unlimited took 30.5 s, more than a third of its limit of 90 s"
case_of ALogWithoutTimes "" "" 2 "names no test's time"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
