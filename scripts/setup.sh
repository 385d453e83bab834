#!/usr/bin/env bash
# Installs the Debian packages envcat needs (only the missing ones), then configures
# and builds. Idempotent. Usage: scripts/setup.sh [BUILD_DIR]
# ENVCAT_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"

packages=(
    cmake ninja-build g++ pkg-config ccache
    libsqlite3-dev libsoci-dev libboost-dev libpq-dev postgresql
    libwxgtk3.2-dev nlohmann-json3-dev libcairo2-dev libharfbuzz-dev libexpat1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth fonts-noto-cjk python3 wx3.2-i18n openbox poppler-utils locales
    dpkg-dev lintian python3-clang-14
    # the package test: make builds the -dev package's example host; DejaVu is the set
    # of fonts without a CJK face that a sheet must be refused with
    make fonts-dejavu-core
    # GNU time: bench/scale.sh reads each command's peak memory from its -v report.
    time
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "installing: ${missing[*]}"
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

# ccache hits across clones in other folders.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
sanitize=OFF
[ "${ENVCAT_SANITIZE:-0}" = "1" ] && sanitize=ON
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DENVCAT_WERROR=ON -DENVCAT_SANITIZE="$sanitize" >/dev/null
cmake --build "$build"
