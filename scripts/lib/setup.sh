# Sourced by the README's commands: installs what the build needs, only when it is missing.
set -euo pipefail

ws_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

ws_packages=(
    cmake ninja-build g++ ccache pkg-config mold
    libgtest-dev libgmock-dev libbenchmark-dev
    zlib1g-dev libexpat1-dev libpugixml-dev libsamplerate0-dev
    python3 tzdata file locales
    libpng-dev libjpeg-dev
    libsdl2-dev libcairo2-dev libfontconfig-dev libxext-dev fonts-dejavu-core
    xvfb x11-utils x11-apps python3-xlib xdotool openbox
    sox libsndfile1-dev sndfile-programs mediainfo libxml2-utils
    fonts-liberation2 python3-mido libcdio-dev libcdio-paranoia-dev libcddb2-dev
    librtaudio-dev jackd2
)

ws_install_missing() {
    local missing=()
    for p in "${ws_packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    # python3 may come from elsewhere than Debian; any python3 on the PATH serves the tests.
    if command -v python3 >/dev/null 2>&1; then
        local kept=()
        for p in "${missing[@]}"; do [ "$p" = python3 ] || kept+=("$p"); done
        missing=("${kept[@]+"${kept[@]}"}")
    fi
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo=sudo
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
    fi
}

# Makes a locale some tests read numbers under, when the system lacks it; without it they skip.
ws_make_locale() {
    locale -a 2>/dev/null | grep -qi "^$1\.utf-\?8$" && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo localedef -i "$1" -f "$2" "$1.$2" 2>/dev/null || echo "Could not make the $1.$2 locale; its tests skip."
}

ws_jobs() { nproc 2>/dev/null || echo 2; }

# The compiler cache lives in the user's cache folder, so that every clone on a machine shares it.
ws_use_ccache() {
    export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
    export CCACHE_BASEDIR="$ws_root"
    export CCACHE_NOHASHDIR=1
}
