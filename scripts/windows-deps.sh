# The dependency stack of the Windows build, from Debian's source packages, built with
# MinGW-w64 into one prefix. Sourced by scripts/windows.sh; this file (with the compiler's
# version) is the key of the cached prefix, so any change here builds the stack anew.
#
# Each entry: source package, its pinned version, the function that builds it. The order
# is the build order (each needs only those before it).
win_deps=(
    "zlib              1.2.13+dfsg-1           dep_zlib"
    "sqlite3           3.40.1-2+deb12u2        dep_sqlite"
    "libpng1.6         1.6.39-2+deb12u6        dep_libpng"
    "freetype          2.12.1+dfsg-5+deb12u4   dep_freetype"
    "expat             2.5.0-1+deb12u6         dep_expat"
    "fontconfig        2.14.1-4                dep_fontconfig"
    "pixman            0.42.2-1                dep_pixman"
    "harfbuzz          6.0.0+dfsg-3            dep_harfbuzz"
    "cairo             1.16.0-7                dep_cairo"
    "openssl           3.0.22-1~deb12u2        dep_openssl"
    "postgresql-15     15.20-0+deb12u1         dep_libpq"
    "soci              4.0.3-1                 dep_soci"
    "libjpeg-turbo     1:2.1.5-2               dep_libjpeg"
    "wxwidgets3.2      3.2.2+dfsg-2            dep_wx"
    "googletest        1.12.1-0.2              dep_googletest"
    "nlohmann-json3    3.11.2-2                dep_json"
)

triple=x86_64-w64-mingw32
mingw_cc=$triple-gcc-posix
mingw_cxx=$triple-g++-posix

win_dep_env() {
    export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
    export CC=$mingw_cc CXX=$mingw_cxx AR=$triple-ar RANLIB=$triple-ranlib
    export CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib"
    export CFLAGS="-O2" CXXFLAGS="-O2"
}

