#!/bin/sh
# Checks what Explorer shows of the installer before it runs: a 64-bit
# program (it installs a 64-bit one, into the 64-bit Program Files), the
# program's own icon, version information naming the product, its version
# and its publisher, and a manifest that makes it DPI-aware.
#
# usage: setup_resources_test.sh SETUP.exe MORVANE.ico VERSION
set -eu

morvane_script=setup_resources_test
. "$(dirname "$0")/../../tools/wine/script_prologue.sh"
morvane_check_usage "setup_resources_test.sh SETUP.exe MORVANE.ico VERSION" [ "$#" -eq 3 ]
setup=$1
icon=$2
version=$3

morvane_need_files "$setup" "$icon"

. "$(dirname "$0")/../win32/file_bytes.sh"

[ "$(hex "$setup" 0 2)" = 4d5a ] || fail "the installer is not a Windows program"
pe=$(le "$setup" 60 4)
[ "$(hex "$setup" "$pe" 4)" = 50450000 ] || fail "the installer has no PE header"
[ "$(hex "$setup" $(( pe + 4 )) 2)" = 6486 ] || fail "the installer is not an x64 program (machine $(hex "$setup" $(( pe + 4 )) 2))"
[ "$(le "$setup" $(( pe + 24 + 68 )) 2)" -eq 2 ] || fail "the installer is not a GUI program"

# The icon's images go into the installer's resources unchanged.
missing=$(missing_icon_image "$setup" "$icon") || fail "the icon holds no image"
[ -z "$missing" ] || fail "the installer does not carry image $missing of $(basename "$icon")"

# DPI-aware, so that its pages are sharp on a scaled display.
resource_text "$setup" | grep -qF '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>' \
    || fail "the installer's manifest does not declare it DPI-aware"

# The version information's strings are UTF-16.
strings=$(resource_text "$setup")
for pair in "ProductNameMorvane" "ProductVersion$version" "FileVersion$version" \
    "CompanyNameThe Morvane developers" "FileDescriptionMorvane 3.0 setup"; do
    echo "$strings" | grep -qF "$pair" || fail "the installer's version information lacks '$pair'"
done
say "$(basename "$setup") is an x64 GUI program with the program's icon and version $version"
