#!/bin/sh
# Unpacks the portable zip into a scratch folder and checks what it holds:
# exactly morvane.exe, README.txt and LICENSE.txt at the top; the program is
# the packaged one; the two texts have Windows line ends, the licence is
# LICENSE's text and the read-me says what the program needs and what an
# unsigned copy meets on Windows 11.
#
# usage: zip_test.sh ZIP MORVANE.exe LICENSE VERSION CMAKE
# (CMake's own archive tool unpacks it: Windows users' unzip is Explorer's.)
set -eu

morvane_script=zip_test
. "$(dirname "$0")/../../tools/wine/script_prologue.sh"
morvane_check_usage "zip_test.sh ZIP MORVANE.exe LICENSE VERSION CMAKE" [ "$#" -eq 5 ]
zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
built_exe=$2
licence=$3
version=$4
cmake=$5

morvane_need_files "$zip" "$built_exe" "$licence"
"$cmake" --version >/dev/null 2>&1 || fail "cannot run $cmake"

morvane_begin_scratch
scratch=$morvane_scratch

[ "$(head -c 4 "$zip" | od -An -tx1 | tr -d ' \n')" = 504b0304 ] || fail "$zip is not a zip"
listed=$("$cmake" -E tar tf "$zip" 2>"$scratch/list.log") || fail "cannot list the zip:
$(cat "$scratch/list.log")"
listed=$(echo "$listed" | sort | tr '\n' ' ')
[ "$listed" = "LICENSE.txt README.txt morvane.exe " ] || fail "the zip holds: $listed"
out=$scratch/out
mkdir "$out"
(cd "$out" && "$cmake" -E tar xf "$zip") >"$scratch/unpack.log" 2>&1 || fail "cannot unpack the zip:
$(cat "$scratch/unpack.log")"

cmp -s "$out/morvane.exe" "$built_exe" || fail "the zip's morvane.exe is not the built one"
[ "$(head -c 2 "$out/morvane.exe")" = MZ ] || fail "morvane.exe is not a Windows program"

# crlf_only FILE: every line ends in CR LF, the last one too.
crlf_only() {
    [ -s "$1" ] || return 1
    [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' \n')" = 0d0a ] || return 1
    # No LF without a CR before it, and no stray CR.
    ! LC_ALL=C grep -qv "$(printf '\r')\$" "$1" || return 1
    [ "$(LC_ALL=C tr -cd '\r' <"$1" | wc -c)" -eq "$(LC_ALL=C tr -cd '\n' <"$1" | wc -c)" ]
}
for text in README.txt LICENSE.txt; do
    crlf_only "$out/$text" || fail "$text does not have Windows line ends throughout"
done

LC_ALL=C tr -d '\r' <"$out/LICENSE.txt" >"$scratch/licence"
cmp -s "$scratch/licence" "$licence" || fail "LICENSE.txt is not LICENSE's text:
$(diff "$licence" "$scratch/licence")"

LC_ALL=C tr -d '\r' <"$out/README.txt" >"$scratch/readme"
for phrase in "Morvane" "$version" "morvane.exe" "nothing else" "Delete morvane.exe" "LICENSE.txt" \
    "Unblock" "Run anyway" "Smart App Control"; do
    grep -qF "$phrase" "$scratch/readme" || fail "README.txt does not mention '$phrase'"
done
# Plain text that Notepad shows as it is: printable ASCII, no tabs.
if LC_ALL=C grep -n '[^ -~]' "$scratch/readme" >&2; then
    fail "README.txt has characters other than printable ASCII (above)"
fi
say "$(basename "$zip") holds morvane.exe, README.txt and LICENSE.txt as they should be"
