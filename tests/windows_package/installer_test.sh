#!/bin/sh
# Installs the program with its installer as a user's silent install would,
# under wine, and checks the install: the files under Program Files, the
# Start-menu shortcut, the Add/Remove Programs entry. Starts the program
# through its shortcut until its window shows, closes it with Alt+F4 and
# checks that it ended well. With a board running that will not close, the
# installer and the uninstaller both stop with exit code 2 and change
# nothing. Installs again, silently, over an older install whose board is
# running: the board is closed and one working install is left. Then uninstalls silently, with the command that Add/Remove Programs
# keeps, while the board runs: the board is closed and nothing is left.
#
# usage: installer_test.sh SETUP.exe MORVANE.exe LICENSE.txt STUBBORN_BOARD.exe
# (STUBBORN_BOARD.exe: a window of the board's class that ignores WM_CLOSE)
# Runs on a display of its own (tests/e2e/with_display.sh), in the private
# wine prefix and server that tests/e2e_windows/with_wine_server.sh starts
# on that display: the program's window shows there, and the install and
# uninstall touch nothing the other tests run in.
set -eu

morvane_script=installer_test
. "$(dirname "$0")/../../tools/wine/script_prologue.sh"
morvane_check_usage "installer_test.sh SETUP.exe MORVANE.exe LICENSE.txt STUBBORN_BOARD.exe" [ "$#" -eq 4 ]
setup=$1
built_exe=$2
licence=$3
stubborn_board=$4

morvane_need_files "$setup" "$built_exe" "$licence" "$stubborn_board"
morvane_need_wine_server
morvane_need wine wineserver xdotool timeout cmp

program_pid=""
shell_started_pid=""
stubborn_pid=""
morvane_cleanup() {
    if [ -n "$stubborn_pid" ]; then
        kill "$stubborn_pid" 2>/dev/null || true
        wait "$stubborn_pid" 2>/dev/null || true
    fi
    if [ -n "$program_pid" ]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    # The program the shell started for the shortcut, when it outlived a failure.
    if [ -n "$shell_started_pid" ]; then
        kill "$shell_started_pid" 2>/dev/null || true
    fi
}
morvane_begin_scratch
scratch=$morvane_scratch

# wine_text SECONDS PROGRAM [ARGUMENT...]: what a console program prints, without CRs.
wine_text() {
    seconds=$1
    shift
    timeout "$seconds" wine "$@" </dev/null 2>/dev/null | tr -d '\r'
}
unix_path() {
    timeout 30 winepath -u "$1" 2>/dev/null </dev/null
}

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Morvane'
# reg_value NAME: the value's data in the uninstall entry read last, empty
# when it is not there.
reg_value() {
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p" "$scratch/entry.txt"
}
# reg_key_present VIEW: whether the uninstall entry is in the 32- or 64-bit
# registry; reg answers 1 for a key that is not there, anything else fails.
reg_key_present() {
    query_status=0
    timeout 30 wine reg query "$uninstall_key" "/reg:$1" </dev/null >/dev/null 2>&1 || query_status=$?
    case "$query_status" in
    0) return 0 ;;
    1) return 1 ;;
    *) fail "reg query of the $1-bit registry failed with status $query_status" ;;
    esac
}

# Where Windows keeps programs and the all-users Start menu, asked of Windows.
program_files=$(wine_text 30 cmd /c 'echo %ProgramFiles%')
program_data=$(wine_text 30 cmd /c 'echo %ProgramData%')
case "$program_files" in [A-Z]:\\*) ;; *) fail "cannot read %ProgramFiles%: '$program_files'" ;; esac
case "$program_data" in [A-Z]:\\*) ;; *) fail "cannot read %ProgramData%: '$program_data'" ;; esac
install_dir_win="$program_files\\Morvane"
shortcut_win="$program_data\\Microsoft\\Windows\\Start Menu\\Programs\\Morvane 3.0.lnk"
install_dir=$(unix_path "$install_dir_win")
shortcut=$(unix_path "$shortcut_win")
[ -n "$install_dir" ] && [ -n "$shortcut" ] || fail "cannot map the Windows paths to this machine's"