# Meson's cross file for the packages that build with meson.
win_meson_cross() {
    cat >"$cache/meson-cross.ini" <<EOF
[binaries]
c = '$mingw_cc'
cpp = '$mingw_cxx'
ar = '$triple-ar'
strip = '$triple-strip'
windres = '$triple-windres'
pkgconfig = 'pkg-config'
[properties]
pkg_config_libdir = '$prefix/lib/pkgconfig'
[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
}

win_meson() { # source dir, options...
    local src="$1"
    shift
    meson setup "$work/build-meson" "$src" --cross-file "$cache/meson-cross.ini" \
        --prefix "$prefix" --libdir lib --buildtype release --default-library shared \
        --wrap-mode nodownload "$@"
    ninja -C "$work/build-meson" -j "$jobs" install
}

win_cmake() { # source dir, options...
    local src="$1"
    shift
    cmake -S "$src" -B "$work/build-cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DENVCAT_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    cmake --build "$work/build-cmake" -j "$jobs"
    cmake --install "$work/build-cmake"
}

# zlib: Debian's MinGW package (libz-mingw-w64-dev), copied with its DLL.
dep_zlib() {
    local m=/usr/$triple
    mkdir -p "$prefix"/{include,lib/pkgconfig,bin}
    cp $m/include/zlib.h $m/include/zconf.h "$prefix/include/"
    cp $m/lib/libz.dll.a "$prefix/lib/"
    cp $m/lib/zlib1.dll "$prefix/bin/"
    sed "s|^prefix=.*|prefix=$prefix|" $m/lib/pkgconfig/zlib.pc >"$prefix/lib/pkgconfig/zlib.pc"
}

# SQLite: Debian's source has no amalgamation; it is made natively (needs tclsh), then
# compiled as a DLL with the options Debian's own library has.
dep_sqlite() {
    (unset CC CXX AR RANLIB CPPFLAGS LDFLAGS CFLAGS CXXFLAGS
        ./configure >/dev/null && make -j "$jobs" sqlite3.c >/dev/null)
    local defs=(-DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS5
        -DSQLITE_ENABLE_RTREE -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_UNLOCK_NOTIFY
        -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_SECURE_DELETE -DSQLITE_MAX_VARIABLE_NUMBER=250000)
    $mingw_cc -O2 "${defs[@]}" -shared -o "$prefix/bin/libsqlite3-0.dll" sqlite3.c \
        -Wl,--out-implib,"$prefix/lib/libsqlite3.dll.a"
    cp sqlite3.h sqlite3ext.h "$prefix/include/"
    local version
    version=$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' sqlite3.h)
    cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: SQLite
Description: SQL database engine
Version: $version
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
}

dep_libpng() {
    ./configure --host=$triple --prefix="$prefix" --disable-static >/dev/null
    make -j "$jobs" install >/dev/null
}

dep_freetype() {
    ./configure --host=$triple --prefix="$prefix" --disable-static --with-zlib=yes \
        --with-png=yes --with-harfbuzz=no --with-bzip2=no --with-brotli=no >/dev/null
    make -j "$jobs" >/dev/null
    make install >/dev/null
}

# expat (CMake; its source has no configure): the generated expat_config.h defines XML_DTD
# and XML_NS empty, which Debian's security patch tests with "#if XML_DTD == 1".
dep_expat() {
    cmake -S expat -B "$work/build-cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DENVCAT_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
        -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_SHARED_LIBS=ON >/dev/null
    sed -i 's/^#define \(XML_DTD\|XML_NS\|XML_GE\)$/#define \1 1/' "$work/build-cmake/expat_config.h"
    cmake --build "$work/build-cmake" -j "$jobs"
    cmake --install "$work/build-cmake"
}

# fontconfig: gives cairo its faces on Windows as on Linux (the fonts.conf the package
# ships names the system's font folder and the shipped face).
dep_fontconfig() {
    win_meson . -Ddoc=disabled -Dtests=disabled -Dtools=disabled -Dcache-build=disabled \
        -Dnls=disabled
}

dep_pixman() {
    win_meson . -Dtests=disabled -Dgtk=disabled -Dlibpng=disabled \
        -Dopenmp=disabled
}

dep_harfbuzz() {
    win_meson . -Dfreetype=enabled -Dgdi=enabled -Dglib=disabled -Dgobject=disabled \
        -Dicu=disabled -Dcairo=disabled -Dtests=disabled -Ddocs=disabled \
        -Dintrospection=disabled -Dbenchmark=disabled
}

# cairo 1.16 (autotools): image, PNG, PDF, PS and SVG surfaces, faces through FreeType and
# fontconfig as on Linux (no win32 font backend, so the toy font API is fontconfig's too).
# Debian's patches touch the autotools inputs; touching the outputs keeps make from
# calling aclocal-1.15. Its configure adds -D_FORTIFY_SOURCE=2 to the warning flags, whose
# checked calls MinGW has only in libssp (with which libtool builds no DLL): left out.
dep_cairo() {
    sed -i 's/-Wp,-D_FORTIFY_SOURCE=2//' configure
    touch aclocal.m4 && touch configure Makefile.in src/Makefile.in util/Makefile.in \
        boilerplate/Makefile.in test/Makefile.in perf/Makefile.in doc/Makefile.in config.h.in
    ./configure --host=$triple --prefix="$prefix" --disable-static --enable-win32=no \
        --enable-win32-font=no --enable-ft=yes --enable-fc=yes --enable-xlib=no \
        --enable-xcb=no --enable-gobject=no --enable-trace=no --enable-interpreter=no \
        --enable-script=no >/dev/null
    make -j "$jobs" -C src >/dev/null
    make -C src install >/dev/null
    make install-pkgconfigDATA >/dev/null 2>&1 || cp src/*.pc "$prefix/lib/pkgconfig/"
}

# OpenSSL's libraries, for libpq's SSL connections.
dep_openssl() {
    ./Configure mingw64 shared no-tests --prefix="$prefix" --libdir=lib \
        RC=$triple-windres >/dev/null
    make -j "$jobs" build_libs >/dev/null
    make install_dev install_runtime_libs >/dev/null
}

# libpq only (with SSL; no readline, ICU, zlib, LDAP or GSSAPI); libpq.a is its import
# library.
dep_libpq() {
    ./configure --host=$triple --prefix="$prefix" --without-readline --without-icu \
        --without-zlib --with-openssl --without-ldap --without-gssapi >/dev/null
    for d in src/include src/common src/port src/interfaces/libpq; do
        make -j "$jobs" -C $d >/dev/null
    done
    make -C src/include install >/dev/null
    make -C src/interfaces/libpq install >/dev/null
}

# SOCI: its library names end in _4_0 (libsoci_core_4_0.dll.a).
dep_soci() {
    win_cmake . -DSOCI_CXX11=ON -DSOCI_TESTS=OFF -DSOCI_STATIC=OFF -DWITH_BOOST=OFF \
        -DSOCI_EMPTY=OFF -DWITH_SQLITE3=ON -DWITH_POSTGRESQL=ON -DWITH_ODBC=OFF \
        -DWITH_MYSQL=OFF -DWITH_ORACLE=OFF -DWITH_FIREBIRD=OFF -DWITH_DB2=OFF \
        -DSQLITE3_INCLUDE_DIR="$prefix/include" -DSQLITE3_LIBRARIES="$prefix/lib/libsqlite3.dll.a" \
        -DPOSTGRESQL_INCLUDE_DIR="$prefix/include" -DPOSTGRESQL_LIBRARY="$prefix/lib/libpq.a" \
        -DPOSTGRESQL_LIBRARIES="$prefix/lib/libpq.a" >/dev/null
}

dep_libjpeg() {
    win_cmake . -DWITH_SIMD=OFF -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF >/dev/null
}

# wxWidgets' Windows port; Debian's +dfsg source has no bundled libraries, so zlib,
# libpng, expat and libjpeg come from the prefix.
dep_wx() {
    ./configure --host=$triple --prefix="$prefix" --with-msw --enable-unicode --disable-debug \
        --with-zlib=sys --with-libpng=sys --with-expat=sys --with-libjpeg=sys \
        --without-libtiff --with-regex=builtin --without-opengl --disable-webview \
        --disable-mediactrl --disable-stc --disable-richtext --disable-ribbon --disable-aui \
        >/dev/null
    make -j "$jobs" >/dev/null
    make install >/dev/null
}

dep_googletest() {
    win_cmake . -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF >/dev/null
}

# nlohmann-json is header only: its single header, and a CMake target of our own for it
# (Debian's config adds -isystem /usr/include).
dep_json() {
    mkdir -p "$prefix/include"
    cp -r single_include/nlohmann "$prefix/include/"
}
