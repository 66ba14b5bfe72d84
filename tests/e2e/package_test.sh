#!/bin/sh
# Builds the Debian package from a build tree into a scratch folder, checks
# what it holds and what it depends on, has lintian check it against Debian's
# conventions, and appstreamcli and desktop-file-validate its software-centre
# metadata and menu entry against freedesktop's (no error, no warning from
# any), then opens the packaged program's window on a display of its own.
# usage: package_test.sh BUILD_DIR E2E_TESTS_BINARY
set -eu

build_dir=$1
e2e_tests=$2
here=$(cd "$(dirname "$0")" && pwd)
licence=$here/../../LICENSE

workdir=$(mktemp -d "${TMPDIR:-/tmp}/morvane-package.XXXXXX")
trap 'rm -rf "$workdir"' EXIT

fail() {
    echo "package_test: $*" >&2
    exit 1
}

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$workdir/out" >"$workdir/cpack.log" 2>&1 \
    || { cat "$workdir/cpack.log" >&2; fail "cpack failed"; }
set -- "$workdir"/out/*.deb
[ "$#" -eq 1 ] && [ -f "$1" ] || fail "expected one .deb, found: $*"
deb=$1
echo "package_test: built $(basename "$deb")"

contents=$(dpkg-deb -c "$deb")
for path in ./usr/games/morvane ./usr/share/applications/morvane.desktop \
    ./usr/share/icons/hicolor/32x32/apps/morvane.png ./usr/share/man/man6/morvane.6.gz \
    ./usr/share/doc/morvane/copyright ./usr/share/doc/morvane/changelog.gz \
    ./usr/share/metainfo/invalid.morvane.Morvane.metainfo.xml \
    ./usr/share/locale/fr/LC_MESSAGES/morvane.mo ./usr/share/locale/pt_BR/LC_MESSAGES/morvane.mo \
    ./usr/share/locale/ru/LC_MESSAGES/morvane.mo; do
    echo "$contents" | grep -q " $path\$" || fail "$path is not in the package:
$contents"
done

[ "$(dpkg-deb -f "$deb" Package)" = morvane ] || fail "the package is not named morvane"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong architecture"
depends=$(dpkg-deb -f "$deb" Depends)
echo "package_test: Depends: $depends"
for library in libc6 libx11-6 libxcursor1 'libatk-bridge2\.0-0(t64)?'; do
    echo "$depends" | grep -Eq "(^|, )$library( |,|\$)" || fail "Depends lacks $library: $depends"
done
# Only what the program links (Xlib with its cursor library, and libc) and
# the accessibility bridge it opens where assistive technology is on.
extra=$(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' \
    | grep -Evx 'libc6|libx11-6|libxcursor1|libatk-bridge2\.0-0(t64)?' || true)
[ -z "$extra" ] || fail "Depends names packages the program does not link or open: $extra"

dpkg-deb -x "$deb" "$workdir/root"
root=$workdir/root
[ -x "$root/usr/games/morvane" ] || fail "usr/games/morvane is not executable"
[ "$(head -c 8 "$root/usr/share/icons/hicolor/32x32/apps/morvane.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
    || fail "the icon is not a PNG"
desktop=$root/usr/share/applications/morvane.desktop
for line in "[Desktop Entry]" "Type=Application" "Name=Morvane 3.0" "Exec=morvane" "Icon=morvane"; do
    grep -qxF "$line" "$desktop" || fail "the menu entry lacks '$line'"
done
# The menu entry and the AppStream metadata in the languages of po/.
for line in "Comment[fr]=Conseille une chance simple après chaque tour de roulette à un zéro" \
    "GenericName[ru]=Советчик ставок в рулетке" "Keywords[de]=Roulette;Einsatz;Berater;"; do
    grep -qxF "$line" "$desktop" || fail "the menu entry lacks '$line'"
done
# msgfmt names the language as the catalogue does ("pt_BR", gettext 0.21
# on Debian 12) or as BCP 47 does ("pt-BR", gettext 0.23 on Debian 13).
grep -qE '<summary xml:lang="pt[-_]BR">Sugere uma aposta simples' \
    "$root/usr/share/metainfo/invalid.morvane.Morvane.metainfo.xml" || fail "the AppStream summary is not translated"
# The installed program finds its catalogues from /usr/games, as
# ../share/locale: its words, here without a display, in French.
said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=fr_FR.UTF-8 \
    "$root/usr/games/morvane" 2>&1 >/dev/null) && fail "the program without a display ended with status 0"
# French's space before a colon is a no-break space.
expected=$(printf "morvane: Impossible d'ouvrir l'écran\302\240: DISPLAY n'est pas définie, il n'y a donc pas d'écran X où montrer la fenêtre.")
[ "$said" = "$expected" ] \
    || fail "the program without a display, in French, said: $said"
echo "package_test: the installed program speaks French from its installed catalogue"
# The copyright file carries the licence's text, in Debian's machine-readable
# format: one space before each line, " ." for an empty one.
copyright=$root/usr/share/doc/morvane/copyright
head -n 1 "$copyright" | grep -qxF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    || fail "the copyright file is not in the machine-readable format"
sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$workdir/licence"
cmp -s "$workdir/licence" "$licence" || fail "the copyright file does not carry LICENSE's text:
$(diff "$licence" "$workdir/licence")"
gzip -dc "$root/usr/share/man/man6/morvane.6.gz" | grep -q '^\.TH MORVANE 6 ' || fail "the manual page is not a section-6 page"

# Debian's own checker: no error and no warning (its notes as root aside).
command -v lintian >/dev/null 2>&1 || fail "lintian is missing (tools/install-deps.sh test installs it)"
# lintian leaves files of its own (mldbm-elf-*) in its temporary folder:
# one inside the work folder goes with it.
mkdir "$workdir/lintian-tmp"
TMPDIR="$workdir/lintian-tmp" lintian --fail-on error,warning "$deb" >"$workdir/lintian.log" 2>"$workdir/lintian.err" \
    || fail "lintian rejects the package:
$(cat "$workdir/lintian.log" "$workdir/lintian.err")"
if grep -E '^[EW]: ' "$workdir/lintian.log" >&2; then
    fail "lintian reports errors or warnings"
fi
echo "package_test: lintian reports no error and no warning"

# freedesktop's checkers: the menu entry, and the AppStream metadata that
# software centres list the program by (offline: no screenshot is fetched).
command -v desktop-file-validate >/dev/null 2>&1 || fail "desktop-file-validate is missing (tools/install-deps.sh test installs it)"
desktop-file-validate "$desktop" >"$workdir/desktop.log" 2>&1 || fail "the menu entry does not validate:
$(cat "$workdir/desktop.log")"
[ ! -s "$workdir/desktop.log" ] || fail "desktop-file-validate has remarks on the menu entry:
$(cat "$workdir/desktop.log")"
echo "package_test: desktop-file-validate accepts the menu entry"

command -v appstreamcli >/dev/null 2>&1 || fail "appstreamcli is missing (tools/install-deps.sh test installs it)"
metainfo=$root/usr/share/metainfo/invalid.morvane.Morvane.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$workdir/appstream.log" 2>&1 || fail "the AppStream metadata does not validate:
$(cat "$workdir/appstream.log")"
if grep -E '^[EW]: ' "$workdir/appstream.log" >&2; then
    fail "appstreamcli reports errors or warnings on the AppStream metadata"
fi
grep -qF "<launchable type=\"desktop-id\">morvane.desktop</launchable>" "$metainfo" \
    || fail "the AppStream metadata does not name the menu entry morvane.desktop"
version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version\" date=\"[0-9-]*\"/>" "$metainfo" \
    || fail "the AppStream metadata does not list release $version"
echo "package_test: appstreamcli accepts the AppStream metadata"

# The packaged program, stripped and with its own run-time dependencies, opens its window.
MORVANE_EXE="$root/usr/games/morvane" "$here/with_display.sh" "$e2e_tests" \
    --gtest_filter='RealWindow.HasItsTitleClientSizeAndFramePlace:StartupFailure.*'
