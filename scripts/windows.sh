#!/usr/bin/env bash
# The Windows build, made on this Debian machine with MinGW-w64 and tested under Wine.
# Idempotent. Usage: scripts/windows.sh [deps|build|package|test|all] (default all)
#   deps     the apt packages, then the dependency stack from Debian's source packages
#            (scripts/windows-deps.sh) into a prefix in the cache, reused while its key
#            (that file, the toolchain file and the compiler) is the same
#   build    envcat.dll, envcat_hostlayer.dll, envcat.exe, envcat-host.exe and the
#            UI-free test suites, with warnings as errors
#   package  the zip (and the NSIS installer) in the build folder
#   test     the suites, the CLI on a Chinese path, the demo host's screenshot and the
#            test host under Wine
# ENVCAT_WINDOWS_CACHE (default ~/.cache/envcat-windows), ENVCAT_WINDOWS_BUILD (default
# build-windows in the tree), ENVCAT_WINDOWS_JOBS (default: the cores, at most 4).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${ENVCAT_WINDOWS_CACHE:-$HOME/.cache/envcat-windows}"
build="${ENVCAT_WINDOWS_BUILD:-$root/build-windows}"
jobs="${ENVCAT_WINDOWS_JOBS:-$(($(nproc) < 4 ? $(nproc) : 4))}"
step="${1:-all}"
# shellcheck source=windows-deps.sh
source "$root/scripts/windows-deps.sh"

packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
    # meson builds pixman, harfbuzz and fontconfig; fontconfig's build needs gperf, and
    # SQLite's source needs tclsh to make its amalgamation
    meson ninja-build cmake pkg-config gperf tcl dpkg-dev ccache
    # the tests and the package: Wine, Xvfb, the CJK face shipped for the sheet, wx's
    # translations (the same 3.2.2 source's catalogs), zip and NSIS
    wine64 xvfb xauth fonts-noto-cjk wx3.2-i18n zip nsis
)

# The suites built and run under Wine: those without a window, on SQLite. The CLI's own
# suite drives envcat through a POSIX shell; under Wine the CLI is run by run_cli below.
win_suites=(test_record_store_unit test_record_store test_wall_physics test_host_thermal
    test_records test_evaluation_unit test_evaluation test_interchange_unit test_interchange)
win_test_targets="${win_suites[*]} entry_host"

key_of_prefix() {
    {
        cat "$root/scripts/windows-deps.sh" "$root/cmake/mingw-w64.cmake"
        $mingw_cxx --version | head -1
    } | sha256sum | cut -c1-16
}

