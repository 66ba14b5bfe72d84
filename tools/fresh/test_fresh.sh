#!/bin/sh
# Follows the README on a fresh Debian, as a newcomer would: a new minimal
# root (debootstrap minbase) of the release asked for, a clean clone of this
# checkout's HEAD, the README's first step in its root form, `make run` (the
# build, and its clear failure without a display), then `make test`. Prints
# what each step cost. Every mount and the root itself are removed at the
# end, whatever happens.
#
# usage: test_fresh.sh [RELEASE]    RELEASE: bookworm (Debian 12, the default)
#                                   or trixie (Debian 13)
#
# Needs root (debootstrap, chroot, mount) and debootstrap. The package mirror
# is the one this machine's own apt sources name. MORVANE_FRESH_DIR is where
# the root is made (default /var/tmp; it takes about 6 GB). With
# MORVANE_FRESH_KEEP=1 the root is unmounted but kept, to look into or to
# try a later change in (chroot after mounting /proc, /sys, /dev and /tmp).
set -eu

release=${1:-bookworm}
case "$release" in
bookworm | trixie) ;;
*)
    echo "usage: $0 [bookworm|trixie]" >&2
    exit 2
    ;;
esac

fail() {
    echo "test_fresh: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and mount do): run it as root or with sudo"
command -v debootstrap >/dev/null 2>&1 || fail "debootstrap is not installed (apt-get install debootstrap)"
here=$(cd "$(dirname "$0")/../.." && pwd)
commit=$(git -C "$here" rev-parse --short HEAD) || fail "$here is not a git checkout"

# The Debian archive and its security archive, as this machine's apt sources
# name them: the URI of a suite without a suffix, and that of a -security
# suite. Both the one-line and the deb822 formats are read.
sources=$(
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ } print $i, $(i + 1) }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk '
            function flush() { if (types ~ /(^| )deb( |$)/) { n = split(uris, u, " "); m = split(suites, s, " ");
                for (a = 1; a <= n; a++) for (b = 1; b <= m; b++) print u[a], s[b] } types = uris = suites = "" }
            /^[ \t]*$/ { flush(); next }
            /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
            /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
            /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
            END { flush() }' "$file"
    done
)
archive=$(echo "$sources" | awk '$2 ~ /^[a-z]+$/ && $1 ~ /\/debian\/?$/ { print $1; exit }')
security=$(echo "$sources" | awk '$2 ~ /^[a-z]+-security$/ { print $1; exit }')
[ -n "$archive" ] || fail "this machine's apt sources name no Debian archive (a .../debian URI with a release suite)"

workdir=$(mktemp -d "${MORVANE_FRESH_DIR:-/var/tmp}/morvane-fresh.XXXXXX") || fail "cannot make a folder for the root"
root="$workdir/root"
log="$workdir/steps.log"

