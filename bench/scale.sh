#!/usr/bin/env bash
# The large-catalog check (not part of ctest): makes a catalog of N constructions
# (default 200 000: 10 categories x 20 types, five-layer walls; N is rounded down to a
# multiple of 200) by importing the catalog files bench/scale_catalog.py writes (the
# import records the history too), then runs the reading commands over it and prints
# each one's wall time and peak resident memory (GNU time -v); last, the export
# imported back into an empty catalog, its peak memory against the file's size.
#
#   bench/scale.sh ENVCAT_BINARY sqlite [N]
#   bench/scale.sh ENVCAT_BINARY pg [N]        (a private schema on $ENVCAT_TEST_PG)
#
# Everything is made in a scratch folder (and schema) removed at the end.
set -euo pipefail
envcat="$(realpath "${1:?envcat binary}")"
engine="${2:?sqlite or pg}"
count="${3:-200000}"
[ -x /usr/bin/time ] || { echo "scale.sh: needs GNU time (/usr/bin/time, package time)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/envcat-scale.XXXXXX")"
schema=""
cleanup() {
    if [ -n "$schema" ]; then
        psql -q "$ENVCAT_TEST_PG" -c "drop schema if exists $schema cascade" >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

case "$engine" in
sqlite) db="sqlite:$work/catalog.db" ;;
pg)
    : "${ENVCAT_TEST_PG:?set ENVCAT_TEST_PG (scripts/pg-throwaway.sh start)}"
    schema="envcat_scale_$$"
    psql -q "$ENVCAT_TEST_PG" -c "create schema $schema" >/dev/null
    sep='?'
    case "$ENVCAT_TEST_PG" in *\?*) sep='&' ;; esac
    db="$ENVCAT_TEST_PG${sep}options=-csearch_path%3D$schema"
    ;;
*) echo "scale.sh: engine must be sqlite or pg" >&2; exit 2 ;;
esac

# The settings file stays in the scratch folder too.
: >"$work/envcat.ini"
run() { "$envcat" --config "$work/envcat.ini" "$@"; }

python3 "$(dirname "$0")/scale_catalog.py" "$count" "$work"
run init --db "$db" >/dev/null
# All parts in one import: one transaction.
run import "$work"/part*.json --db "$db" >/dev/null
rm -f "$work"/part*.json
# PostgreSQL plans by its table statistics, which autovacuum updates some time after
# a bulk import: measured before that, the reads are planned for empty tables.
if [ -n "$schema" ]; then
    psql -q "$ENVCAT_TEST_PG" -c "do \$\$ declare r record; begin
        for r in select tablename from pg_tables where schemaname = '$schema' loop
            execute format('analyze %I.%I', '$schema', r.tablename);
        end loop; end \$\$" >/dev/null
fi

# One command: its output into a file (so the terminal does not count), then the
# figures GNU time gives.
measure() {
    local label="$1"
    shift
    local out="$work/out" stats="$work/stats"
    if ! /usr/bin/time -v -o "$stats" "$envcat" --config "$work/envcat.ini" "$@" >"$out" 2>"$work/err"; then
        echo "scale.sh: $label failed: $(tail -n 3 "$work/err")" >&2
    fi
    local wall rss bytes
    wall="$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$stats")"
    rss="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$stats")"
    bytes="$(stat -c %s "$out")"
    awk -v l="$label" -v w="$wall" -v r="$rss" -v b="$bytes" \
        'BEGIN { printf "| %-26s | %9s | %8.1f MB | %8.1f MB |\n", l, w, r / 1024, b / 1048576 }'
}

echo "engine $engine, $count constructions"
printf '| %-26s | %9s | %11s | %11s |\n' command time "peak RSS" printed
measure "history --json" history --json --db "$db"
measure "history" history --db "$db"
measure "list --json" list --json --db "$db"
measure "list" list --db "$db"
measure "search --all --json" search --all --json --min 0 --max 10 --db "$db"
measure "export" export --db "$db"
measure "export -o FILE" export -o "$work/export.json" --db "$db"
awk -v b="$(stat -c %s "$work/export.json")" \
    'BEGIN { printf "| %-26s | %9s | %11s | %8.1f MB |\n", "  (the file)", "", "", b / 1048576 }'
mkdir "$work/csv"
measure "export -o DIR (CSV)" export -o "$work/csv" --db "$db"
awk -v b="$(cat "$work"/csv/*.csv | wc -c)" \
    'BEGIN { printf "| %-26s | %9s | %11s | %8.1f MB |\n", "  (the two files)", "", "", b / 1048576 }'

# The round trip: the export imported back into an empty catalog (the starter catalog
# taken out first), one transaction each; peak memory against the file's size.
case "$engine" in
sqlite) back="sqlite:$work/back.db" ;;
pg)
    back_schema="${schema}_back"
    psql -q "$ENVCAT_TEST_PG" -c "create schema $back_schema" >/dev/null
    trap 'psql -q "$ENVCAT_TEST_PG" -c "drop schema if exists $back_schema cascade" >/dev/null 2>&1 || true; cleanup' EXIT
    back="$ENVCAT_TEST_PG${sep}options=-csearch_path%3D$back_schema"
    ;;
esac
run init --db "$back" >/dev/null
empty_back() {
    if [ "$engine" = sqlite ]; then
        python3 - "$work/back.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for (t,) in db.execute("select name from sqlite_master where type='table' and "
                       "name not like 'sqlite_%' and name <> 'EnvcatSchema'").fetchall():
    db.execute('delete from "%s"' % t)
db.commit()
PY
    else
        psql -q "$ENVCAT_TEST_PG" -c "do \$\$ declare r record; begin
            for r in select tablename from pg_tables where schemaname = '$back_schema'
                     and tablename <> 'envcatschema' loop
                execute format('delete from %I.%I', '$back_schema', r.tablename);
            end loop; end \$\$" >/dev/null
    fi
}
ratio() {
    awk -v r="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/stats")" -v b="$1" \
        'BEGIN { printf "| %-26s | %9s | %8.1f x  | %11s |\n", "  (peak RSS / file size)", "", r * 1024 / b, "" }'
}
empty_back
measure "import FILE (back)" import "$work/export.json" --db "$back"
ratio "$(stat -c %s "$work/export.json")"
empty_back
measure "import DIR (CSV, back)" import "$work/csv" --db "$back"
ratio "$(cat "$work"/csv/*.csv | wc -c)"
