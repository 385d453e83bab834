#!/usr/bin/env bash
# Sets up (packages, configure, build) and runs the main job: the demo host
# envcat-host, which loads libenvcat.so, on the default SQLite catalog (created with
# the starter catalog on first use), with the construction browser opened at start on
# the catalog's first construction. Without a display it runs under xvfb-run, writes
# a screenshot of the browser to build/envcat-host.png and exits.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
"$root/scripts/setup.sh" "$build"
"$build/app/cli/envcat" info >/dev/null 2>&1 || "$build/app/cli/envcat" init
if [ -n "${DISPLAY:-}" ]; then
    exec "$build/app/host/envcat-host" --open constructions "$@"
fi
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/app/host/envcat-host" --open constructions \
    --screenshot "$build/envcat-host.png" "$@"
echo "no display: screenshot of the construction browser written to $build/envcat-host.png"
