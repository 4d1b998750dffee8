#!/usr/bin/env bash
# The two set-up commands of the README on a machine that lacks packages,
# without a fresh machine: scripts/run and scripts/test are run from a copy
# of scripts/ with stand-ins first on PATH. dpkg-query answers as the real
# one does for a package that was never installed (exit 1, "no packages
# found matching"); apt-get, sudo, cmake, ctest and the later stages record
# what they were asked and succeed, or fail where a case says so. What
# scripts/run asks cmake to build is looked up in a real build tree.
#   setup_scripts_test.sh <source tree> [<build tree>]
set -uo pipefail
source_tree="$1"
build_tree="${2:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# A tree with the real scripts, stand-ins for the stages scripts/test runs
# after the build (but the ones $REAL names, copied as they are), and a
# program that says it started.
make_tree() {
  local root="$1"
  mkdir -p "$root/scripts" "$root/build/program" "$root/build-asan" "$root/stand-ins"
  cp "$source_tree/scripts/run" "$source_tree/scripts/test" "$source_tree/scripts/deps.sh" "$root/scripts/"
  for stage in check-layers test-whole sanitize fuzz; do
    case " ${REAL:-} " in
      *" $stage "*) cp "$source_tree/scripts/$stage" "$root/scripts/" ;;
      *) stand_in "$root/scripts/$stage" "$stage" ;;
    esac
  done
  printf '#!/bin/sh\necho "orvane started: $*"\n' >"$root/build/program/orvane"
  chmod +x "$root/build/program/orvane"
  local bin="$root/stand-ins"
  # Every package installed ("ii") but the ones in $MISSING, which dpkg has
  # never heard of.
  cat >"$bin/dpkg-query" <<'STANDIN'
#!/usr/bin/env bash
status=0
for p in "$@"; do
  case "$p" in -*) continue ;; esac
  case " $MISSING " in
    *" $p "*) echo "dpkg-query: no packages found matching $p" >&2; status=1 ;;
    *) echo "ii  $p" ;;
  esac
