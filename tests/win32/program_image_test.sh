#!/bin/sh
# Checks the built morvane.exe as Windows will load and Explorer will show
# it: an x64 GUI program that needs no DLL beyond those every Windows has
# (no C++ runtime, libgcc or winpthread DLL beside it), with the application
# icon, version information naming product and version, a manifest that
# makes it per-monitor DPI-aware (Per-Monitor V2, with the older declarations
# beside it), keeps it unelevated and asks for the current common controls,
# and a size within 1.5 MiB.
#
# usage: program_image_test.sh MORVANE.exe MORVANE.ico VERSION OBJDUMP
set -eu

morvane_script=program_image_test
. "$(dirname "$0")/../../tools/wine/script_prologue.sh"
morvane_check_usage "program_image_test.sh MORVANE.exe MORVANE.ico VERSION OBJDUMP" [ "$#" -eq 4 ]
program=$1
icon=$2
version=$3
objdump=$4

morvane_need_files "$program" "$icon"
morvane_need "$objdump"

headers=$("$objdump" -p -f "$program") || fail "$objdump cannot read $program"
echo "$headers" | grep -q "file format pei-x86-64" || fail "not an x64 Windows program"
echo "$headers" | grep -Eq "^Subsystem[[:space:]]+00000002" || fail "not a GUI program"

# The system DLLs the backend uses, and no other: a runtime DLL that is not
# beside the program stops it from starting. msvcrt.dll has come with
# Windows since Windows 2000, dwmapi.dll (the window's square corners on
# Windows 11) since Windows Vista.
for dll in $(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
    case "$(echo "$dll" | tr 'A-Z' 'a-z')" in
    kernel32.dll | user32.dll | gdi32.dll | dwmapi.dll | msvcrt.dll) ;;
    *) fail "the program imports $dll; only kernel32, user32, gdi32, dwmapi and msvcrt are expected" ;;
    esac
done
echo "$headers" | grep -Eq "DwmSetWindowAttribute" || fail "the program does not ask Windows 11 for square corners"
# The linker's subsystem version (5.2) stays: from 6.0 on, Windows gives a
# fixed frame the wider border of a resizable one, and the outer size that
# the window was laid out for would grow.
subsystem_major=$(echo "$headers" | sed -n 's/^MajorSubsystemVersion[[:space:]]*//p')
[ -n "$subsystem_major" ] && [ "$subsystem_major" -lt 6 ] || fail "subsystem version $subsystem_major.x, not below 6.0"

size=$(wc -c <"$program")
[ "$size" -le $((1536 * 1024)) ] || fail "the program is $size bytes, over 1.5 MiB"

. "$(dirname "$0")/file_bytes.sh"
# The icon file's images go into the program's resources unchanged.
missing=$(missing_icon_image "$program" "$icon") || fail "$(basename "$icon") holds no image"
[ -z "$missing" ] || fail "the program does not carry image $missing of $(basename "$icon")"

# Version strings are UTF-16 (the description in every language of po/,
# read here up to its first letter beyond ASCII) and the manifest is plain text. printf, not
# echo: dash's echo reads backslashes in the text, and \c among the
# program's bytes would end its output there.
text=$(resource_text "$program")
for expected in "ProductNameMorvane" "ProductVersion$version" "FileVersion$version" "OriginalFilenamemorvane.exe" \
    "FileDescriptionMorvane 3.0" "FileDescriptionMorvane 3.0, conseiller de chances simples pour la roulette" \
    'requestedExecutionLevel level="asInvoker"' \
    'SMI/2005/WindowsSettings">true/pm</dpiAware>' 'SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>' \
    'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'; do
    printf "%s\n" "$text" | grep -qF "$expected" || fail "the program's resources lack '$expected'"
done
say "$(basename "$program") is an x64 GUI program of $size bytes, system DLLs only, with its icon, version $version and manifest"
