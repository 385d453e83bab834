#!/bin/sh
# A screenshot that cannot be written ends the run with exit code 1 and a line on
# stderr; nothing may wait for a hand. Two cases: a folder that does not exist, and a
# full disk (a link to /dev/full), which must not be taken for a written picture.
# Usage: screenshot_unwritable.sh ENVCAT_HOST XVFB_RUN
host="$1"
xvfb="$2"
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
export NO_AT_BRIDGE=1 ENVCAT_CONFIG="$d/envcat.ini" XDG_DATA_HOME="$d/data"
ln -s /dev/full "$d/full.png"
for shot in "$d/no/such/shot.png" "$d/full.png"; do
    "$xvfb" -a -s '-screen 0 1280x1024x24' "$host" --open constructions \
        --screenshot "$shot" 2>"$d/err"
    rc=$?
    cat "$d/err" >&2
    test "$rc" -eq 1 && grep -q 'cannot write' "$d/err" || { echo "no failure for $shot" >&2; exit 1; }
done
