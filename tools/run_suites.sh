#!/bin/sh
# Runs each test suite named (a make target) to its end, even after an
# earlier one has failed, then reports every suite's result and time. Fails
# when any suite failed, so that one failure hides neither the others' runs
# nor itself.
#
# usage: run_suites.sh TARGET...    (make passes itself in MAKE)
set -u

if [ "$#" -eq 0 ]; then
    echo "usage: $0 TARGET..." >&2
    exit 2
fi

make_command=${MAKE:-make}
summary=""
failed=""
for suite in "$@"; do
    echo "run_suites: $suite"
    start=$(date +%s)
    if $make_command --no-print-directory "$suite"; then
        result=passed
    else
        result=FAILED
        failed="$failed $suite"
    fi
    summary="$summary$(printf '  %-14s %-6s %5s s' "$suite" "$result" "$(($(date +%s) - start))")
"
done

echo
echo "run_suites: results"
printf '%s' "$summary"
if [ -n "$failed" ]; then
    echo "run_suites: failed:$failed"
    exit 1
fi
echo "run_suites: every suite passed"
