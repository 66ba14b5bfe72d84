#!/bin/sh
# Signs the Windows packages as a publisher with a certificate would, with a
# throwaway self-signed certificate made here: configures a build of its own
# with it, makes the packages, and checks with osslsigncode that morvane.exe
# (the packaged one and the zip's), the installer, and the uninstaller that
# the installer writes all carry an Authenticode SHA-256 signature that
# verifies against that certificate, and not against another one; and that
# the signature is all signing adds: morvane.exe with its signature removed
# (osslsigncode remove-signature) is, byte for byte, the unsigned morvane.exe
# of the build under test, made in another folder from the same source.
#
# usage: signing_test.sh SOURCE_DIR CMAKE UNSIGNED_EXE [COMPILER_LAUNCHER]
# Runs on a display of its own with a wine server of its own
# (tests/e2e/with_display.sh, tests/e2e_windows/with_wine_server.sh): the
# installer runs under wine to write its uninstaller. The build reuses the
# native build's tools, as the Windows preset does. No timestamp server is
# asked: the tests run offline.
set -eu

morvane_script=signing_test
. "$(dirname "$0")/../../tools/wine/script_prologue.sh"
morvane_check_usage "signing_test.sh SOURCE_DIR CMAKE UNSIGNED_EXE [COMPILER_LAUNCHER]" [ "$#" -ge 3 -a "$#" -le 4 ]
source_dir=$(cd "$1" && pwd)
cmake=$2
unsigned_exe=$3
launcher=${4:-}
morvane_need_files "$unsigned_exe"
morvane_need_wine_server
morvane_need openssl osslsigncode wine winepath timeout
"$cmake" --version >/dev/null 2>&1 || fail "cannot run $cmake"
morvane_begin_scratch
scratch=$morvane_scratch

# make_certificate NAME: NAME.pem, NAME.p12 and NAME.password in the scratch
# folder, a self-signed code-signing certificate valid for two days.
make_certificate() {
    openssl rand -hex 16 >"$scratch/$1.password"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Morvane $1 (throwaway)" \
        -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
        -keyout "$scratch/$1.key" -out "$scratch/$1.pem" >"$scratch/openssl.log" 2>&1 \
        && openssl pkcs12 -export -inkey "$scratch/$1.key" -in "$scratch/$1.pem" -out "$scratch/$1.p12" \
            -passout "file:$scratch/$1.password" >>"$scratch/openssl.log" 2>&1 \
        || fail "openssl cannot make the $1 certificate:
$(cat "$scratch/openssl.log")"
}
make_certificate signer
make_certificate stranger

say "building signed packages in $scratch/build"
(cd "$source_dir" && "$cmake" --preset windows -B "$scratch/build" -DMORVANE_BUILD_TESTS=OFF \
    -DMORVANE_SIGN_PKCS12="$scratch/signer.p12" -DMORVANE_SIGN_PASSWORD_FILE="$scratch/signer.password" \
    ${launcher:+"-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher"}) >"$scratch/configure.log" 2>&1 \
    || fail "cannot configure the signed build:
$(tail -n 30 "$scratch/configure.log")"
started=$(date +%s)
timeout 1500 "$cmake" --build "$scratch/build" --target windows_package -j 2 >"$scratch/build.log" 2>&1 \
    || fail "the signed packages did not build:
$(tail -n 40 "$scratch/build.log")"
say "built and signed in $(( $(date +%s) - started )) s"
! grep -q "packages are unsigned" "$scratch/build.log" || fail "a signed build says that its packages are unsigned"

# check_signed FILE WHAT: FILE's one signature is SHA-256 and verifies against
# the signer's certificate and not against the stranger's.
check_signed() {
    [ -f "$1" ] || fail "no $2 at $1"
    osslsigncode verify -in "$1" -CAfile "$scratch/signer.pem" >"$scratch/verify.log" 2>&1 \
        || fail "$2 does not verify against the signing certificate:
$(cat "$scratch/verify.log")"
    grep -q "^Signature verification: ok" "$scratch/verify.log" || fail "osslsigncode did not verify $2"
    grep -Eq "^Message digest algorithm *: SHA256" "$scratch/verify.log" || fail "$2 is not signed with SHA-256"
    grep -q "^Number of verified signatures: 1" "$scratch/verify.log" || fail "$2 does not carry exactly one signature"
    if osslsigncode verify -in "$1" -CAfile "$scratch/stranger.pem" >"$scratch/verify.log" 2>&1; then
        fail "$2 verifies against a certificate that did not sign it"
    fi
    say "$2 is signed"
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$scratch/build/CMakeCache.txt")
[ -n "$version" ] || fail "cannot read the version from the signed build"
setup="$scratch/build/morvane-$version-setup.exe"
zip="$scratch/build/morvane-$version-windows-x64.zip"

check_signed "$scratch/build/package/morvane.exe" "the packaged morvane.exe"
mkdir "$scratch/unzipped"
(cd "$scratch/unzipped" && "$cmake" -E tar xf "$zip") || fail "cannot unpack $zip"
check_signed "$scratch/unzipped/morvane.exe" "the zip's morvane.exe"

# check_signature_is_all_added FILE WHAT: FILE without its signature is the
# unsigned program, so that anyone can rebuild a signed download and compare.
check_signature_is_all_added() {
    rm -f "$scratch/stripped.exe"
    osslsigncode remove-signature -in "$1" -out "$scratch/stripped.exe" >"$scratch/remove.log" 2>&1 \
        || fail "osslsigncode cannot remove the signature of $2:
$(cat "$scratch/remove.log")"
    cmp "$scratch/stripped.exe" "$unsigned_exe" >"$scratch/cmp.log" 2>&1 \
        || fail "$2 without its signature is not the unsigned $unsigned_exe: $(cat "$scratch/cmp.log")"
    say "$2 without its signature is the unsigned program"
}
check_signature_is_all_added "$scratch/build/package/morvane.exe" "the packaged morvane.exe"
check_signature_is_all_added "$scratch/unzipped/morvane.exe" "the zip's morvane.exe"
check_signed "$setup" "the installer"

# The uninstaller exists only once the installer has written it. This
# prefix is the test's own and goes with it.
timeout 120 wine "$setup" /S </dev/null >"$scratch/setup.log" 2>&1 || fail "the signed installer failed ($?):
$(cat "$scratch/setup.log")"
program_files=$(timeout 30 wine cmd /c 'echo %ProgramFiles%' </dev/null 2>/dev/null | tr -d '\r')
install_dir=$(timeout 30 winepath -u "$program_files\\Morvane" </dev/null 2>/dev/null) || install_dir=""
[ -n "$install_dir" ] && [ -d "$install_dir" ] || fail "the signed installer installed nothing under '$program_files\\Morvane'"
check_signed "$install_dir/morvane.exe" "the installed morvane.exe"
check_signed "$install_dir/uninstall.exe" "the uninstaller"
