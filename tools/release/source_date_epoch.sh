#!/bin/sh
# Prints the one time stamp that every download built from a source tree
# carries, in seconds since 1970 (UTC): the time of the last commit in a git
# checkout; in a tree that is not one (an unpacked source archive), the date
# of the newest entry of packaging/changelog, which a release updates.
# So two builds of one commit agree, whenever and wherever they run.
#
# usage: source_date_epoch.sh [SOURCE_DIR]   (default: this script's tree)
set -eu

fail() {
    echo "source_date_epoch.sh: $*" >&2
    exit 1
}

source_dir=${1:-$(dirname "$0")/../..}
source_dir=$(cd "$source_dir" 2>/dev/null && pwd -P) || fail "no folder ${1:-}"

# Only a checkout whose top is this very folder: an unpacked archive inside
# some other repository must not take that repository's last commit.
top=$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null || true)
if [ -n "$top" ] && [ "$(cd "$top" && pwd -P)" = "$source_dir" ]; then
    epoch=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || true)
else
    changelog=$source_dir/packaging/changelog
    [ -r "$changelog" ] || fail "$source_dir is neither a git checkout nor holds packaging/changelog"
    # The first trailer line: " -- Name <address>  Thu, 01 Jan 2026 12:00:00 +0000".
    stamp=$(sed -n 's/^ -- .*>  \(.*\)$/\1/p' "$changelog" | head -n 1)
    [ -n "$stamp" ] || fail "no dated entry in $changelog"
    epoch=$(LC_ALL=C date -u -d "$stamp" +%s 2>/dev/null || true)
fi

case "$epoch" in
"" | *[!0-9]*) fail "cannot tell the source's date in $source_dir" ;;
esac
echo "$epoch"
