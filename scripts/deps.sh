# Debian packages of the build of the program folder (the program, the
# command-line tools and the data they read) and of the programs Orvane
# starts; sourced by scripts/run, scripts/test, scripts/sanitize and
# scripts/fuzz. None of them starts a service.
#  - libxkbcommon-dev: Qt's configuration looks for XKB (keyboard handling
#    of the windows) and reports it missing without it;
#  - xdg-utils: xdg-open, the desktop opener that shows the help pages in
#    the browser and is the default file viewer of the disk log.
ORVANE_PACKAGES="cmake ninja-build g++ pkg-config libsqlite3-dev qt6-base-dev libqcustomplot-dev
  libqcustomplot2.1-qt6 libgl-dev libxkbcommon-dev python3 python3-xraydb libxrl-dev xdg-utils"
# What the tests need besides (scripts/test, scripts/sanitize):
#  - libgtest-dev, libgmock-dev, googletest: the test programs;
#  - libbenchmark-dev: the benchmarks of bench/, built with the tests;
#  - poppler-utils: pdftoppm, with which the window tests look at the pages
#    that "Print Graph" and "Print Log" print to a PDF file;
#  - locales: localedef and the locale sources, for the comma-decimal
#    locale the tests run under (orvane_install_deps --locale);
#  - sqlite3: the shell, the second program of the tests that write a run
#    while the program holds it.
ORVANE_TEST_PACKAGES="libgtest-dev libgmock-dev googletest libbenchmark-dev poppler-utils locales
  sqlite3"
# The print service of the window tests: cupsd and lpadmin, cupsreject, with
# which they start a print service of their own (in a folder of theirs, on
# a socket there) and print on its queues as on an analyst's printer; the
# machine's own printers are left alone. Installed without the packages
# cups-daemon recommends (avahi-daemon, cups-browsed, colord, ipp-usb:
# services of a machine's printing that start at boot, and with avahi
# libnss-mdns, which changes the hosts line of nsswitch.conf); the tests
# need none of them.
ORVANE_PRINT_PACKAGES="cups-daemon cups-client"
# The sanitizer build and the fuzz targets (scripts/sanitize, scripts/fuzz):
# clang++ and its runtime libraries of AddressSanitizer, UndefinedBehavior-
# Sanitizer and libFuzzer.
ORVANE_SANITIZER_PACKAGES="clang libclang-rt-14-dev"

# The arguments of a script, read before it checks, installs or builds
# anything: -h or --help prints its use (the text given) and ends it; an
# option it does not know, or any argument for a script that takes none
# (orvane_no_arguments), is refused in one line, with status 2.
orvane_usage() {
  case "${2:-}" in
    -h | --help) printf '%s\n' "$1"; exit 0 ;;
  esac
}
orvane_refuse() {
  local script
  script="scripts/$(basename "$0")"
  echo "$script: $1 ($script --help gives its use)" >&2
  exit 2
}
orvane_no_arguments() {
  orvane_usage "$@"
  [ $# -lt 2 ] || case "$2" in
    -*) orvane_refuse "unknown option $2" ;;
    *) orvane_refuse "takes no arguments, and was given $2" ;;
  esac
}

# Every step of a script says what it is before it runs (orvane_step), and
# a command that fails ends the script with a line naming that step, the
# command and where it stood, also when it fails inside a sourced helper.
set -E
ORVANE_STEP="the start"
orvane_step() { ORVANE_STEP="$1"; }
orvane_failed() {
  local status=$1 where=$2 command=$3
  # The command as it ran: through sudo or not, not the variable that says so.
  command="${command//\$ORVANE_AS_ROOT /${ORVANE_AS_ROOT:+$ORVANE_AS_ROOT }}"
  echo "scripts/$(basename "$0"): $ORVANE_STEP failed (status $status, at $where: $command)" >&2
}
trap 'orvane_failed $? "${BASH_SOURCE[0]##*/}:$LINENO" "$BASH_COMMAND"' ERR

# The packages of the list that dpkg does not list as installed ("ii"). One
# query for them all; dpkg-query fails when a package was never installed
# (it says "no packages found matching"), which is just what is asked here.
orvane_missing_packages() {
  [ $# -gt 0 ] || return 0
  local installed p missing=""
  installed=" $({ dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "$@" 2>/dev/null || true; } |
    awk '$1 == "ii" { printf "%s ", $2 }')"
  for p in "$@"; do
    case "$installed" in *" $p "*) ;; *) missing="$missing $p" ;; esac
  done
  echo "${missing# }"
}

# Sets ORVANE_AS_ROOT to what runs a command as root: nothing for root,
# sudo for anyone else. Without sudo the script ends here, in one line that
# says all that needs root and what to do, before it has announced or begun
# anything (an exit, not a failing command: no second line names a step).
orvane_need_root() {
  local what="$1" script
  script="scripts/$(basename "$0")"
  ORVANE_AS_ROOT=""
  [ "$(id -u)" -ne 0 ] || return 0
  if ! command -v sudo >/dev/null; then
    echo "$script: $what, and sudo is not installed: run $script as root, or install sudo" >&2
    exit 1
  fi
  ORVANE_AS_ROOT="sudo"
}

