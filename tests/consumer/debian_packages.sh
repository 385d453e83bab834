#!/bin/sh
# The Debian packages as a user gets them: cpack -G DEB builds them from the build tree,
# lintian finds no error in them, they are unpacked with dpkg -x into a scratch root,
# and the consumer programs are built against that root and run.
# Usage: debian_packages.sh BUILD_DIR SOURCE_DIR WORK_DIR [CXX_FLAGS]
set -u
build="$1"
source="$2"
work="$3"
flags="${4:-}"
rm -rf "$work"
mkdir -p "$work" || exit 1
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
for p in libenvcat0.1 libenvcat-dev envcat; do
    set -- "$work"/packages/${p}_*.deb
    [ -f "$1" ] || fail "no package $p"
    dpkg-deb -x "$1" "$work/root" || fail "dpkg -x $1"
done
deb() { echo "$work"/packages/"$1"_*.deb; }

# The run-time package carries both shared libraries under their SONAMEs and gets its
# dependencies from dpkg-shlibdeps; the others depend on it by exact version.
dpkg-deb -c "$(deb libenvcat0.1)" | grep -q 'libenvcat\.so\.0\.1 ->' || fail "no libenvcat.so.0.1 link"
dpkg-deb -f "$(deb libenvcat0.1)" Depends | grep -q 'libwxgtk3\.2' ||
    fail "libenvcat0.1 has no shlibs dependency on wx"
for p in libenvcat-dev envcat; do
    dpkg-deb -f "$(deb $p)" Depends | grep -q 'libenvcat0\.1 (= ' || fail "$p does not depend on libenvcat0.1"
done
dpkg-deb -c "$(deb libenvcat-dev)" | grep -q 'include/envcat/EntryFunctions\.h' || fail "no headers in -dev"

# No installed library or program searches a folder of its own.
for f in "$work"/root/usr/lib/*/libenvcat*.so.*.*.* "$work"/root/usr/bin/*; do
    if readelf -d "$f" | grep -qE 'RUNPATH|RPATH'; then
        fail "$f carries a search path: $(readelf -d "$f" | grep -E 'RUNPATH|RPATH')"
    fi
done

lintian --tag-display-limit 0 "$work"/packages/*.deb >"$work/lintian.log" 2>&1
if grep -q '^E:' "$work/lintian.log"; then
    cat "$work/lintian.log" >&2
    fail "lintian reports errors"
fi

for mode in find_package dlopen; do
    cmake -DPREFIX="$work/root/usr" -DSOURCE="$source/tests/consumer" -DWORK="$work/$mode" \
        -DMODE=$mode "-DCXX_FLAGS=$flags" -P "$source/tests/consumer/run_consumer.cmake" ||
        fail "consumer ($mode) against the unpacked packages"
done
echo "packages: $(cd "$work/packages" && ls *.deb | tr '\n' ' ')"
