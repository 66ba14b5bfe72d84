# The opening that the Windows build's test and wine scripts share, for them
# to source after setting `morvane_script` to their own name: messages under
# that name, the usage check, the tools that must be there, the display and
# wine server of the test's own, and a scratch folder that goes when the
# script ends, after what the script started.

# fail MESSAGE: says what went wrong, under the script's name, and ends the
# script with status 1.
fail() {
    echo "$morvane_script: $*" >&2
    exit 1
}

# say MESSAGE: progress, under the script's name.
say() {
    echo "$morvane_script: $*"
}

# morvane_check_usage "USAGE" TEST...: ends the script with status 2 and the
# usage line unless TEST (for instance [ "$#" -eq 3 ]) holds.
morvane_check_usage() {
    _usage=$1
    shift
    if ! "$@"; then
        echo "usage: $_usage" >&2
        exit 2
    fi
}

# morvane_need_files FILE...: fails naming the first file that is not there
# (an input the build should have made).
morvane_need_files() {
    for _file in "$@"; do
        [ -f "$_file" ] || fail "no file $_file (is it built?)"
    done
}

# morvane_need TOOL...: fails naming the first tool that is not there.
morvane_need() {
    for _tool in "$@"; do
        command -v "$_tool" >/dev/null 2>&1 || fail "$_tool is missing (tools/install-deps.sh test installs it)"
    done
}

# morvane_need_wine_server: fails unless the script runs on a display of its
# own (tests/e2e/with_display.sh) with a wine prefix and server of its own
# started on it (tests/e2e_windows/with_wine_server.sh).
morvane_need_wine_server() {
    [ -n "${DISPLAY:-}" ] || fail "no display: run this through tests/e2e/with_display.sh"
    [ -n "${MORVANE_WINE_WARM:-}" ] && [ -n "${WINEPREFIX:-}" ] \
        || fail "no wine server of its own: run this through tests/e2e_windows/with_wine_server.sh"
}

# morvane_cleanup: what the script started, ended on the way out. A script
# that starts anything defines its own after sourcing this file; it must not
# fail.
morvane_cleanup() {
    :
}

# morvane_begin_scratch: makes the script's scratch folder, morvane_scratch,
# and sets the traps that run morvane_cleanup and then remove the folder
# when the script ends, fails or is interrupted, keeping its status.
morvane_begin_scratch() {
    morvane_scratch=$(mktemp -d "${TMPDIR:-/tmp}/morvane-$morvane_script.XXXXXX") \
        || fail "cannot make a scratch folder"
    [ -d "$morvane_scratch" ] || fail "no scratch folder"
    trap morvane_finish EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP
}

morvane_finish() {
    _status=$?
    trap - EXIT INT TERM HUP
    morvane_cleanup || true
    rm -rf "$morvane_scratch"
    exit "$_status"
}
