#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Tovan need.
# Idempotent: asks dpkg first and only calls apt-get for what is missing.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config ccache make clang libclang-rt-14-dev
  # libraries
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-charts-dev qt6-image-formats-plugins libqt6svg6
  libsqlite3-dev nlohmann-json3-dev libicu-dev libphonenumber-dev libpng-dev
  libcmark-gfm-dev libcmark-gfm-extensions-dev libgumbo-dev
  libx11-dev libxtst-dev libxkbcommon-dev libxkbcommon-x11-dev libatspi2.0-dev
  libxcb1-dev libxcb-xfixes0-dev libxcb-res0-dev qt6-base-private-dev
  breeze-icon-theme
  # relaunch waits with /bin/kill
  procps
  # the overlay window: XInput 2 raw clicks, desktop and compositor changes; xrandr splits the test screen
  libxcb-xinput-dev libxcb-xfixes0-dev x11-xserver-utils
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libjpeg-dev
  # the outside benchmark watches the screen through XDamage
  libxdamage-dev
  xvfb xauth xclip xdotool openbox dbus dbus-x11 at-spi2-core
  # xprop reads the windows' properties (their icon)
  x11-utils
  python3-gi gir1.2-gtk-3.0
  # a Qt 5 text field, whose caret has no bounds on the accessibility bus
  python3-pyqt5
  # terminals the paste chord is proven against
  xterm lxterminal
  # the tests run in a network namespace with only loopback up (scripts/sealed.sh)
  util-linux iproute2
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
