#!/bin/sh
# Installs the Debian packages that building, running and testing need,
# skipping those already there. Uses sudo when not run as root.
set -eu

packages="
cmake
ninja-build
g++
make
pkg-config
libsdl2-dev
libx11-dev
libfreetype-dev
libcairo2-dev
fonts-liberation2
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
libfaketime
dpkg-dev
file
"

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

if [ "$(id -u)" -eq 0 ]; then
    run_as_root=""
elif command -v sudo >/dev/null 2>&1; then
    run_as_root="sudo"
else
    echo "install-deps: these packages are missing and neither root nor sudo is available:$missing" >&2
    exit 1
fi

echo "install-deps: installing$missing"
$run_as_root apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $run_as_root apt-get install -y -qq --no-install-recommends $missing
