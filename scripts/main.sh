#!/usr/bin/env bash
# Sets up (packages, configure, build) and runs the main job: creates the default
# catalog database with the starter catalog when it has none, then prints its summary.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
"$root/scripts/setup.sh" "$build"
"$build/app/cli/envcat" init
"$build/app/cli/envcat" info
