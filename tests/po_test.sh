#!/bin/sh
# The catalogues as translators and the build take them: every language of
# po/LINGUAS has its .po, each passes msgfmt --check (a translation whose
# placeholders differ from its English fails), and po/morvane.pot holds
# exactly the words the code, the menu entry and the AppStream file give
# today (tools/update_po.sh writes it).
#
# usage: po_test.sh SOURCE_DIR
set -eu
source_dir=$1
workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
fail() { echo "po_test: $*" >&2; exit 1; }

for tool in msgfmt msgcmp xgettext msgcat; do
    command -v $tool >/dev/null 2>&1 || fail "$tool is missing (tools/install-deps.sh installs gettext)"
done
for language in $(grep -v '^#' "$source_dir/po/LINGUAS"); do
    po=$source_dir/po/$language.po
    [ -f "$po" ] || fail "po/LINGUAS names $language, and po/$language.po is missing"
    msgfmt --check --output-file=/dev/null "$po" 2>"$workdir/msgfmt.log" || fail "msgfmt --check rejects po/$language.po:
$(cat "$workdir/msgfmt.log")"
    grep -q '^"Content-Type: text/plain; charset=UTF-8\\n"' "$po" || fail "po/$language.po is not in UTF-8"
done
echo "po_test: every catalogue of po/LINGUAS passes msgfmt --check"

"$source_dir/tools/update_po.sh" "$workdir/now.pot"
msgcmp --use-untranslated "$source_dir/po/morvane.pot" "$workdir/now.pot" 2>"$workdir/cmp.log" \
    && msgcmp --use-untranslated "$workdir/now.pot" "$source_dir/po/morvane.pot" 2>>"$workdir/cmp.log" \
    || fail "po/morvane.pot is not the words of the code today: run tools/update_po.sh.
$(cat "$workdir/cmp.log")"
echo "po_test: po/morvane.pot holds the words of the code"
