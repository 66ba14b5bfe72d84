#!/bin/sh
# Builds the release twice from two clean copies of this tree's last commit
# and checks that every download comes out the same bit for bit. The two
# builds differ in what a download must not depend on:
#
#   build   source folder                              umask  locale   time zone  clock
#   first   SCRATCH/a/morvane                          022    C        UTC        now
#   second  SCRATCH/second-build/of/the/same/commit    077    C.UTF-8  UTC+14     400 days ahead (libfaketime)
#
# Each copy is a git clone of the commit, with no build folder, built by
# `make release` (tools/release/make_release.sh). The two SHA256SUMS must
# agree file by file; on a difference diffoscope shows where it lies, its
# full report goes to build/reproducibility/ (emptied at the start of each
# run), and the check fails.
#
# usage: check_reproducible.sh        (make check-reproducible)
# Only the commit is checked: changes not committed are not in it.
set -eu

fail() {
    echo "check_reproducible: $*" >&2
    exit 1
}
say() {
    echo "check_reproducible: $*"
}

[ "$#" -eq 0 ] || fail "usage: check_reproducible.sh (no arguments)"
cd "$(dirname "$0")/../.."
root=$PWD
for tool in git make diffoscope sha256sum timeout; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (tools/install-deps.sh test installs it)"
done
faketime_library=""
for candidate in /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 /usr/lib/*/faketime/libfaketime.so.1 \
    /usr/lib/faketime/libfaketime.so.1; do
    if [ -f "$candidate" ]; then
        faketime_library=$candidate
        break
    fi
done
[ -n "$faketime_library" ] || fail "libfaketime is missing (tools/install-deps.sh test installs it)"
# The faked clock must take, or the second build would run at the same time.
now=$(date +%s)
faked=$(LD_PRELOAD="$faketime_library" FAKETIME=+400d date +%s)
[ "$faked" -gt $((now + 300 * 86400)) ] || fail "libfaketime does not move the clock ($faked against $now)"

commit=$(git rev-parse --verify HEAD) || fail "$root is not a git checkout"
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    say "note: changes not committed are not checked; this checks commit $commit"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/morvane-reproducible.XXXXXX")
[ -d "$scratch" ] || fail "cannot make a scratch folder"
build_pid=""
cleanup() {
    status=$?
    trap - EXIT INT TERM HUP
    if [ -n "$build_pid" ]; then
        kill -TERM "$build_pid" 2>/dev/null || true
        wait "$build_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# A build may take long on a loaded machine, but not for ever.
build_seconds=${MORVANE_RELEASE_BUILD_SECONDS:-3600}

# build NAME SOURCE_FOLDER UMASK ENVIRONMENT...: clones the commit into
# SOURCE_FOLDER and runs make release there in the given environment, into
# $scratch/NAME-release.
build() {
    name=$1
    source=$2
    mask=$3
    shift 3
    mkdir -p "$(dirname "$source")"
    git clone --quiet --no-hardlinks --no-checkout "$root" "$source" || fail "cannot clone $root"
    git -C "$source" checkout --quiet --detach "$commit" || fail "cannot check out $commit in $source"
    say "$name build in $source (umask $mask, $*)"
    started=$(date +%s)
    (
        cd "$source"
        umask "$mask"
        unset SOURCE_DATE_EPOCH SIGN_PKCS12 SIGN_PASSWORD_FILE SIGN_TIMESTAMP_URL
        exec env "$@" timeout "$build_seconds" make release RELEASE_DIR="$scratch/$name-release"
    ) >"$scratch/$name.log" 2>&1 &
    build_pid=$!
    if wait "$build_pid"; then
        build_pid=""
    else
        status=$?
        build_pid=""
        tail -n 40 "$scratch/$name.log" >&2
        [ "$status" -ne 124 ] || fail "the $name build took more than $build_seconds s"
        fail "the $name build failed (status $status); the end of its log is above"
    fi
    say "$name build took $(($(date +%s) - started)) s"
}

# The reports of an earlier run would only mislead.
reports=$root/build/reproducibility
rm -rf "$reports"

total_started=$(date +%s)
build first "$scratch/a/morvane" 022 LC_ALL=C LANG=C TZ=UTC
# libfaketime moves every clock the build's programs read but the monotonic
# one, which timeouts and the build tools' own timings rely on. The times
# of files stay as the file system has them (NO_FAKE_STAT): a build on a
# later day sees its files written that day, not shifted ones.
build second "$scratch/second-build/of/the/same/commit" 077 LC_ALL=C.UTF-8 LANG=C.UTF-8 'TZ=<+14>-14' \
    LD_PRELOAD="$faketime_library" FAKETIME=+400d FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1

first=$scratch/first-release
second=$scratch/second-release
[ -f "$first/SHA256SUMS" ] && [ -f "$second/SHA256SUMS" ] || fail "a build left no SHA256SUMS"

differ=""
names=$( (cd "$first" && ls -A; cd "$second" && ls -A) | LC_ALL=C sort -u)
for name in $names; do
    if [ ! -f "$first/$name" ] || [ ! -f "$second/$name" ]; then
        echo "check_reproducible: $name is in one release only" >&2
        differ="$differ $name"
        continue
    fi
    a=$(sha256sum <"$first/$name" | cut -d' ' -f1)
    b=$(sha256sum <"$second/$name" | cut -d' ' -f1)
    if [ "$a" = "$b" ]; then
        say "same   $a  $name"
        continue
    fi
    say "DIFFER $name: $a against $b"
    differ="$differ $name"
    mkdir -p "$reports"
    timeout 900 diffoscope --text "$reports/$name.diffoscope.txt" "$first/$name" "$second/$name" >/dev/null 2>&1 || true
    if [ -s "$reports/$name.diffoscope.txt" ]; then
        echo "check_reproducible: where $name differs (the first 80 lines of $reports/$name.diffoscope.txt):" >&2
        head -n 80 "$reports/$name.diffoscope.txt" >&2
    else
        echo "check_reproducible: diffoscope gave no report on $name" >&2
    fi
done

say "both builds and the comparison took $(($(date +%s) - total_started)) s"
[ -z "$differ" ] || fail "not reproducible:$differ"
say "every download of $commit is the same bit for bit in both builds"