[ ! -e "$install_dir" ] || fail "$install_dir_win is there before the install"
[ ! -e "$shortcut" ] || fail "the shortcut is there before the install"
! reg_key_present 64 || fail "the uninstall entry is there before the install"

# --- the silent install -------------------------------------------------------
say "installing silently"
started=$(date +%s)
timeout 120 wine "$setup" /S </dev/null >"$scratch/setup.log" 2>&1 || fail "the installer failed ($?):
$(cat "$scratch/setup.log")"
say "installed in $(( $(date +%s) - started )) s"

[ -d "$install_dir" ] || fail "no $install_dir_win after the install"
cmp -s "$install_dir/morvane.exe" "$built_exe" || fail "the installed morvane.exe is not the built one"
cmp -s "$install_dir/LICENSE.txt" "$licence" || fail "the installed LICENSE.txt is not the licence"
[ -f "$install_dir/uninstall.exe" ] || fail "no uninstall.exe in $install_dir_win"
installed=$(cd "$install_dir" && ls -A | sort | tr '\n' ' ')
[ "$installed" = "LICENSE.txt morvane.exe uninstall.exe " ] || fail "unexpected files in $install_dir_win: $installed"

[ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut_win"
# A shell link names its target in ANSI or in UTF-16.
if ! grep -aqiF "$install_dir_win\\morvane.exe" "$shortcut" &&
    ! LC_ALL=C tr -d '\000' <"$shortcut" | grep -aqiF "$install_dir_win\\morvane.exe"; then
    fail "the shortcut does not lead to $install_dir_win\\morvane.exe"
fi

reg_key_present 64 || fail "no uninstall entry $uninstall_key in the 64-bit registry"
! reg_key_present 32 || fail "the uninstall entry went to the 32-bit registry"
wine_text 30 reg query "$uninstall_key" /reg:64 >"$scratch/entry.txt"
check_value() {
    actual=$(reg_value "$1")
    [ "$actual" = "$2" ] || fail "uninstall entry: $1 is '$actual', not '$2'"
}
check_value DisplayName "Morvane 3.0"
check_value DisplayVersion "3.0.0"
check_value Publisher "The Morvane developers"
check_value DisplayIcon "$install_dir_win\\morvane.exe,0"
check_value InstallLocation "$install_dir_win"
check_value UninstallString "\"$install_dir_win\\uninstall.exe\""
check_value QuietUninstallString "\"$install_dir_win\\uninstall.exe\" /S"
check_value NoModify 0x1
check_value NoRepair 0x1
# EstimatedSize is in KiB: the size of the three files, give or take rounding.
estimated=$(( $(reg_value EstimatedSize) ))
bytes=$(cat "$install_dir"/* | wc -c)
[ "$estimated" -ge $(( bytes / 1024 - 4 )) ] && [ "$estimated" -le $(( bytes / 1024 + 4 )) ] ||
    fail "EstimatedSize is $estimated KiB for $bytes bytes of files"
say "the files, the shortcut and the uninstall entry are in place"

# --- the installed program, through its shortcut and on its own -------------
# wait_for_window [PID]: waits up to 30 s for the program's window, or until
# process PID ends; sets window and window_pid, the window's process.
wait_for_window() {
    window=""
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --name '^Morvane 3\.0$' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && break
        if [ -n "${1:-}" ] && ! kill -0 "$1" 2>/dev/null; then
            return 1
        fi
        sleep 0.1
    done
    [ -n "$window" ] || return 1
    window_pid=$(xdotool getwindowpid "$window" 2>/dev/null) || fail "the window names no process"
    # wine names each Windows process's command line in /proc: the window
    # must be the installed program's.
    command_line=$(tr '\000' ' ' <"/proc/$window_pid/cmdline" 2>/dev/null) || true
    case "$command_line" in
    "$install_dir_win\\morvane.exe"*) ;;
    *) fail "the window is not the installed program's, but that of: $command_line" ;;
    esac
}
# close_window: Alt+F4 to the focused window, a close request as the user makes it.
close_window() {
    timeout 10 xdotool windowactivate --sync "$window" || fail "cannot focus the window"
    timeout 10 xdotool key --clearmodifiers alt+F4 || fail "cannot press Alt+F4"
}
# wait_gone PID SECONDS: whether process PID ends within SECONDS.
wait_gone() {
    for _ in $(seq $(( $2 * 10 ))); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# Started directly, for its exit status.
timeout 120 wine "$install_dir_win\\morvane.exe" </dev/null >"$scratch/program.log" 2>&1 &
program_pid=$!
if ! wait_for_window "$program_pid"; then
    kill -0 "$program_pid" 2>/dev/null && fail "the installed program's window did not show within 30 s"
    exit_status=0
    wait "$program_pid" || exit_status=$?
    program_pid=""
    fail "the installed program ended with status $exit_status before its window showed:
$(cat "$scratch/program.log")"
fi
close_window
wait_gone "$program_pid" 15 || fail "the program did not end within 15 s of Alt+F4"
exit_status=0
wait "$program_pid" || exit_status=$?
program_pid=""
[ "$exit_status" -eq 0 ] || fail "the program ended with status $exit_status:
$(cat "$scratch/program.log")"
say "the installed program shows its window, and Alt+F4 ends it with status 0"

# Opened as Explorer opens the shortcut. The shell starts the program on its
# own, so the window's process is what to wait for.
timeout 60 wine start "$shortcut_win" </dev/null >"$scratch/start.log" 2>&1 || fail "the shortcut does not open ($?):
$(cat "$scratch/start.log")"
wait_for_window || fail "the shortcut opened no window of the program within 30 s"
shell_started_pid=$window_pid
close_window
wait_gone "$shell_started_pid" 15 || fail "the program did not end within 15 s of Alt+F4"
shell_started_pid=""
say "the shortcut starts the installed program, and Alt+F4 ends it"

# start_installed_board: starts the installed program in the background
# (program_pid) and waits for its window.
start_installed_board() {
    timeout 300 wine "$install_dir_win\\morvane.exe" </dev/null >"$scratch/program.log" 2>&1 &
    program_pid=$!
    wait_for_window "$program_pid" || fail "the installed program's window did not show:
$(cat "$scratch/program.log")"
}
# board_was_closed WHAT: the running board ended within 15 s, with status 0
# as after its close box.
board_was_closed() {
    wait_gone "$program_pid" 15 || fail "$1 did not close the running board within 15 s"
    exit_status=0
    wait "$program_pid" || exit_status=$?
    program_pid=""
    [ "$exit_status" -eq 0 ] || fail "the board that $1 closed ended with status $exit_status"
}

# --- a silent install over a running older install ------------------------------
# Older as far as the installer can tell: another morvane.exe (the built one
# with bytes after its end, which Windows does not load) and an older version
# in the uninstall entry. Windows would not overwrite the running file.
printf 'older' >>"$install_dir/morvane.exe"
timeout 30 wine reg add "$uninstall_key" /reg:64 /v DisplayVersion /d 2.9.0 /f </dev/null >/dev/null 2>&1 \
    || fail "cannot mark the install as older"
cp "$install_dir/morvane.exe" "$scratch/older.exe"

# --- a board that will not close --------------------------------------------------
# Both stop, say so (silently: only their exit code) and change nothing. The
# uninstaller runs in place (_?=), as its copy would, so that its exit code
# is seen.
timeout 300 wine "$stubborn_board" </dev/null >"$scratch/stubborn.log" 2>&1 &
stubborn_pid=$!
stubborn_window=""
for _ in $(seq 300); do
    stubborn_window=$(xdotool search --onlyvisible --name '^Stubborn board$' 2>/dev/null | head -n 1) || true
    [ -n "$stubborn_window" ] && break
    sleep 0.1
done
[ -n "$stubborn_window" ] || fail "the stubborn board's window did not show"
# one_install_of EXE VERSION AFTER: after AFTER, one install is there, of
# EXE and VERSION, with its three files, its shortcut and its entry.
one_install_of() {
    cmp -s "$install_dir/morvane.exe" "$1" || fail "after $3, morvane.exe is not the expected one"
    installed=$(cd "$install_dir" && ls -A | sort | tr '\n' ' ')
    [ "$installed" = "LICENSE.txt morvane.exe uninstall.exe " ] || fail "after $3, the files are: $installed"
    [ -f "$shortcut" ] || fail "after $3, no Start-menu shortcut"
    wine_text 30 reg query "$uninstall_key" /reg:64 >"$scratch/entry.txt"
    check_value DisplayVersion "$2"
    ! reg_key_present 32 || fail "after $3, an entry in the 32-bit registry"
}
say "installing silently while a board runs that will not close"
setup_status=0
timeout 120 wine "$setup" /S </dev/null >"$scratch/setup.log" 2>&1 || setup_status=$?
[ "$setup_status" -eq 2 ] || fail "the installer ended with status $setup_status, not 2, beside a board that will not close"
one_install_of "$scratch/older.exe" 2.9.0 "the stopped installer"
say "uninstalling silently while a board runs that will not close"
# NSIS reads _?= from the raw command line, unquoted although the path has
# spaces; wine would quote the argument, a batch file passes it as it is.
printf '"%s\\uninstall.exe" /S _?=%s\r\nexit /b %%ERRORLEVEL%%\r\n' "$install_dir_win" "$install_dir_win" \
    >"$scratch/uninstall-in-place.bat"
in_place_bat=$(timeout 30 winepath -w "$scratch/uninstall-in-place.bat" </dev/null 2>/dev/null) || in_place_bat=""
[ -n "$in_place_bat" ] || fail "cannot map the batch file to a Windows path"
uninstall_status=0
timeout 120 wine cmd /c "$in_place_bat" </dev/null >"$scratch/uninstall.log" 2>&1 || uninstall_status=$?
[ "$uninstall_status" -eq 2 ] || fail "the uninstaller ended with status $uninstall_status, not 2, beside a board that will not close"
one_install_of "$scratch/older.exe" 2.9.0 "the stopped uninstaller"
kill "$stubborn_pid" 2>/dev/null || true
wait "$stubborn_pid" 2>/dev/null || true
stubborn_pid=""
say "beside a board that will not close, both stop with status 2 and change nothing"
start_installed_board
say "installing silently over a running older install"
timeout 120 wine "$setup" /S </dev/null >"$scratch/setup.log" 2>&1 || fail "the installer failed over a running board ($?):
$(cat "$scratch/setup.log")"
board_was_closed "the installer"
one_install_of "$built_exe" 3.0.0 "the install over a running older one"
start_installed_board
say "the installer closed the running older board and left one working install"

# --- the silent uninstall, while the board runs ---------------------------------
# As Add/Remove Programs runs it. An NSIS uninstaller copies itself to the
# temporary folder, starts the copy and returns at once, so wait for the copy's
# work to show.
uninstaller="$install_dir_win\\uninstall.exe"
say "uninstalling silently while the board runs"
timeout 60 wine "$uninstaller" /S </dev/null >"$scratch/uninstall.log" 2>&1 || fail "the uninstaller failed ($?):
$(cat "$scratch/uninstall.log")"
for _ in $(seq 300); do
    [ ! -e "$install_dir" ] && [ ! -e "$shortcut" ] && ! reg_key_present 64 && break
    sleep 0.2
done

board_was_closed "the uninstaller"
[ ! -e "$install_dir" ] || fail "$install_dir_win is left behind: $(ls -A "$install_dir" | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut is left behind"
! reg_key_present 64 || fail "the uninstall entry is left behind"
! reg_key_present 32 || fail "an uninstall entry is left in the 32-bit registry"
say "uninstalled: no folder, no shortcut, no uninstall entry left"
