#!/bin/sh
# envcat-host's main job without a display: on a new default catalog (created with the
# starter catalog), the construction browser opened at start is photographed and the
# host exits 0. Usage: screenshot.sh ENVCAT_HOST XVFB_RUN SHOT.png
host="$1"
xvfb="$2"
shot="$3"
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
rm -f "$shot"
mkdir -p "$(dirname "$shot")"
export NO_AT_BRIDGE=1 ENVCAT_CONFIG="$d/envcat.ini" XDG_DATA_HOME="$d/data"
"$xvfb" -a -s '-screen 0 1280x1024x24' "$host" --open constructions --screenshot "$shot" || exit 1
test -s "$shot" && test -s "$d/data/envcat/catalog.db"
