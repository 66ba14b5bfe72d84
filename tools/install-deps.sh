#!/bin/sh
# Installs the Debian packages that are missing, skipping those already there.
# Uses sudo when not run as root. For the tests it also installs, with npm,
# what the browser tests drive Firefox with: the exact versions that
# tests/web/package-lock.json pins, checked against its hashes, into
# build/web-driver/ (no browser is downloaded: the tests use Debian's).
#
# usage: install-deps.sh run    what building and running the program needs
#        install-deps.sh test   that, and everything the tests, benchmarks,
#                               pictures, the Debian package check and the
#                               Windows cross-build need
#        install-deps.sh fresh  what make test-fresh needs
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)

# Building the program and opening its window.
run_packages="
cmake
ninja-build
g++
make
pkg-config
gettext
libx11-dev
libxcursor-dev
libfreetype-dev
libatk-bridge2.0-dev
libatk1.0-dev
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
x11-xserver-utils
openbox
xfwm4
orca
xdotool
x11-apps
dbus-daemon
libglib2.0-bin
procps
at-spi2-core
python3-pyatspi
libxfixes-dev
libxtst-dev
libxext-dev
libfaketime
dpkg-dev
file
lintian
appstream
clang-format
clang
libclang-rt-dev
desktop-file-utils
g++-mingw-w64-x86-64-posix
libz-mingw-w64-dev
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
firefox-esr
"

# Following the README in a fresh Debian root of its own (make test-fresh).
fresh_packages="
debootstrap
git
"

case "${1:-}" in
run) packages=$run_packages ;;
test)
    packages="$run_packages $test_packages"
    # Debian's nodejs comes without npm, which is a package of its own; a
    # nodejs from elsewhere may bring its own npm, beside which Debian's
    # cannot be installed.
    if ! command -v npm >/dev/null 2>&1; then
        packages="$packages npm"
    fi
    ;;
fresh) packages=$fresh_packages ;;
*)
    echo "usage: install-deps.sh run|test|fresh" >&2
    exit 2
    ;;
esac

# The browser tests' npm packages, installed again only when the lock file
# has changed since the last install.
install_web_driver() {
    lock="$source_dir/tests/web/package-lock.json"
    target="$source_dir/build/web-driver"
    if cmp -s "$lock" "$target/installed.lock" && [ -f "$target/node_modules/puppeteer-core/package.json" ] \
        && [ -f "$target/node_modules/axe-core/axe.min.js" ]; then
        return 0
    fi
    echo "install-deps: installing the browser tests' npm packages into $target"
    mkdir -p "$target"
    rm -f "$target/installed.lock"
    cp "$source_dir/tests/web/package.json" "$lock" "$target/"
    # No install scripts run, and no browser is fetched; npm's cache stays
    # in the build folder, not in the user's home.
    (cd "$target" && PUPPETEER_SKIP_DOWNLOAD=1 npm_config_cache="$target/npm-cache" \
        npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    cp "$lock" "$target/installed.lock"
}

missing=""
for package in $packages; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $package" ;;
    esac
done

if [ -z "$missing" ]; then
    if [ "$1" = test ]; then
        install_web_driver
    fi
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
if [ "$1" = test ]; then
    install_web_driver
fi
