# Shell functions shared by the wine scripts: the environment every wine
# command runs in, and a prefix that is made once and then reused.
#
# Why the care with standard output: the first wine program of a server also
# starts wine's own background services, which inherit its output. A test
# runner that reads the program's output to its end would then wait for
# services that live as long as the server. So the services are always
# started by a command whose output goes nowhere.

# morvane_wine_environment PREFIX: exports what every wine command needs.
morvane_wine_environment() {
    export WINEPREFIX="$1"
    export WINEARCH=win64
    # No debug chatter, and no offer to install .NET or the HTML engine.
    # winemenubuilder off: it would copy the prefix's Start-menu shortcuts
    # into the user's own desktop menu, outside the prefix.
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# morvane_wine_end_server PREFIX: ends the wineserver of PREFIX only, and with
# it every wine process still running in that prefix; waits (bounded) until
# it is gone. Never fails: it is called on the way out.
#
# Debian's wine keeps each prefix's server socket in a folder of its own,
# /tmp/wine-XXXXXX/server-DEV-INODE, named in the prefix's file `wineserver`,
# and leaves the folders behind, with the server's lock file, when the server
# ends: they go here too. A folder that still holds more than the lock file
# (the socket of a server that did not end) is left alone.
morvane_wine_end_server() {
    WINEPREFIX="$1" timeout 30 wineserver -k 2>/dev/null || true
    WINEPREFIX="$1" timeout 30 wineserver -w 2>/dev/null || true
    _server_folder=$(head -n 1 "$1/wineserver" 2>/dev/null) || _server_folder=""
    case "$_server_folder" in
    */*) ;; # not a name that this wine writes
    wine-?*)
        for _base in "${TMPDIR:-/tmp}" /tmp; do
            for _folder in "$_base/$_server_folder"/server-*; do
                [ -d "$_folder" ] || continue
                case "$(ls -A "$_folder")" in
                "" | lock) rm -f "$_folder/lock" && rmdir "$_folder" 2>/dev/null || true ;;
                *) ;;
                esac
            done
            rmdir "$_base/$_server_folder" 2>/dev/null || true
        done
        ;;
    *) ;;
    esac
}

# morvane_wine_prefix_ready PREFIX: makes the prefix if it is not there yet,
# and leaves its server and services running (for a few seconds when the
# server is not persistent). Several tests may ask at once: one makes the
# prefix, the others wait, bounded.
morvane_wine_prefix_ready() {
    case "$1" in
    /*) ;;
    *) echo "wine: the prefix must be an absolute path: $1" >&2; return 2 ;;
    esac
    mkdir -p "$1" || return 1
    (
        if ! flock -w 180 9; then
            echo "wine: gave up waiting for another process to make $1" >&2
            exit 1
        fi
        if [ ! -f "$1/.morvane-ready" ]; then
            timeout 180 wine wineboot --init </dev/null >/dev/null 2>&1 || { echo "wine: cannot make the prefix $1" >&2; exit 1; }
            touch "$1/.morvane-ready"
        else
            timeout 60 wine cmd /c exit </dev/null >/dev/null 2>&1 || { echo "wine: cannot start wine in $1" >&2; exit 1; }
        fi
    ) 9>"$1.lock"
}