# Whether the comma-decimal locale de_DE.UTF-8 is missing: the tests that
# prove numbers never follow the locale run under it, and fail without it.
# grep reads the whole list: a grep that stopped early would leave locale
# with a broken pipe, and the check would fail under pipefail.
orvane_locale_missing() {
  ! { locale -a 2>/dev/null || true; } | grep -i '^de_DE\.utf-\?8$' >/dev/null
}

# Installs what the script needs before anything is built: the packages of
# ORVANE_PACKAGES and the ones given that are missing, all with one apt-get
# (through sudo when not root), and with --print the print service's
# (ORVANE_PRINT_PACKAGES) with a second one that leaves out what they
# recommend; with --locale, last, the comma-decimal locale when the system
# lacks it. It says which; a user who can do neither is told in one line
# everything that is missing.
orvane_install_deps() {
  local locale="" print=""
  while :; do
    case "${1:-}" in
      --locale) locale=yes ;;
      --print) print=$ORVANE_PRINT_PACKAGES ;;
      *) break ;;
    esac
    shift
  done
  orvane_step "the package check"
  local missing missing_print what=""
  # shellcheck disable=SC2086
  missing="$(orvane_missing_packages $ORVANE_PACKAGES "$@")"
  # shellcheck disable=SC2086
  missing_print="$(orvane_missing_packages $print)"
  [ -z "$locale" ] || orvane_locale_missing || locale=""
  local all="${missing}${missing:+${missing_print:+ }}${missing_print}"
  [ -n "$all" ] || [ -n "$locale" ] || return 0
  [ -z "$all" ] || what="installing the missing packages ($all)"
  [ -z "$locale" ] || what="${what:+$what and }generating the missing locale de_DE.UTF-8"
  case "$what" in
    *" and "*) orvane_need_root "$what need root" ;;
    *) orvane_need_root "$what needs root" ;;
  esac
  if [ -n "$all" ]; then
    orvane_step "the install of $all"
    echo "Installing: $all"
    $ORVANE_AS_ROOT apt-get update -q
  fi
  if [ -n "$missing" ]; then
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $ORVANE_AS_ROOT apt-get install -y -q $missing
  fi
  if [ -n "$missing_print" ]; then
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $ORVANE_AS_ROOT apt-get install -y -q --no-install-recommends \
      $missing_print
  fi
  if [ -n "$locale" ]; then
    orvane_step "the generation of the locale de_DE.UTF-8"
    echo "Generating the locale de_DE.UTF-8"
    $ORVANE_AS_ROOT localedef -i de_DE -f UTF-8 de_DE.UTF-8
  fi
}

# The parallel jobs of a stage, printed. A build runs one a core, and more
# while other programs keep the machine busy, since a stage of one job a
# core then gets only its share of the cores (at a load of 3 a core, a
# quarter): one more for each of their runnable processes on the cores
# this script may use (the machine's count, scaled), the least of three
# readings 50 ms apart. A test stage keeps one job a core: each of its
# tests must keep within its time limit, and under the sanitizers the
# checks that fork writers to kill slow each other down beside more jobs
# (at a load of 3 a core and 15 jobs, the run tests' shards took up to
# 42 % of their limits). At most as many jobs as the memory available
# holds at MEGABYTES a job, and never more than 4 a core. ORVANE_JOBS, when
# set, is the count.
#   orvane_jobs build|tests MEGABYTES
orvane_jobs() {
  if [ -n "${ORVANE_JOBS:-}" ]; then
    echo "$ORVANE_JOBS"
    return
  fi
  local cores others=0 online=1 available
  cores="$(nproc)"
  if [ "$1" = build ]; then
    online="$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo "$cores")"
    others=
    for _ in 1 2 3; do
      # procs_running counts the reader itself.
      local now
      now="$(awk '/^procs_running/ { print $2 - 1 }' /proc/stat 2>/dev/null || echo 0)"
      if [ -z "$others" ] || [ "$now" -lt "$others" ]; then others="$now"; fi
      sleep 0.05
    done
  fi
  available="$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo 2>/dev/null || echo 0)"
  awk -v cores="$cores" -v online="$online" -v others="${others:-0}" \
    -v available="$available" -v per="$2" 'BEGIN {
      jobs = cores + int(others * cores / online + 0.5)
      if (jobs > 4 * cores) jobs = 4 * cores
      if (available > 0 && jobs > int(available / per)) jobs = int(available / per)
      if (jobs < 1) jobs = 1
      print jobs
      printf "%d jobs: %d cores, %d other processes running, %d MB available\n",
        jobs, cores, others, available > "/dev/stderr"
    }'
}

# Configures build/ (with the cmake arguments given) and builds everything.
orvane_build() {
  orvane_step "configure"
  cmake -S "$ORVANE_ROOT" -B "$ORVANE_ROOT/build" -G Ninja "$@"
  orvane_step "the build"
  cmake --build "$ORVANE_ROOT/build" --parallel "$(orvane_jobs build 1300)"
}

# Builds only the program folder (the program, the command-line tools and
# the data they read); configures build/ only when it has never been configured:
# after that the build itself notices a changed CMakeLists.txt.
orvane_build_program() {
  orvane_step "configure"
  if [ ! -f "$ORVANE_ROOT/build/build.ninja" ]; then
    cmake -S "$ORVANE_ROOT" -B "$ORVANE_ROOT/build" -G Ninja "$@"
  fi
  orvane_step "the build of the program"
  cmake --build "$ORVANE_ROOT/build" --target program --parallel "$(orvane_jobs build 1300)"
}
