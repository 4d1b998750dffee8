# Debian packages the build needs, and the programs Orvane starts; sourced by
# scripts/run and scripts/test.
#  - libxkbcommon-dev: Qt's configuration looks for XKB (keyboard handling
#    of the windows) and reports it missing without it;
#  - xdg-utils: xdg-open, the desktop opener that shows the help pages in
#    the browser and is the default file viewer of the disk log;
#  - poppler-utils: pdftoppm, with which the window tests look at the pages
#    that "Print Graph" and "Print Log" print to a PDF file;
#  - locales: localedef and the locale sources, for the comma-decimal
#    locale the tests run under (orvane_comma_locale below);
#  - sqlite3: the shell, the second program of the tests that write a run
#    while the program holds it.
ORVANE_PACKAGES="cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev googletest
  libbenchmark-dev libsqlite3-dev qt6-base-dev libqcustomplot-dev libqcustomplot2.1-qt6
  libgl-dev libxkbcommon-dev python3 python3-xraydb libxrl-dev xdg-utils poppler-utils locales
  sqlite3"
# The sanitizer build and the fuzz targets (scripts/sanitize, scripts/fuzz):
# clang++ and its runtime libraries of AddressSanitizer, UndefinedBehavior-
# Sanitizer and libFuzzer.
ORVANE_SANITIZER_PACKAGES="clang libclang-rt-14-dev"

orvane_install_deps() {
  # One query for them all: the packages dpkg lists as installed ("ii");
  # every other one is missing.
  local installed missing="" p
  installed=" $(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' $ORVANE_PACKAGES "$@" \
    2>/dev/null | awk '$1 == "ii" { printf "%s ", $2 }')"
  for p in $ORVANE_PACKAGES "$@"; do
    case "$installed" in *" $p "*) ;; *) missing="$missing $p" ;; esac
  done
  [ -z "$missing" ] && return 0
  echo "Installing:$missing"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $missing
}

# The comma-decimal locale de_DE.UTF-8, generated when the system lacks it:
# the tests that prove numbers never follow the locale run under it, and
# fail without it.
orvane_comma_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  echo "Generating the locale de_DE.UTF-8"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
}

# Configures build/ (with the cmake arguments given) and builds everything.
orvane_build() {
  cmake -S "$ORVANE_ROOT" -B "$ORVANE_ROOT/build" -G Ninja "$@"
  cmake --build "$ORVANE_ROOT/build" --parallel "$(nproc)"
}

# Builds only what the program needs to run (the executable and the program
# folder's data); configures build/ only when it has never been configured:
# after that the build itself notices a changed CMakeLists.txt.
orvane_build_program() {
  if [ ! -f "$ORVANE_ROOT/build/build.ninja" ]; then
    cmake -S "$ORVANE_ROOT" -B "$ORVANE_ROOT/build" -G Ninja "$@"
  fi
  cmake --build "$ORVANE_ROOT/build" --target program --parallel "$(nproc)"
}
