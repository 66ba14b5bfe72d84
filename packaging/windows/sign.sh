#!/bin/sh
# Signs a Windows program in place with Authenticode (SHA-256), using Debian's
# osslsigncode, and timestamps the signature when a timestamp server is given,
# so that it stays valid after the certificate expires. Run by the
# windows_package target for morvane.exe, and by makensis for the installer
# and for the uninstaller inside it.
#
# usage: sign.sh PROGRAM.exe CERTIFICATE.p12 PASSWORD_FILE [TIMESTAMP_URL]
# PASSWORD_FILE holds the PKCS#12 file's password on its first line.
set -eu

fail() {
    echo "sign.sh: $*" >&2
    exit 1
}
[ "$#" -eq 3 ] || [ "$#" -eq 4 ] || fail "usage: sign.sh PROGRAM.exe CERTIFICATE.p12 PASSWORD_FILE [TIMESTAMP_URL]"
program=$1
pkcs12=$2
password_file=$3
timestamp_url=${4:-}
[ -f "$program" ] || fail "no program at $program"
[ -r "$pkcs12" ] || fail "cannot read the certificate $pkcs12"
[ -r "$password_file" ] || fail "cannot read the password file $password_file"
command -v osslsigncode >/dev/null 2>&1 || fail "osslsigncode is missing (tools/install-deps.sh test installs it)"

# osslsigncode writes a new file; it replaces the program only once signed.
signed="$program.signing"
trap 'rm -f "$signed" "$signed.log"' EXIT
set -- sign -pkcs12 "$pkcs12" -readpass "$password_file" -h sha256 -n "Morvane 3.0"
if [ -n "$timestamp_url" ]; then
    # RFC 3161, as Windows checks it for SHA-256 signatures.
    set -- "$@" -ts "$timestamp_url"
fi
rm -f "$signed"
osslsigncode "$@" -in "$program" -out "$signed" >"$signed.log" 2>&1 || {
    cat "$signed.log" >&2
    fail "could not sign $program"
}
mv "$signed" "$program"
echo "sign.sh: signed $(basename "$program")${timestamp_url:+, timestamped by $timestamp_url}"