# Processes still running inside the root, then the mounts, then the files.
# The files go only once nothing is mounted below the root any more, and
# never across into another file system.
mounted_below_root() {
    awk -v root="$root" '$2 == root || index($2, root "/") == 1 { found = 1 } END { exit !found }' /proc/self/mounts
}
# Each step runs in the background, in a process group of its own, and is
# waited for: the shell runs a trap only once its foreground command has
# ended, while `wait` gives way to it at once, so an interrupted run cleans
# up without waiting for the step. `step` is the group of the one running.
step=""
run_step() { # COMMAND...
    setsid "$@" &
    step=$!
    wait "$step" || {
        set -- $?
        step=""
        return "$1"
    }
    step=""
}
# The step running goes first with its whole group (say debootstrap and its
# downloads), then every process in the root, so nothing writes into the
# root as it goes; then make test's copy to the screen and its log ends.
teeing=""
cleanup() {
    status=$?
    trap - EXIT INT TERM HUP
    if [ -n "$step" ]; then
        kill -s KILL -- "-$step" 2>/dev/null || true
        wait "$step" 2>/dev/null || true
    fi
    for proc in /proc/[0-9]*; do
        [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && kill -9 "${proc#/proc/}" 2>/dev/null
    done
    [ -z "$teeing" ] || wait "$teeing" 2>/dev/null || true
    for target in $(awk -v root="$root" '$2 == root || index($2, root "/") == 1 { print $2 }' /proc/self/mounts | sort -r); do
        umount "$target" 2>/dev/null || umount -l "$target" 2>/dev/null || true
    done
    if mounted_below_root; then
        echo "test_fresh: some mounts under $root would not go; left $workdir in place" >&2
        status=1
    elif [ "${MORVANE_FRESH_KEEP:-0}" = 1 ]; then
        echo "test_fresh: kept the root, unmounted, in $root"
    else
        rm -rf --one-file-system "$workdir"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

now() { date +%s; }
packages() { chroot "$root" dpkg-query -W -f='${Status}\n' | grep -c "install ok installed"; }
# What apt downloaded for a step: the archives it left in its cache.
downloaded_mb() {
    du -cm "$root"/var/cache/apt/archives/*.deb 2>/dev/null | awk 'END { print ($1 == "" ? 0 : $1) }'
}
report=""
record() { # STEP SECONDS PACKAGES_BEFORE
    after=$(packages)
    line=$(printf '%-12s %6s s %5s packages %6s MB' "$1" "$2" "$((after - $3))" "$(downloaded_mb)")
    report="$report
$line"
    echo "test_fresh: $line"
    chroot "$root" apt-get clean
}

echo "test_fresh: Debian $release from $archive${security:+ and $security}, commit $commit, in $root"
start=$(now)
run_step debootstrap --variant=minbase "$release" "$root" "$archive" >"$log" 2>&1 || {
    tail -n 30 "$log" >&2
    fail "debootstrap of $release failed (log above)"
}
debootstrap_s=$(($(now) - start))
echo "test_fresh: debootstrap took $debootstrap_s s"

{
    echo "deb $archive $release main"
    echo "deb $archive $release-updates main"
    [ -z "$security" ] || echo "deb $security $release-security main"
} >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The certificate authorities this machine's administrator added (where its
# network passes HTTPS through a proxy of its own, say) are the network's,
# not the project's: the root trusts them as this machine does, as soon as
# Debian's ca-certificates is installed there.
if [ -d /usr/local/share/ca-certificates ]; then
    mkdir -p "$root/usr/local/share/ca-certificates"
    find /usr/local/share/ca-certificates -maxdepth 1 -type f -name '*.crt' \
        -exec cp {} "$root/usr/local/share/ca-certificates/" \;
fi
# As in any chroot: packages do not start their services here.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
mount -t tmpfs tmpfs "$root/tmp"

git -C "$here" bundle create "$root/root/morvane.bundle" HEAD 2>/dev/null || fail "cannot bundle HEAD"

# A login shell's environment, not this one's: PATH, HOME and the locale of a
# fresh root account. CI=true is passed on, as CI sets it.
# NODE_EXTRA_CA_CERTS, where this machine sets it, goes along too: like the
# certificates above, it belongs to the machine's network.
in_root() { # TIMEOUT COMMAND
    run_step timeout --kill-after=30 "$1" chroot "$root" /usr/bin/env -i HOME=/root \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 TERM=dumb ${CI:+CI=$CI} ${NODE_EXTRA_CA_CERTS:+NODE_EXTRA_CA_CERTS=$NODE_EXTRA_CA_CERTS} \
        /bin/sh -c "$2" </dev/null
}

# A Debian installed from its installer has ca-certificates; minbase has not.
in_root 600 "apt-get update -qq && apt-get install -y -qq ca-certificates" >>"$log" 2>&1 || {
    tail -n 30 "$log" >&2
    fail "apt-get update or ca-certificates in the fresh root failed"
}
chroot "$root" apt-get clean
report="$(printf '%-12s %6s s %5s packages' debootstrap "$debootstrap_s" "$(packages)")"

before=$(packages)
start=$(now)
in_root 900 "apt-get install -y git make && git clone /root/morvane.bundle /root/morvane" >>"$log" 2>&1 || {
    tail -n 30 "$log" >&2
    fail "the README's first step failed"
}
record "first step" $(($(now) - start)) "$before"

before=$(packages)
start=$(now)
status=0
in_root 1800 "cd /root/morvane && unset DISPLAY WAYLAND_DISPLAY && make run" >"$workdir/run.log" 2>&1 || status=$?
cat "$workdir/run.log" >>"$log"
record "make run" $(($(now) - start)) "$before"
[ -x "$root/root/morvane/build/release/morvane" ] || {
    tail -n 30 "$workdir/run.log" >&2
    fail "make run did not build the program"
}
[ "$status" -ne 0 ] || fail "make run without a display ended with status 0"
grep -q "Cannot open the display" "$workdir/run.log" || {
    tail -n 10 "$workdir/run.log" >&2
    fail "make run without a display did not say why the window cannot open"
}
echo "test_fresh: without a display, make run said: $(grep "Cannot open the display" "$workdir/run.log" | head -n 1)"

before=$(packages)
start=$(now)
status=0
{
    in_root 5400 "cd /root/morvane && make test" 2>&1 || echo "$?" >"$workdir/test.status"
} | tee "$workdir/test.log" &
teeing=$!
wait "$teeing"
teeing=""
[ ! -e "$workdir/test.status" ] || status=$(cat "$workdir/test.status")
record "make test" $(($(now) - start)) "$before"
disk_gb=$(du -sxm "$root" | awk '{ printf "%.1f", $1 / 1024 }')

echo
echo "test_fresh: Debian $release ($(cat "$root/etc/debian_version")), commit $commit"
echo "$report"
echo "disk used by the root after make test: $disk_gb GB"
[ "$status" -eq 0 ] || fail "make test failed in the fresh Debian $release root"
echo "test_fresh: passed"
