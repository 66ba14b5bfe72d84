#!/bin/sh
# Builds every download of this source tree into one folder, with a
# SHA256SUMS file that lists them:
#   morvane_<version>_amd64.deb         the Debian package
#   morvane.exe                         the Windows program alone
#   morvane-<version>-windows-x64.zip   the portable Windows zip
#   morvane-<version>-setup.exe         the Windows installer
#   morvane-<version>-web.zip           the web site, for a static host
# Every one comes out the same bit for bit from every build of one commit
# (docs/VERIFYING.md; tools/release/check_reproducible.sh checks it).
#
# The Windows files are signed when SIGN_PKCS12 and SIGN_PASSWORD_FILE name a
# certificate and a file holding its password (SIGN_TIMESTAMP_URL optional),
# as for make windows-package. A signed morvane.exe with its signature
# removed is the unsigned one.
#
# usage: make_release.sh OUTPUT_DIR        (make release [RELEASE_DIR=...])
# Builds with the presets release, windows and web in the tree's build/;
# a build folder it makes itself is configured without the tests.
set -eu

fail() {
    echo "make_release: $*" >&2
    exit 1
}
say() {
    echo "make_release: $*"
}

[ "$#" -eq 1 ] && [ -n "$1" ] || fail "usage: make_release.sh OUTPUT_DIR"
absolute() {
    case "$1" in
    /*) echo "$1" ;;
    *) echo "$PWD/$1" ;;
    esac
}
output=$(absolute "$1")
sign_pkcs12=${SIGN_PKCS12:+$(absolute "$SIGN_PKCS12")}
sign_password_file=${SIGN_PASSWORD_FILE:+$(absolute "$SIGN_PASSWORD_FILE")}
sign_timestamp_url=${SIGN_TIMESTAMP_URL:-}
if [ -n "$sign_pkcs12" ] || [ -n "$sign_password_file" ]; then
    [ -n "$sign_pkcs12" ] && [ -n "$sign_password_file" ] \
        || fail "signing needs both SIGN_PKCS12 and SIGN_PASSWORD_FILE"
fi

cd "$(dirname "$0")/../.."
root=$PWD
case "$output/" in
"$root/" | "$root/build/" | "$root/build/release/"* | "$root/build/windows/"* | "$root/build/web/"*)
    fail "$output is a folder the builds use; give a folder of its own" ;;
esac

# One time stamp for every file of the release: the last commit's.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(./tools/release/source_date_epoch.sh "$root")}
case "$SOURCE_DATE_EPOCH" in
"" | *[!0-9]*) fail "SOURCE_DATE_EPOCH must be seconds since 1970, not '$SOURCE_DATE_EPOCH'" ;;
esac
export SOURCE_DATE_EPOCH
# cpack takes the modes of the package's folders from what it makes under
# the umask; dpkg-buildpackage builds under 022 for the same reason.
umask 022

# configure PRESET [CMAKE ARGUMENT...]: a fresh build folder without the
# tests, an existing one as it is; either way configured anew, so that it
# takes this commit's time stamp.
configure() {
    preset=$1
    shift
    if [ -f "build/$preset/CMakeCache.txt" ]; then
        cmake --preset "$preset" "$@"
    else
        cmake --preset "$preset" -DMORVANE_BUILD_TESTS=OFF "$@"
    fi
}

say "the source's time stamp is $SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'))"

say "building the Linux program and its package"
configure release
cmake --build --preset release
debs=build/release/release-deb
rm -rf "$debs"
cpack -G DEB --config build/release/CPackConfig.cmake -B "$debs" >"$debs.log" 2>&1 \
    || { cat "$debs.log" >&2; fail "cpack failed"; }
set -- "$debs"/*.deb
[ "$#" -eq 1 ] && [ -f "$1" ] || fail "expected one .deb from cpack, found: $*"
deb=$1

say "building the Windows program, zip and installer"
configure windows -DMORVANE_SIGN_PKCS12="$sign_pkcs12" -DMORVANE_SIGN_PASSWORD_FILE="$sign_password_file" \
    -DMORVANE_SIGN_TIMESTAMP_URL="$sign_timestamp_url"
cmake --build --preset windows --target windows_package

say "building the web site and its archive"
configure web
cmake --build --preset web --target web_site_archive

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build/release/CMakeCache.txt)
[ -n "$version" ] || fail "cannot read the version from build/release/CMakeCache.txt"
downloads="$deb
build/windows/package/morvane.exe
build/windows/morvane-$version-windows-x64.zip
build/windows/morvane-$version-setup.exe
build/web/morvane-$version-web.zip"

# The output folder holds this release and nothing else. Only the files a
# release writes are replaced; anything else in it stops the run.
mkdir -p "$output"
echo "$downloads" | while read -r file; do
    rm -f "$output/$(basename "$file")"
done
rm -f "$output/SHA256SUMS"
leftover=$(ls -A "$output")
[ -z "$leftover" ] || fail "$output holds other files; give an empty folder:
$leftover"
echo "$downloads" | while read -r file; do
    [ -f "$file" ] || fail "the build did not make $file"
    cp "$file" "$output/"
    chmod 0644 "$output/$(basename "$file")"
done
sums=$(cd "$output" && LC_ALL=C ls | LC_ALL=C sort | xargs sha256sum --) || fail "cannot checksum $output"
echo "$sums" >"$output/SHA256SUMS"

if [ -n "$sign_pkcs12" ]; then
    say "the Windows files are signed with $sign_pkcs12"
else
    say "the Windows files are unsigned"
fi
say "the release is in $output:"
cat "$output/SHA256SUMS"
