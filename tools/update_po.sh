#!/bin/sh
# Extracts the program's words into po/morvane.pot with xgettext, from the
# files po/POTFILES lists, and merges the new words into each po/LL.po with
# msgmerge, for translators to fill in. Run it after changing a word.
#
# usage: tools/update_po.sh [OUTPUT.pot]   (default: po/morvane.pot, and the
#                                           .po files merged; with OUTPUT the
#                                           .pot alone, as the test compares)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cd "$source_dir"
pot=${1:-po/morvane.pot}
files=$(grep -v '^#' po/POTFILES)
code=$(echo "$files" | grep -E '\.(cpp|h)$')
desktop=$(echo "$files" | grep -E '\.desktop\.in$')
metainfo=$(echo "$files" | grep -E '\.metainfo\.xml\.in$')
resources=$(echo "$files" | grep -E '\.rc\.in$')
common="--package-name=morvane --package-version=3.0.0 --msgid-bugs-address=developers@morvane.invalid --from-code=UTF-8 --sort-by-file --add-location=file --omit-header"
# shellcheck disable=SC2086
xgettext $common --language=C++ --keyword= --keyword=tr --keyword=tr_in:1c,2 \
    --add-comments=TRANSLATORS: -o "$pot.code" $code
# shellcheck disable=SC2086
xgettext $common --language=C --keyword= --keyword=N_ --add-comments=TRANSLATORS: -o "$pot.resources" $resources
# shellcheck disable=SC2086
xgettext $common --language=Desktop -o "$pot.desktop" $desktop
# AppStream's own rules for its files (the appstream package, which
# tools/install-deps.sh test installs): they know translate="no".
its=/usr/share/gettext/its/metainfo.its
[ -f "$its" ] || { echo "update_po.sh: $its is missing (install appstream)" >&2; exit 1; }
# shellcheck disable=SC2086
xgettext $common --its="$its" -o "$pot.metainfo" $metainfo
{
    printf '# The words of Morvane 3.0, for translators: tools/update_po.sh writes it.\n'
    printf 'msgid ""\nmsgstr ""\n"Project-Id-Version: morvane 3.0.0\\n"\n"Report-Msgid-Bugs-To: developers@morvane.invalid\\n"\n'
    printf '"MIME-Version: 1.0\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Content-Transfer-Encoding: 8bit\\n"\n\n'
    msgcat --sort-by-file "$pot.code" "$pot.resources" "$pot.desktop" "$pot.metainfo"
} >"$pot"
rm -f "$pot.code" "$pot.resources" "$pot.desktop" "$pot.metainfo"
[ $# -eq 0 ] || exit 0
for language in $(grep -v '^#' po/LINGUAS); do
    msgmerge --quiet --update --backup=none --no-fuzzy-matching "po/$language.po" "$pot"
done
