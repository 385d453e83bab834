#!/usr/bin/env bash
# Sets up (packages, configure, build) and runs every test: the unit suites, the
# record-store and catalog suites on SQLite and on a throwaway PostgreSQL, and the
# GUI suites (each GUI test process starts its own Xvfb).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ENVCAT_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh" "$build"

# A server that does not start stops the run: the PostgreSQL suites must not run
# without one.
pg_vars="$("$root/scripts/pg-throwaway.sh" start)"
eval "$pg_vars"
trap '"$root/scripts/pg-throwaway.sh" stop "$ENVCAT_PG_DIR"' EXIT
export ENVCAT_TEST_PG
export ENVCAT_REQUIRE_DISPLAY=1

cd "$build"
# No suite takes minutes; one that hangs (a window waiting for a hand) fails after ten
# instead of holding the run.
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
