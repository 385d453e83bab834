#!/bin/sh
# A catalog server that is away: the host exits 1 at once with one stderr line without
# control characters (libpq's message holds a tab and a line break) and without the
# password; with a display it first shows a message box with the cause and the
# catalog's address, which the screenshot shows.
# Usage: startup_failure.sh ENVCAT_HOST XVFB_RUN SHOT.png
host="$1"
xvfb="$2"
shot="$3"
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
rm -f "$shot"
mkdir -p "$(dirname "$shot")"
export NO_AT_BRIDGE=1 ENVCAT_CONFIG="$d/envcat.ini" XDG_DATA_HOME="$d/data"
# Nothing listens on port 1: the connection is refused.
uri='postgresql://alice:secret@127.0.0.1:1/catalog'
failed=0

# one_line FILE: exactly one line, no control character but its line end, no password.
one_line() {
    if [ "$(wc -l <"$1")" -ne 1 ] || LC_ALL=C grep -q '[[:cntrl:]]' "$1" ||
        grep -q secret "$1" || ! grep -q 'alice:\*\*\*@127.0.0.1:1/catalog' "$1"; then
        echo "FAIL: stderr is not one clean line:" >&2
        cat -A "$1" >&2
        failed=1
    fi
}

env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$host" --db "$uri" >"$d/out" 2>"$d/err"
rc=$?
[ "$rc" -eq 1 ] || { echo "FAIL: without a display exit $rc, want 1" >&2; failed=1; }
one_line "$d/err"

# A display that cannot be opened: still the one line, and no box.
env -u WAYLAND_DISPLAY DISPLAY=:4711 timeout 30 "$host" --db "$uri" >"$d/out" 2>"$d/err"
rc=$?
[ "$rc" -eq 1 ] || { echo "FAIL: with a display that is away exit $rc, want 1" >&2; failed=1; }
one_line "$d/err"

timeout 90 "$xvfb" -a -s '-screen 0 1280x1024x24' "$host" --db "$uri" --screenshot "$shot" \
    >"$d/out" 2>"$d/err"
rc=$?
[ "$rc" -eq 1 ] || { echo "FAIL: with a display exit $rc, want 1 (124: hung)" >&2; failed=1; }
one_line "$d/err"
# The picture is the message box, narrower than the screen.
python3 -c "import struct, sys
head = open(sys.argv[1], 'rb').read(24)
w, h = struct.unpack('>II', head[16:24])
print('screenshot %dx%d' % (w, h))
sys.exit(0 if head[:8] == b'\\x89PNG\\r\\n\\x1a\\n' and 300 < w < 900 and h < 400 else 1)" "$shot" ||
    { echo "FAIL: no message box photographed" >&2; failed=1; }
exit $failed
