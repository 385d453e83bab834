#!/bin/sh
# envcat-host's command line without a display: --help, usage errors (exit 2) and
# catalogs it refuses to open (exit 1), each with its one line on stderr; nothing is
# created on the way. Usage: exit_codes.sh ENVCAT_HOST ENVCAT
host="$1"
cli="$2"
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
export ENVCAT_CONFIG="$d/envcat.ini" XDG_DATA_HOME="$d/data" XDG_CONFIG_HOME="$d/config"
# Without a display: a catalog the host cannot open would otherwise be told in a box.
unset DISPLAY WAYLAND_DISPLAY
"$cli" init --db "sqlite:$d/empty-tables.db" >/dev/null || exit 1
: >"$d/not-a-catalog.db"
failed=0

# check CODE STDERR-TEXT ARGS...: the exit code and a text the one stderr line holds.
check() {
    want="$1" text="$2"
    shift 2
    "$host" "$@" >"$d/out" 2>"$d/err"
    rc=$?
    lines=$(wc -l <"$d/err")
    if [ "$rc" -ne "$want" ] || ! grep -qF -- "$text" "$d/err" || [ "$lines" -ne 1 ]; then
        echo "FAIL: envcat-host $* -> exit $rc (want $want), stderr:" >&2
        cat "$d/err" >&2
        failed=1
    fi
}

for h in --help -h; do
    "$host" $h >"$d/out" 2>"$d/err"
    rc=$?
    if [ "$rc" -ne 0 ] || ! grep -q '^usage: envcat-host' "$d/out" || [ -s "$d/err" ]; then
        echo "FAIL: envcat-host $h -> exit $rc" >&2
        failed=1
    fi
done

check 2 "unknown option --bogus" --bogus
check 2 "--db needs a value" --db ""
check 2 "--db needs a value" --db
check 2 "is not a database URI" --db mysql://x
check 2 "is not a database URI" --db "/tmp/catalog.db"
check 2 "needs a file path" --db sqlite:
check 2 "--db postgresql://u:***@h/d" --db "postgresql://u:secret@h/d?bogus_option=1"
check 2 "--open takes constructions or materials" --open walls
check 2 "no such folder" --config "$d/no/such/folder/envcat.ini"
check 2 "is a folder" --config "$d"
# A mistyped path is refused, not made into a new catalog.
check 1 "no catalog at $d/typo.db" --db "sqlite:$d/typo.db"
check 1 "folder does not exist" --db "sqlite:$d/no/such/catalog.db"
check 1 "the catalog tables are missing" --db "sqlite:$d/not-a-catalog.db"
if [ -e "$d/typo.db" ] || [ -e "$d/no" ] || [ -e "$d/data" ]; then
    echo "FAIL: a refused database left a file behind" >&2
    failed=1
fi
if grep -q secret "$d/err"; then
    echo "FAIL: a password reached stderr" >&2
    failed=1
fi
exit $failed
