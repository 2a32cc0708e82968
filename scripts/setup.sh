#!/usr/bin/env bash
# One-time (and idempotent) set-up of a Debian 12 machine for building, running
# and testing tivra: system packages, the bundled SQLite source, npm packages.
# Quiet when everything is already there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  # build and test
  build-essential cmake ninja-build pkg-config git ca-certificates dpkg-dev tcl
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # a compiler cache: every build tree compiles through it (scripts/ccache-env.sh)
  ccache
  # style: the C++ formatter (prettier and eslint come from npm)
  clang-format
  # core libraries
  nlohmann-json3-dev libasio-dev libspdlog-dev libfmt-dev libssl-dev libsodium-dev
  libcurl4-openssl-dev
  # shell: window and browser bridge
  libwebkit2gtk-4.1-dev libgtk-3-dev libsoup-3.0-dev webkit2gtk-driver
  # printing: text, images, devices, spooler, discovery
  libfreetype-dev libharfbuzz-dev libfribidi-dev libunibreak-dev libfontconfig-dev
  libpng-dev libjpeg62-turbo-dev libwebp-dev fonts-dejavu-core
  libcups2-dev cups cups-bsd libusb-1.0-0-dev libserialport-dev libavahi-client-dev
  # recovery window
  libsdl2-dev libcairo2-dev
  # tests: display, browser, services
  xvfb xauth xdotool chromium socat python3 python3-dbusmock dbus-daemon minisign imagemagick
  # the page's offline-store tests run their SQL through the command-line program
  sqlite3
  # front end
  nodejs
  # the Windows build: the cross compilers (the -posix ones, which have
  # std::thread and std::mutex), zlib built for them, and Wine to run its tests
  mingw-w64 g++-mingw-w64-x86-64-posix wine
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${#missing[@]} system packages: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
command -v npm >/dev/null || { DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm >/dev/null; }

# Further set-up steps of the subsystems (bundled SQLite source, npm packages).
for step in "$here"/scripts/setup.d/*.sh; do
  [ -e "$step" ] || continue
  bash "$step"
done
