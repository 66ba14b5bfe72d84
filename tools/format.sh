#!/bin/sh
# The project's C++ in its one style (.clang-format), with Debian's
# clang-format.
#   format.sh check   lists every C++ file that differs from the style and
#                     fails if there is one (make check-format, in make test)
#   format.sh fix     rewrites those files in the style (make format)
# The files are those git tracks (*.cpp, *.h); outside a git checkout,
# those under the tree's own folders, build/ left out.
set -eu

fail() {
    echo "format: $*" >&2
    exit 1
}

case "${1:-}" in
check | fix) mode=$1 ;;
*) fail "usage: format.sh check|fix" ;;
esac
cd "$(dirname "$0")/.."
[ -f .clang-format ] || fail "no .clang-format in $PWD"
command -v clang-format >/dev/null 2>&1 || fail "clang-format is missing (tools/install-deps.sh test installs it)"

# The style was checked to give one verdict with Debian 12's clang-format 14
# and Debian 13's 19; another version may judge some lines differently.
version=$(clang-format --version | sed -n 's/.*clang-format version \([0-9][0-9]*\)\..*/\1/p')
case "$version" in
14 | 19) ;;
*) echo "format: note: clang-format ${version:-of unknown version} was not checked against this style (14 and 19 were)" >&2 ;;
esac

if git rev-parse --is-inside-work-tree >/dev/null 2>&1 && [ "$(git rev-parse --show-toplevel)" = "$(pwd -P)" ]; then
    files=$(git ls-files -- '*.cpp' '*.h')
else
    files=$(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's,^\./,,' | LC_ALL=C sort)
fi
[ -n "$files" ] || fail "no C++ files found"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/morvane-format.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
unformatted=""
count=0
for file in $files; do
    clang-format --style=file -- "$file" >"$scratch/formatted" 2>"$scratch/error" \
        || fail "clang-format cannot read $file: $(cat "$scratch/error")"
    if ! cmp -s -- "$scratch/formatted" "$file"; then
        unformatted="$unformatted $file"
        count=$((count + 1))
        if [ "$mode" = fix ]; then
            cat "$scratch/formatted" >"$file"
        fi
    fi
done

if [ "$mode" = fix ]; then
    echo "format: $count file(s) rewritten in the project's style${unformatted:+:}"
    for file in $unformatted; do echo "  $file"; done
    exit 0
fi
if [ "$count" -gt 0 ]; then
    echo "format: $count C++ file(s) are not in the project's style (.clang-format):" >&2
    for file in $unformatted; do echo "  $file" >&2; done
    echo "format: make format rewrites them" >&2
    exit 1
fi
echo "format: every C++ file is in the project's style"
