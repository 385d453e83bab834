#!/bin/sh
# A message box at start (the browser cannot read its catalog) is what the screenshot
# shows; it is then answered with its default button, the browser that follows is
# closed, and the host exits by itself within a bounded time.
# Usage: screenshot_message_box.sh ENVCAT_HOST ENVCAT XVFB_RUN SHOT.png
host="$1"
cli="$2"
xvfb="$3"
shot="$4"
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
rm -f "$shot"
mkdir -p "$(dirname "$shot")"
export NO_AT_BRIDGE=1 ENVCAT_CONFIG="$d/envcat.ini" XDG_DATA_HOME="$d/data"
"$cli" init --db "sqlite:$d/c.db" >/dev/null || exit 1
# The category table loses its Name column: every tree read fails.
python3 -c "import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('alter table BSDaLei rename column Name to Broken')
c.commit()" "$d/c.db" || exit 1
timeout 90 "$xvfb" -a -s '-screen 0 1280x1024x24' "$host" --db "sqlite:$d/c.db" \
    --open constructions --screenshot "$shot"
rc=$?
if [ "$rc" -ne 0 ]; then
    echo "FAIL: exit $rc (124: still running after 90 s)" >&2
    exit 1
fi
# The picture is the box (a few hundred pixels wide), not the browser behind it.
python3 -c "import struct, sys
head = open(sys.argv[1], 'rb').read(24)
w, h = struct.unpack('>II', head[16:24])
print('screenshot %dx%d' % (w, h))
sys.exit(0 if head[:8] == b'\\x89PNG\\r\\n\\x1a\\n' and w < 600 and h < 400 else 1)" "$shot"