deps() {
    local missing=() p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    local sudo="" update=0
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # The source packages come from the same mirror as the binary ones, through a
    # deb-src entry of our own.
    local srcs=/etc/apt/sources.list.d/envcat-windows-src.sources
    if [ ! -f $srcs ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            $sudo tee $srcs >/dev/null
        update=1
    fi
    [ ${#missing[@]} -gt 0 ] && update=1
    [ $update = 1 ] && $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    if [ ${#missing[@]} -gt 0 ]; then
        echo "installing: ${missing[*]}"
        DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install \
            -y -qq --no-install-recommends "${missing[@]}"
    fi
    local zv
    zv=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
    [ "$zv" = "$(win_dep_version zlib)" ] || {
        echo "libz-mingw-w64-dev is $zv, the build is pinned to $(win_dep_version zlib)" >&2
        exit 1
    }

    prefix="$cache/prefix-$(key_of_prefix)"
    if [ -f "$prefix/.complete" ]; then
        echo "dependencies: reusing $prefix"
        return
    fi
    mkdir -p "$prefix" "$cache/src"
    win_meson_cross
    local line pkg version fn
    for line in "${win_deps[@]}"; do
        read -r pkg version fn <<<"$line"
        [ -f "$prefix/.done-$pkg" ] && continue
        echo "dependencies: $pkg $version"
        local started=$SECONDS
        work="$cache/work/$pkg"
        rm -rf "$work"
        mkdir -p "$work"
        if [ "$pkg" != zlib ]; then
            local dsc="$cache/src/${pkg}_${version#*:}.dsc"
            [ -f "$dsc" ] || (cd "$cache/src" && apt-get source --download-only -qq "$pkg=$version")
            dpkg-source -x "$dsc" "$work/src" >/dev/null
        else
            mkdir -p "$work/src"
        fi
        # A shell of its own, so the first failing command ends the step.
        ENVCAT_DEP_ROOT="$root" ENVCAT_DEP_PREFIX="$prefix" ENVCAT_DEP_WORK="$work" \
            ENVCAT_DEP_CACHE="$cache" ENVCAT_DEP_JOBS="$jobs" bash -euo pipefail -c \
            'root=$ENVCAT_DEP_ROOT prefix=$ENVCAT_DEP_PREFIX work=$ENVCAT_DEP_WORK
             cache=$ENVCAT_DEP_CACHE jobs=$ENVCAT_DEP_JOBS
             source "$root/scripts/windows-deps.sh"
             cd "$work/src" && win_dep_env && '"$fn" >"$work.log" 2>&1 || {
            echo "dependencies: $pkg failed, see $work.log" >&2
            tail -30 "$work.log" >&2
            exit 1
        }
        touch "$prefix/.done-$pkg"
        rm -rf "$work"
        echo "dependencies: $pkg done in $((SECONDS - started)) s"
    done
    touch "$prefix/.complete"
}

win_dep_version() {
    local line pkg version fn
    for line in "${win_deps[@]}"; do
        read -r pkg version fn <<<"$line"
        [ "$pkg" = "$1" ] && echo "$version" && return
    done
}

build() {
    prefix="$cache/prefix-$(key_of_prefix)"
    [ -f "$prefix/.complete" ] || { echo "no dependency prefix: run scripts/windows.sh deps" >&2; exit 1; }
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    # A build folder made against another prefix keeps its paths in CMake's cache: new.
    if [ "$(cat "$build/.envcat-windows-prefix" 2>/dev/null)" != "$prefix" ]; then
        rm -rf "$build"
        mkdir -p "$build"
        echo "$prefix" >"$build/.envcat-windows-prefix"
    fi
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DENVCAT_WINDOWS_PREFIX="$prefix" \
        -DENVCAT_WERROR=ON -DENVCAT_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build" -j "$jobs" --target envcat envcat_shared envcat-host $win_test_targets
}

# The DLLs a program or library needs that are not Windows' own: looked up in the
# prefix and the compiler's folders, each once, with what they need in turn.
dll_dirs() { echo "$prefix/bin /usr/lib/gcc/$triple/12-posix /usr/$triple/lib"; }
needed_dlls() {
    local todo=("$@") seen=" " file dll dir found
    while [ ${#todo[@]} -gt 0 ]; do
        file="${todo[0]}"
        todo=("${todo[@]:1}")
        for dll in $($triple-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p' | tr A-Z a-z); do
            case "$seen" in *" $dll "*) continue ;; esac
            seen="$seen$dll "
            found=""
            for dir in $(dll_dirs); do # Windows' names ignore case (LIBPQ.dll)
                found=$(find "$dir" -maxdepth 1 -iname "$dll" | head -1)
                [ -n "$found" ] && break
            done
            [ -n "$found" ] && echo "$found" && todo+=("$found")
        done
    done
}

version_of_tree() { sed -n 's/^project(envcat VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt"; }

package() {
    prefix="$cache/prefix-$(key_of_prefix)"
    local name="envcat-$(version_of_tree)-windows-x64"
    local stage="$build/package/$name"
    rm -rf "$build/package" "$build/$name.zip"
    mkdir -p "$stage/fonts" "$stage/zh_CN/LC_MESSAGES"
    local ours=("$build/app/host/envcat.dll" "$build/app/host/envcat_hostlayer.dll"
        "$build/app/host/envcat-host.exe" "$build/app/cli/envcat.exe")
    local f
    for f in "${ours[@]}"; do
        $triple-strip --strip-debug -o "$stage/$(basename "$f")" "$f"
    done
    for f in $(needed_dlls "${ours[@]}" | grep -v -e "/envcat.dll$" -e "/envcat_hostlayer.dll$" | sort -u); do
        $triple-strip --strip-debug -o "$stage/$(basename "$f")" "$f"
    done
    # The sheet's CJK face where the system has neither Microsoft YaHei nor SimSun, with
    # its licence; fontconfig's configuration names both (cmake/windows/fonts.conf), and
    # fontconfig looks for it in the fonts folder beside the program.
    cp /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc "$stage/fonts/"
    cp /usr/share/doc/fonts-noto-cjk/copyright "$stage/fonts/NotoSansCJK-LICENSE.txt"
    cp "$root/cmake/windows/fonts.conf" "$stage/fonts/"
    # wxWidgets' own texts in Chinese (the same 3.2.2 source's catalog, Debian's build).
    cp /usr/share/locale/zh_CN/LC_MESSAGES/wxstd-3.2.mo "$stage/zh_CN/LC_MESSAGES/"
    (cd "$build/package" && zip -q -r -9 "$build/$name.zip" "$name")
    echo "package: $build/$name.zip"
    if command -v makensis >/dev/null; then
        makensis -V2 -DVERSION="$(version_of_tree)" -DSTAGE="$stage" \
            -DOUTFILE="$build/$name-setup.exe" "$root/cmake/windows/envcat.nsi"
        echo "installer: $build/$name-setup.exe"
    fi
}

# A Unix path as Wine names it.
winpath() { echo "Z:${1//\//\\}"; }

# Wine with a prefix of its own, the DLLs found beside the programs and in the prefix and
# compiler folders, Chinese file names (a UTF-8 locale), no Mono or Gecko prompts.
wine_setup() {
    wine=/usr/lib/wine/wine64
    export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
    local d path=""
    for d in "$build/app/host" $(dll_dirs); do path="$path;$(winpath "$d")"; done
    export WINEPATH="${path#;}"
    rm -rf "$WINEPREFIX"
    $wine wineboot --init >/dev/null 2>&1
    # The dialog font (MS Shell Dlg, Tahoma) falls back to a CJK face, as it does on a
    # Chinese Windows.
    local face key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
    for face in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2"; do
        $wine reg add "$key" /v "$face" /t REG_MULTI_SZ /d "NotoSansCJK-Regular.ttc,Noto Sans CJK SC" /f >/dev/null 2>&1
    done
    /usr/lib/wine/wineserver -w
}

run_suites() {
    local suite exe failed=0
    for suite in "${win_suites[@]}"; do
        exe=$(find "$build/tests" -name "$suite.exe" | head -1)
        echo "--- $suite"
        if ENVCAT_TEST_ENGINE=sqlite ENVCAT_SYSTEM_CONFIG="$(winpath "$build/no-system-settings.ini")" \
            $wine "$exe" --gtest_brief=1 >"$build/wine-$suite.log" 2>&1; then
            grep -E '^\[  PASSED  \]' "$build/wine-$suite.log" || tail -3 "$build/wine-$suite.log"
        else
            failed=1
            grep -E '^\[  (FAILED|PASSED)  \]|^\[==========\]' "$build/wine-$suite.log" | tail -20
            tail -5 "$build/wine-$suite.log"
        fi
    done
    return $failed
}

# The unpacked zip's programs, with no search path: what the zip lacks, they lack.
packaged() { env -u WINEPATH "$wine" "$@"; }

# The packaged CLI on a folder with Chinese characters in its name: every file named there.
run_cli() {
    local dir="$build/wine-cli/工程资料 测试" envcat="$package_dir/envcat.exe"
    rm -rf "$build/wine-cli"
    mkdir -p "$dir"
    local w db
    w=$(winpath "$dir")
    db="sqlite:$w\\围护结构.db"
    mkdir "$dir/导出"
    echo '{"layers":[{"thickness":20,"factor":1,"density":1800,"conductivity":0.93,"specific_heat":1.05},{"thickness":240,"factor":1,"density":1800,"conductivity":0.81,"specific_heat":1.05}]}' >"$dir/墙体.json"
    local failed=0 cmd
    while IFS= read -r cmd; do
        echo "\$ envcat.exe $cmd"
        eval "packaged \"\$envcat\" $cmd" || { echo "exit $?"; failed=1; }
    done <<EOF
init --db "$db"
list --db "$db" --constructions
evaluate "$w\\墙体.json"
evaluate --id 1 --db "$db"
export --db "$db" -o "$w\\导出.json"
export --db "$db" -o "$w\\导出" --format csv
import --db "$db" "$w\\导出.json"
import --db "$db" --dry-run "$w\\导出"
sheet --id 1 --db "$db" -o "$w\\计算书.pdf"
init
EOF
    ls -l "$dir" "$dir/导出"
    [ -f "$dir/计算书.pdf" ] && pdffonts "$dir/计算书.pdf" &&
        pdftoppm -png -r 70 -singlefile "$dir/计算书.pdf" "$build/wine-sheet" &&
        echo "sheet rendered to $build/wine-sheet.png"
    # On a terminal Wine gives the program a console: its text must come out as Chinese.
    echo "\$ envcat.exe list --constructions --db ... (on a console)"
    script -qec "env -u WINEPATH $wine '$envcat' list --constructions --db '$db'" \
        "$build/wine-console.log" >/dev/null
    if grep -q "外墙" "$build/wine-console.log"; then
        grep -m1 "外墙" "$build/wine-console.log" | tr -d '\033' | sed 's/\[?25[lh]//g'
    else
        echo "the console shows no Chinese text (see $build/wine-console.log)"
        failed=1
    fi
    # The default catalog and settings: %APPDATA%\envcat.
    ls -l "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/envcat/ || failed=1
    # A PostgreSQL catalog through libpq, when a (throwaway) server is named.
    if [ -n "${ENVCAT_TEST_PG:-}" ]; then
        for cmd in init info; do
            echo "\$ envcat.exe $cmd --db \$ENVCAT_TEST_PG"
            packaged "$envcat" $cmd --db "$ENVCAT_TEST_PG" || { echo "exit $?"; failed=1; }
        done
    fi
    return $failed
}

run_host() {
    local display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    local xvfb=$!
    sleep 1
    local db shot="$build/wine-host-constructions.png" rc=0 rc2=0
    db="sqlite:$(winpath "$build/wine-cli/工程资料 测试")\\围护结构.db"
    rm -f "$shot"
    DISPLAY=$display packaged "$package_dir/envcat-host.exe" --db "$db" --open constructions \
        --screenshot "$(winpath "$shot")" || rc=$?
    echo "--- entry_host.exe"
    $wine "$build/app/host/entry_host.exe" "$(winpath "$build/app/host/envcat.dll")" || rc2=$?
    kill "$xvfb"
    echo "envcat-host.exe: exit $rc, screenshot $shot; entry_host.exe: exit $rc2"
    [ $rc = 0 ] && [ -f "$shot" ] && [ $rc2 = 0 ]
}

test_windows() {
    prefix="$cache/prefix-$(key_of_prefix)"
    package_dir="$build/package/envcat-$(version_of_tree)-windows-x64"
    [ -d "$package_dir" ] || { echo "no package: run scripts/windows.sh package" >&2; exit 1; }
    wine_setup
    : >"$build/no-system-settings.ini"
    local failed=0
    run_suites || failed=1
    run_cli || failed=1
    run_host || failed=1
    local setup="$build/envcat-$(version_of_tree)-windows-x64-setup.exe"
    if [ -f "$setup" ]; then
        echo "--- the installer, silently, then the installed envcat.exe"
        $wine "$setup" /S && /usr/lib/wine/wineserver -w &&
            packaged 'C:\Program Files\envcat\envcat.exe' info || failed=1
    fi
    return $failed
}

case "$step" in
deps) deps ;;
build) build ;;
package) package ;;
test) test_windows ;;
all) deps && build && package && test_windows ;;
*)
    echo "usage: scripts/windows.sh [deps|build|package|test|all]" >&2
    exit 2
    ;;
esac
