# Shared by the scripts: install missing Debian packages, configure and build.
# Source it from the repository root.

VORN_BUILD_PACKAGES="build-essential cmake pkg-config libsdl2-dev libimgui-dev libgl-dev libglu1-mesa-dev libegl-dev
  libgl1-mesa-dri libjpeg62-turbo-dev zlib1g-dev libmpg123-dev libgtest-dev libtinyobjloader-dev"

# Installs the named packages that are not installed yet (needs root or sudo).
vorn_install() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures and builds into ${VORN_BUILD_DIR:-build}; extra arguments go to cmake.
# VORN_TARGET names one target to build instead of everything.
vorn_build() {
    local dir="${VORN_BUILD_DIR:-build}"
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)" ${VORN_TARGET:+--target "$VORN_TARGET"}
}

# The sonames an ELF file names as needed, in its own order.
vorn_needed() { readelf -d "$1" | sed -n 's/^.*(NEEDED).*\[\(.*\)\]$/\1/p'; }

# Whether a soname is one the Linux archive leaves to the system (scripts/linux-system-libs).
vorn_system_lib() {
    if [ -z "${VORN_SYSTEM_LIBS+set}" ]; then
        VORN_SYSTEM_LIBS=()
        local line
        while read -r line; do
            line="${line%%#*}"
            line="${line//[[:space:]]/}"
            [ -n "$line" ] && VORN_SYSTEM_LIBS+=("$line")
        done <scripts/linux-system-libs
    fi
    local p
    for p in "${VORN_SYSTEM_LIBS[@]}"; do
        # shellcheck disable=SC2053  # the pattern is meant to match as a pattern
        [[ "$1" == $p ]] && return 0
    done
    return 1
}
