#!/bin/sh
# A screenshot that cannot be written ends the run with exit code 1 and a line on
# stderr; nothing may wait for a hand. Usage: screenshot_unwritable.sh ENVCAT_HOST XVFB_RUN
host="$1"
xvfb="$2"
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
export NO_AT_BRIDGE=1 ENVCAT_CONFIG="$d/envcat.ini" XDG_DATA_HOME="$d/data"
"$xvfb" -a -s '-screen 0 1280x1024x24' "$host" --open constructions \
    --screenshot "$d/no/such/shot.png" 2>"$d/err"
rc=$?
cat "$d/err" >&2
test "$rc" -eq 1 && grep -q 'cannot write' "$d/err"
