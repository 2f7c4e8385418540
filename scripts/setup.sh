# Shared by scripts/run and scripts/test: install what is missing, then
# configure and build into build/. Sourced, not run.

VELMORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VELMORA_BUILD="${VELMORA_BUILD:-$VELMORA_ROOT/build}"

# Debian 12 packages the build and the tests need.
VELMORA_PACKAGES=(
    cmake ninja-build g++ ccache clang-format
    qt6-base-dev qt6-svg-dev libgl-dev qt6-translations-l10n libpcre2-dev libicu-dev pkg-config
    fonts-liberation fonts-dejavu-core
    poppler-utils xvfb xauth openbox
    desktop-file-utils appstream shared-mime-info libxml2-utils dpkg-dev
)

velmora_missing_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$p")
    done
    echo "${missing[@]}"
}

# velmora_install PACKAGE...: installs the ones that are missing, as root; otherwise
# prints the exact command and stops.
velmora_install() {
    local missing
    missing=$(velmora_missing_packages "$@")
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
        exit 1
    fi
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    # shellcheck disable=SC2086
    apt-get install -y -q --no-install-recommends $missing
}

velmora_build() {
    velmora_install "${VELMORA_PACKAGES[@]}"
    local jobs
    jobs=$(nproc 2>/dev/null || echo 2)
    if [ ! -f "$VELMORA_BUILD/build.ninja" ]; then
        cmake -S "$VELMORA_ROOT" -B "$VELMORA_BUILD" -G Ninja "$@"
    fi
    cmake --build "$VELMORA_BUILD" -j "$jobs"
}
