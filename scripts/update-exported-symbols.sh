#!/usr/bin/env bash
# Rewrites entry/libenvcat.symbols, the list of libenvcat.so's exported symbols that
# the consumer_exported_symbols test compares with the installed library. Run it after
# a change of entry/libenvcat.map or of an ENVCAT_API class, then review the diff: it
# is the change of the library's interface. Usage: scripts/update-exported-symbols.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target envcat_shared
lib="$(readlink -f "$build/app/host/libenvcat.so")"
nm -D --defined-only "$lib" | awk '{print $NF}' | LC_ALL=C sort -u >"$root/entry/libenvcat.symbols"
echo "$(wc -l <"$root/entry/libenvcat.symbols") symbols written to entry/libenvcat.symbols"
