#!/bin/sh
# The Debian packages as a user gets them: cpack -G DEB builds them from the build tree,
# lintian finds no error and no warning but the ones named below, they are unpacked with
# dpkg -x into a scratch root (no mounts, nothing of the machine inside), the consumer
# programs are built against that root and run, and the unpacked envcat draws a sheet
# with the font package the packages depend on, and refuses one without it.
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
# What they bring for the Chinese texts: the CJK face every drawing uses, and wx's
# translations for the texts it draws itself.
for dep in fonts-noto-cjk wx3.2-i18n; do
    dpkg-deb -f "$(deb libenvcat0.1)" Depends | grep -qE "(^|, )$dep(,|$| )" ||
        fail "libenvcat0.1 does not depend on $dep"
done
dpkg-deb -f "$(deb envcat)" Depends | grep -qE "(^|, )fonts-noto-cjk(,|$| )" ||
    fail "envcat does not depend on fonts-noto-cjk"
# The documents, the example host, the manual pages and the symbols file.
for f in usr/share/doc/libenvcat-dev/host-integration.md usr/share/doc/libenvcat-dev/catalog-json.md \
    usr/share/doc/libenvcat-dev/examples/dlopen-host/pick.cpp usr/share/doc/envcat/cli.md \
    usr/share/man/man1/envcat.1.gz usr/share/man/man1/envcat-host.1.gz; do
    [ -f "$work/root/$f" ] || fail "no $f in the packages"
done
dpkg-deb -I "$(deb libenvcat0.1)" symbols | grep -q '^libenvcat_hostlayer\.so\.0\.1 libenvcat0\.1' ||
    fail "no symbols file for the host layer"

# No installed library or program searches a folder of its own.
for f in "$work"/root/usr/lib/*/libenvcat*.so.*.*.* "$work"/root/usr/bin/*; do
    if readelf -d "$f" | grep -qE 'RUNPATH|RPATH'; then
        fail "$f carries a search path: $(readelf -d "$f" | grep -E 'RUNPATH|RPATH')"
    fi
done

# lintian: no error, and no warning but these two, which stay until they are settled:
#   copyright-without-copyright-notice  no licence has been chosen for envcat yet
#   maintainer-script-empty             CPack 3.25 writes postinst/postrm calling
#       ldconfig for a package with a library in /usr/lib, which the ldconfig trigger
#       (cmake/debian/triggers) does; the empty scripts stand in for them
lintian --tag-display-limit 0 "$work"/packages/*.deb >"$work/lintian.log" 2>&1
if grep -E '^(E|W):' "$work/lintian.log" |
    grep -vE '^W: [^:]+: (copyright-without-copyright-notice|maintainer-script-empty \[post(inst|rm)\])$' |
    grep -q .; then
    cat "$work/lintian.log" >&2
    fail "lintian reports errors or warnings"
fi

for mode in find_package dlopen example-host; do
    cmake -DPREFIX="$work/root/usr" -DSOURCE="$source/tests/consumer" -DWORK="$work/$mode" \
        -DMODE=$mode "-DCXX_FLAGS=$flags" -P "$source/tests/consumer/run_consumer.cmake" ||
        fail "consumer ($mode) against the unpacked packages"
done
# The unpacked envcat with fonts from nothing but the packages it depends on: fontconfig
# sees only the font folders those packages installed on this machine, and the sheet
# embeds their CJK face. With a set of fonts that has no CJK face (DejaVu only) the
# sheet is refused with the reason and no file is written.
fonts_of() {
    dpkg-query -L "$1" 2>/dev/null | grep -E '\.(ttc|otf|ttf)$' | xargs -r -n1 dirname | sort -u
}
fontconf() { # FILE FOLDER...
    out="$1"
    shift
    {
        echo '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>'
        for d in "$@"; do echo "<dir>$d</dir>"; done
        echo "<cachedir>$work/fontcache</cachedir></fontconfig>"
    } >"$out"
}
cjk_dirs=$(for dep in $(dpkg-deb -f "$(deb libenvcat0.1)" Depends | tr ',' '\n' | sed 's/(.*//'); do
    fonts_of "$dep"
done)
[ -n "$cjk_dirs" ] || fail "the font packages the libraries depend on are not installed here"
# shellcheck disable=SC2086
fontconf "$work/fonts-deps.conf" $cjk_dirs
dejavu=$(fonts_of fonts-dejavu-core)
[ -n "$dejavu" ] || fail "fonts-dejavu-core is not installed here"
# shellcheck disable=SC2086
fontconf "$work/fonts-dejavu.conf" $dejavu
# envcat of the unpacked root, with the fonts of FONTCONF: envcat_with FONTCONF ARGS...
envcat_with() {
    conf="$1"
    shift
    FONTCONFIG_FILE="$conf" ENVCAT_CONFIG="$work/envcat.ini" XDG_DATA_HOME="$work/data" \
        LD_LIBRARY_PATH="$work/root/usr/lib/x86_64-linux-gnu" "$work/root/usr/bin/envcat" "$@"
}
envcat_with "$work/fonts-deps.conf" init --db "sqlite:$work/sheet.db" >/dev/null || fail "envcat init"
envcat_sheet() { # FONTCONF OUT
    envcat_with "$1" sheet --id 3 --db "sqlite:$work/sheet.db" -o "$2"
}
envcat_sheet "$work/fonts-deps.conf" "$work/sheet.pdf" 2>"$work/sheet.err" ||
    { cat "$work/sheet.err" >&2; fail "envcat sheet with the packages' fonts"; }
fonts=$(pdffonts "$work/sheet.pdf") || fail "pdffonts"
echo "$fonts" | grep -q 'NotoSansCJKsc-Regular.* yes yes yes' ||
    fail "the sheet does not embed the CJK face: $fonts"
pdftotext "$work/sheet.pdf" - | grep -q '围护结构热工计算书' || fail "the sheet's title is not text"
if envcat_sheet "$work/fonts-dejavu.conf" "$work/dejavu.pdf" 2>"$work/dejavu.err"; then
    fail "a sheet without a CJK face was written"
fi
grep -q 'cannot draw U+' "$work/dejavu.err" || fail "no reason for the refused sheet: $(cat "$work/dejavu.err")"
[ ! -e "$work/dejavu.pdf" ] || fail "the refused sheet left a file"
echo "packages: $(cd "$work/packages" && ls *.deb | tr '\n' ' ')"
