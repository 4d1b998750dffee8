# Debian packages the build needs; sourced by scripts/run and scripts/test.
ORVANE_PACKAGES="cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev googletest
  libbenchmark-dev libsqlite3-dev qt6-base-dev libqcustomplot-dev libqcustomplot2.1-qt6
  libgl-dev python3 python3-xraydb libxrl-dev"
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
