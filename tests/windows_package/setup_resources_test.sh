#!/bin/sh
# Checks what Explorer shows of the installer before it runs: a 64-bit
# program (it installs a 64-bit one, into the 64-bit Program Files), the
# program's own icon, and version information naming the product, its
# version and its publisher.
#
# usage: setup_resources_test.sh SETUP.exe MORVANE.ico VERSION
set -eu

if [ "$#" -ne 3 ]; then
    echo "usage: setup_resources_test.sh SETUP.exe MORVANE.ico VERSION" >&2
    exit 2
fi
setup=$1
icon=$2
version=$3

fail() {
    echo "setup_resources_test: $*" >&2
    exit 1
}
[ -f "$setup" ] || fail "no installer at $setup"
[ -f "$icon" ] || fail "no icon at $icon"

# hex FILE [OFFSET COUNT]: bytes as one line of hex digits.
hex() {
    if [ "$#" -eq 3 ]; then
        od -An -v -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'
    else
        od -An -v -tx1 "$1" | tr -d ' \n'
    fi
}
# le FILE OFFSET COUNT: a little-endian number.
le() {
    od -An -tu"$3" -j "$2" -N "$3" "$1" | tr -d ' \n'
}

[ "$(hex "$setup" 0 2)" = 4d5a ] || fail "the installer is not a Windows program"
pe=$(le "$setup" 60 4)
[ "$(hex "$setup" "$pe" 4)" = 50450000 ] || fail "the installer has no PE header"
[ "$(hex "$setup" $(( pe + 4 )) 2)" = 6486 ] || fail "the installer is not an x64 program (machine $(hex "$setup" $(( pe + 4 )) 2))"
[ "$(le "$setup" $(( pe + 24 + 68 )) 2)" -eq 2 ] || fail "the installer is not a GUI program"

# The icon's images go into the installer's resources unchanged.
images=$(le "$icon" 4 2)
[ "$images" -ge 1 ] || fail "the icon holds no image"
setup_hex=$(hex "$setup")
image=0
while [ "$image" -lt "$images" ]; do
    entry=$(( 6 + 16 * image ))
    size=$(le "$icon" $(( entry + 8 )) 4)
    offset=$(le "$icon" $(( entry + 12 )) 4)
    case "$setup_hex" in
    *"$(hex "$icon" "$offset" "$size")"*) ;;
    *) fail "the installer does not carry image $(( image + 1 )) of $(basename "$icon")" ;;
    esac
    image=$(( image + 1 ))
done

# The version information's strings are UTF-16: compare them without the zero bytes.
strings=$(LC_ALL=C tr -d '\000' <"$setup" | LC_ALL=C tr -c ' -~' '\n')
for pair in "ProductNameMorvane" "ProductVersion$version" "FileVersion$version" \
    "CompanyNameThe Morvane developers" "FileDescriptionMorvane 3.0 setup"; do
    echo "$strings" | grep -qF "$pair" || fail "the installer's version information lacks '$pair'"
done
echo "setup_resources_test: $(basename "$setup") is an x64 GUI program with the program's icon and version $version"
