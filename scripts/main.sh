#!/usr/bin/env bash
# Sets up (packages, configure, build) and runs the main job: the demo host
# envcat-host on the default SQLite catalog (created with the starter catalog on
# first use). Without a display it runs under xvfb-run, writes a screenshot of its
# window to build/envcat-host.png and exits.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
"$root/scripts/setup.sh" "$build"
"$build/app/cli/envcat" info 2>/dev/null || "$build/app/cli/envcat" init
if [ -n "${DISPLAY:-}" ]; then
    exec "$build/app/host/envcat-host" "$@"
fi
xvfb-run -a "$build/app/host/envcat-host" --screenshot "$build/envcat-host.png" "$@"
echo "no display: screenshot of the demo host written to $build/envcat-host.png"
