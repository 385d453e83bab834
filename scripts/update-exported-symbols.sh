#!/usr/bin/env bash
# Rewrites the lists of exported symbols that the consumer_exported_symbols tests compare
# with the installed libraries: entry/libenvcat.symbols (libenvcat.so) and
# host/ui/libenvcat_hostlayer.symbols (libenvcat_hostlayer.so). Run it after a change of
# a version script (entry/libenvcat.map, host/ui/libenvcat_hostlayer.map), of an
# ENVCAT_API class or of the host layer's headers, then review the diff: it is the change
# of the libraries' interface. Usage: scripts/update-exported-symbols.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target envcat_shared envcat_hostlayer
write() {
    local lib list
    lib="$(readlink -f "$build/app/host/$1")"
    list="$root/$2"
    nm -D --defined-only "$lib" | awk '{print $NF}' | LC_ALL=C sort -u >"$list"
    echo "$(wc -l <"$list") symbols written to $2"
}
write libenvcat.so entry/libenvcat.symbols
write libenvcat_hostlayer.so host/ui/libenvcat_hostlayer.symbols
