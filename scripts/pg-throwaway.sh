#!/usr/bin/env bash
# Starts a throwaway PostgreSQL 15 server for tests: initdb into a temporary folder
# (as user postgres when run by root), trust authentication, 127.0.0.1 on a free
# port, fsync off. Prints the folder and the URI as shell assignments:
#   eval "$(scripts/pg-throwaway.sh start)"   -> ENVCAT_PG_DIR, ENVCAT_TEST_PG
#   scripts/pg-throwaway.sh restart "$ENVCAT_PG_DIR"   (same port; ends every session;
#                                                      starts a stopped server)
#   scripts/pg-throwaway.sh stop "$ENVCAT_PG_DIR"
set -euo pipefail
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
[ -x "$bin/initdb" ] || { echo "pg-throwaway: PostgreSQL server binaries not found" >&2; exit 1; }

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "${1:-}" in
start)
    dir="$(mktemp -d /tmp/envcat-pg.XXXXXX)"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
    # A free port away from the default 5432: one nothing answers on. Another server
    # may take the port between the probe and the start: then try another one.
    started=""
    for _ in $(seq 1 20); do
        port=$((20000 + RANDOM % 40000))
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
        if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w -t 60 \
            -o "-h 127.0.0.1 -p $port -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
            start >/dev/null; then
            started=1
            break
        fi
    done
    [ -n "$started" ] || { echo "pg-throwaway: the server did not start (see $dir/log)" >&2; exit 1; }
    echo "ENVCAT_PG_DIR=$dir"
    echo "ENVCAT_TEST_PG=postgresql://postgres@127.0.0.1:$port/postgres"
    ;;
restart)
    dir="${2:?folder}"
    [ -d "$dir/data" ] || { echo "pg-throwaway: no server in $dir" >&2; exit 1; }
    # pg_ctl restart keeps the options the server was started with (postmaster.opts),
    # the port among them, and starts a server that is not running (its warning that
    # none was running is not shown).
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w -t 60 -m fast restart >/dev/null 2>&1 ||
        { echo "pg-throwaway: the server did not restart (see $dir/log)" >&2; exit 1; }
    ;;
stop)
    dir="${2:?folder}"
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start | restart DIR | stop DIR" >&2
    exit 2
    ;;
esac
