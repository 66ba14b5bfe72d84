#!/bin/sh
# Installs the Debian packages that are missing, skipping those already there.
# Uses sudo when not run as root.
#
# usage: install-deps.sh run    what building and running the program needs
#        install-deps.sh test   that, and everything the tests, benchmarks,
#                               pictures, the Debian package check and the
#                               Windows cross-build need
set -eu

# Building the program and opening its window.
run_packages="
cmake
ninja-build
g++
make
pkg-config
libx11-dev
libxcursor-dev
libfreetype-dev
fonts-liberation2
"

# Tests, benchmarks, the picture generator and screenshots, the package check,
# the Windows build, the reproducibility check and the code style check.
test_packages="
libcairo2-dev
zlib1g-dev
fonts-urw-base35
googletest
libgtest-dev
libbenchmark-dev
valgrind
xvfb
x11-utils
openbox
xdotool
libxfixes-dev
libxtst-dev
libxext-dev
libfaketime
dpkg-dev
file
lintian
appstream
clang-format
desktop-file-utils
g++-mingw-w64-x86-64-posix
wine
wine64
nsis
osslsigncode
openssl
diffoscope
emscripten
nodejs
node-acorn
chromium
chromium-driver
python3-selenium
"

case "${1:-}" in
run) packages=$run_packages ;;
test) packages="$run_packages $test_packages" ;;
*)
    echo "usage: install-deps.sh run|test" >&2
    exit 2
    ;;
esac

missing=""
for package in $packages; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $package" ;;
    esac
done

if [ -z "$missing" ]; then
    exit 0
fi

needs_root() {
    echo "install-deps: these Debian packages are missing:$missing" >&2
    echo "install-deps: installing them needs root: run this as root, or add your user to the sudo group" >&2
    echo "install-deps: (as root: usermod -aG sudo \$USER, then log in again)." >&2
    exit 1
}

if [ "$(id -u)" -eq 0 ]; then
    run_as_root=""
elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
    # Without a password cached, sudo asks for it on the terminal.
    run_as_root="sudo"
else
    needs_root
fi

echo "install-deps: installing$missing"
if [ -n "$run_as_root" ] && ! sudo -v; then
    needs_root
fi
$run_as_root apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $run_as_root apt-get install -y -qq --no-install-recommends $missing
