# Debian packages the build needs, and the programs Orvane starts; sourced by
# scripts/run and scripts/test.
#  - libxkbcommon-dev: Qt's configuration looks for XKB (keyboard handling
#    of the windows) and reports it missing without it;
#  - xdg-utils: xdg-open, the desktop opener that shows the help pages in
#    the browser and is the default file viewer of the disk log.
ORVANE_PACKAGES="cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev googletest
  libbenchmark-dev libsqlite3-dev qt6-base-dev libqcustomplot-dev libqcustomplot2.1-qt6
  libgl-dev libxkbcommon-dev python3 python3-xraydb libxrl-dev xdg-utils"
# The sanitizer build and the fuzz targets (scripts/sanitize, scripts/fuzz):
# clang++ and its runtime libraries of AddressSanitizer, UndefinedBehavior-
# Sanitizer and libFuzzer.
ORVANE_SANITIZER_PACKAGES="clang libclang-rt-14-dev"

orvane_install_deps() {
  local missing=""
  for p in $ORVANE_PACKAGES "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  echo "Installing:$missing"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $missing
}

orvane_build() {
  cmake -S "$ORVANE_ROOT" -B "$ORVANE_ROOT/build" -G Ninja "$@"
  cmake --build "$ORVANE_ROOT/build" --parallel "$(nproc)"
}