done
exit $status
STANDIN
  stand_in "$bin/apt-get" apt-get
  stand_in "$bin/cmake" cmake
  stand_in "$bin/ctest" ctest
  stand_in "$bin/localedef" localedef
  stand_in "$bin/sudo" sudo 'exec "$@"'
  printf '#!/bin/sh\necho C\necho "${LOCALES-de_DE.utf8}"\n' >"$bin/locale"
  printf '#!/bin/sh\n[ "$1" = -u ] && { echo "${UID_OF_RUNNER:-0}"; exit 0; }\nexec /usr/bin/id "$@"\n' >"$bin/id"
  chmod +x "$bin"/*
  [ -z "${NO_SUDO:-}" ] || rm "$bin/sudo"
}

# The PATH of a case: the stand-ins first, then the system's. For a case
# without sudo ($NO_SUDO), each folder that holds a sudo is replaced by a
# folder of links to everything else in it.
case_path() {
  local root="$1" path="$1/stand-ins" dir shadow n=0
  local IFS=:
  for dir in $PATH; do
    if [ -n "${NO_SUDO:-}" ] && [ -e "$dir/sudo" ]; then
      n=$((n + 1))
      shadow="$root/path-$n"
      mkdir -p "$shadow"
      find "$dir" -mindepth 1 -maxdepth 1 ! -name sudo -exec ln -s -t "$shadow" {} +
      dir="$shadow"
    fi
    path="$path:$dir"
  done
  echo "$path"
}

# A stand-in that appends its name and arguments to $CALLS, fails with
# status 100 when $FAIL names it (and, for apt-get, the word install is
# among its arguments; for cmake, --build), and otherwise runs its tail.
stand_in() {
  local path="$1" name="$2" tail="${3:-exit 0}"
  cat >"$path" <<STANDIN
#!/usr/bin/env bash
echo "$name \$*" >>"\$CALLS"
case "$name:\$*" in
  apt-get:*install*|cmake:*--build*|check-layers:*|ctest:*|test-whole:*|sanitize:*|fuzz:*|localedef:*)
    if [ "\${FAIL:-}" = "$name" ]; then echo "E: $name stand-in failed as asked" >&2; exit 100; fi ;;
esac
$tail
STANDIN
  chmod +x "$path"
}

# run_case NAME SCRIPT EXPECTED-STATUS (0 or nonzero) then pairs of a
# place and a text: "output" or "calls" must contain the text, "!output" or
# "!calls" must not, "last" is the output's last line, which must contain
# it, "lines" is the number of lines the output must have, and "check"
# names a function that prints what is wrong with the calls, if anything.
run_case() {
  local name="$1" script="$2" expect="$3"
  shift 3
  local root="$work/$name"
  make_tree "$root"
  export CALLS="$root/calls"
  : >"$CALLS"
  local out status
  out="$(PATH="$(case_path "$root")" "$root/scripts/$script" </dev/null 2>&1)"
  status=$?
  local ok=1 why=""
  if [ "$expect" = 0 ] && [ $status -ne 0 ]; then ok=0; why="exit status $status, expected 0"; fi
  if [ "$expect" != 0 ] && [ $status -eq 0 ]; then ok=0; why="exit status 0, expected a failure"; fi
  if [ -z "$out" ]; then ok=0; why="$why; printed nothing"; fi
  while [ $# -gt 0 ]; do
    local where="$1" text="$2"
    shift 2
    local haystack="$out"
    case "$where" in
      *calls) haystack="$(cat "$CALLS")" ;;
      last) haystack="${out##*$'\n'}" ;;
      check)
        local wrong
        wrong="$("$text")"
        [ -z "$wrong" ] || { ok=0; why="$why; $wrong"; }
        continue ;;
      lines)
        local count
        count=$(printf '%s\n' "$out" | wc -l)
        [ "$count" -eq "$text" ] || { ok=0; why="$why; $count lines of output, expected $text"; }
        continue ;;
    esac
    case "$where:$haystack" in
      !*:*"$text"*) ok=0; why="$why; ${where#!} holds \"$text\"" ;;
      !*) ;;
      *:*"$text"*) ;;
      *) ok=0; why="$why; $where lacks \"$text\"" ;;
    esac
  done
  if [ $ok -eq 1 ]; then
    echo "[  PASSED  ] $name"
    passed=$((passed + 1))
  else
    echo "[  FAILED  ] $name: ${why#; }"
    echo "  output of scripts/$script:"
    printf '%s\n' "$out" | sed 's/^/    /'
    echo "  calls:"
    sed 's/^/    /' "$CALLS"
    failed=$((failed + 1))
  fi
}

# Item by item: a missing package is named and installed, then the script
# goes on to build and start, or to build and test.
MISSING="qt6-base-dev" run_case RunInstallsAMissingPackageThenStarts run 0 \
  output "Installing: qt6-base-dev" calls "apt-get update" \
  calls "apt-get install -y -q qt6-base-dev" calls "cmake --build" \
  output "orvane started:"
MISSING="qt6-base-dev xvfb" run_case TestInstallsMissingPackagesThenRunsEveryStage test 0 \
  output "Installing: qt6-base-dev" calls "apt-get install -y -q qt6-base-dev" \
  calls "check-layers" calls "cmake --build" calls "ctest" calls "test-whole" \
  calls "sanitize" calls "fuzz" last "scripts/test: 6 passed, 0 failed"
# Every test runs on the offscreen platform: no display server is installed
# for them, by scripts/test or by the sanitizer run.
MISSING="xvfb xauth" run_case TestInstallsNoDisplayServer test 0 \
  '!output' "Installing" '!calls' "apt-get"
MISSING="xvfb xauth clang" REAL="sanitize" run_case SanitizeInstallsClangAndNoDisplayServer sanitize 0 \
  output "Installing: clang" calls "apt-get install -y -q clang" '!calls' "xvfb" '!calls' "xauth"
MISSING="" run_case NothingIsInstalledWhenNothingIsMissing run 0 \
  output "orvane started:" calls "cmake --build"
# Not root: apt-get through sudo.
MISSING="libqcustomplot-dev" UID_OF_RUNNER=1000 run_case WithoutRootTheInstallGoesThroughSudo run 0 \
  calls "sudo apt-get install -y -q libqcustomplot-dev" output "orvane started:"
# Not root and no sudo: one line says what needs root and what to do, before
# anything is announced, installed or generated.
while read -r script; do
  MISSING="qt6-base-dev libqcustomplot-dev" UID_OF_RUNNER=1000 NO_SUDO=1 \
    run_case "WithoutRootOrSudo_${script}_RefusesTheInstallInOneLine" "$script" 1 lines 1 \
    output "scripts/$script: installing the missing packages (qt6-base-dev libqcustomplot-dev) needs root" \
    output "run scripts/$script as root, or install sudo" '!calls' "apt-get"
done <<'CASES'
run
test
CASES
MISSING="" LOCALES="C.utf8" UID_OF_RUNNER=1000 NO_SUDO=1 \
  run_case WithoutRootOrSudoTheLocaleIsRefusedInOneLine test 1 lines 1 \
  output "scripts/test: generating the missing locale de_DE.UTF-8 needs root" \
  output "run scripts/test as root, or install sudo" '!calls' "localedef"
MISSING="" LOCALES="C.utf8" UID_OF_RUNNER=1000 \
  run_case WithoutRootTheLocaleIsGeneratedThroughSudo test 0 \
  calls "sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8"
# apt-get's own message and a non-zero status when it cannot install.
MISSING="qt6-base-dev" FAIL=apt-get run_case AnInstallThatFailsEndsWithAptsMessage run 1 \
  output "E: apt-get stand-in failed as asked" output "the install of qt6-base-dev failed"

# The comma-decimal locale is generated when the system lacks it.
MISSING="" LOCALES="C.utf8" run_case TestGeneratesTheCommaLocaleWhenMissing test 0 \
  output "Generating the locale de_DE.UTF-8" calls "localedef -i de_DE -f UTF-8 de_DE.UTF-8"

# Every step that fails is named. A failing stage of scripts/test is also
# tallied on its last line: the stages before it passed, the rest did not
# run ("-": a step before the stages, or scripts/run, which has no tally).
while read -r stage script before words; do
  tally=()
  [ "$before" = - ] || tally=(last "scripts/test: $before passed, 1 failed, $((5 - before)) not run")
  MISSING="" LOCALES="" FAIL="$stage" run_case "AFailing_${stage}_InScripts_${script}_IsNamed" "$script" 1 \
    output "scripts/$script: $words failed" "${tally[@]}"
done <<'CASES'
localedef test - the generation of the locale de_DE.UTF-8
check-layers test 0 the layer check
cmake test 1 the build
ctest test 2 the tests (ctest)
test-whole test 3 the run of each test program whole
sanitize test 4 the sanitizer build and its tests
fuzz test 5 the fuzz targets
cmake run - the build of the program
CASES

# scripts/run builds all that a full build puts in the program folder (the
# program, each command-line tool, their data): every output under program/
# of the build tree is among what the targets scripts/run asks for need.
program_folder_left_out() {
  local targets all built missing
  targets="$(sed -n 's/^cmake --build .* --target \(.*\)/\1/p' "$CALLS" | sed 's/ --.*//')"
  all="$(ninja -C "$build_tree" -t targets all | sed -n 's|^\(program/[^:]*\): .*|\1|p' | sort -u)"
  # shellcheck disable=SC2086
  built="$(ninja -C "$build_tree" -t graph ${targets:-all} | grep -oE 'label="program/[^"]*"' |
    sed 's/^label="//; s/"$//' | sort -u)"
  missing="$(comm -23 <(printf '%s\n' "$all") <(printf '%s\n' "$built") | tr '\n' ' ')"
  if [ -z "$all" ]; then
    echo "$build_tree lists no outputs under program/"
  elif [ -n "$missing" ]; then
    echo "the targets ${targets:-(none: all)} leave out ${missing% }"
  fi
}
if [ -n "$build_tree" ] && [ -f "$build_tree/build.ninja" ] && command -v ninja >/dev/null; then
  MISSING="" run_case RunBuildsTheWholeProgramFolder run 0 check program_folder_left_out
else
  echo "[ SKIPPED  ] RunBuildsTheWholeProgramFolder: no Ninja build tree to look its targets up in"
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
