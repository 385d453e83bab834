#!/bin/sh
# envcat-host copied to a folder without libenvcat.so: one line naming the library on
# stderr and exit code 1 (not wx's 255). Usage: missing_library.sh ENVCAT_HOST XVFB_RUN
host="$1"
xvfb="$2"
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
mkdir "$d/bin"
cp "$host" "$d/bin/envcat-host" || exit 1
export NO_AT_BRIDGE=1 ENVCAT_CONFIG="$d/envcat.ini" XDG_DATA_HOME="$d/data"
"$xvfb" -a -s '-screen 0 1280x1024x24' "$d/bin/envcat-host" 2>"$d/err"
rc=$?
cat "$d/err" >&2
test "$rc" -eq 1 && grep -q 'libenvcat' "$d/err" && test "$(wc -l <"$d/err")" -eq 1
