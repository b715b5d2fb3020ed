#!/usr/bin/env bash
# Formats every manual page with groff's warnings on: any warning fails.
#
#   man_test.sh MAN_DIR
set -u
status=0
for page in "$1"/*.1 "$1"/*/*.1; do
    # -k: the Russian pages are UTF-8, read through preconv.
    warnings=$(groff -k -man -Tutf8 -ww -z "$page" 2>&1)
    if [ -n "$warnings" ]; then
        echo "FAIL [man]: $page:" >&2
        echo "$warnings" >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "ok [man]"
exit $status
