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

# The release's number (VERSION) and the build's version line as the program prints it with
# --version (cmake/version.cmake): the number and the commit, when this is a git checkout.
vorn_version() { head -n 1 VERSION | tr -d '[:space:]'; }
vorn_version_text() {
    local commit
    commit=$(git describe --always --dirty 2>/dev/null || true)
    echo "vorn $(vorn_version)${commit:+ ($commit)}"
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

# ---- Building Debian's sources of libraries for other targets (scripts/windows, scripts/web) ----
# The callers set CACHE: sources are unpacked into $CACHE/src, logs go to $CACHE/log.

vorn_now() { date +%s.%N; }
vorn_since() { awk -v a="$1" -v b="$(vorn_now)" 'BEGIN { printf "%.1f s", b - a }'; }

# Runs a command with its output in a log file; on failure shows the end of the log and stops.
vorn_logged() {
    local log="$1"; shift
    mkdir -p "$(dirname "$log")"
    # Not inside "if": there bash would ignore set -e within the recipe.
    local status=0
    set +e
    (set -e; "$@") >>"$log" 2>&1
    status=$?
    set -e
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$log" >&2
        echo "scripts: failed: $* (whole log: $log)" >&2
        exit 1
    fi
}

vorn_as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get source needs deb-src entries: mirror the configured deb entries when there are none.
vorn_have_deb_src() { [ -n "$(apt-cache showsrc zlib 2>/dev/null)" ]; }
vorn_ensure_deb_src() {
    vorn_have_deb_src && return 0
    echo "Adding deb-src entries for Debian's sources" >&2
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            vorn_as_root tee /etc/apt/sources.list.d/vorn-deb-src.sources >/dev/null
    fi
    if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | vorn_as_root tee /etc/apt/sources.list.d/vorn-deb-src.list >/dev/null
    fi
    vorn_as_root apt-get update -qq >&2
    vorn_have_deb_src || { echo "no Debian source entries could be set up" >&2; exit 1; }
}

# Fetches and unpacks Debian's source of package $1 into $CACHE/src; prints the tree's path.
# A mirror may lack the newest upload (a security update) or an optional upstream signature:
# versions are tried newest first, and the unpacking does not insist on the signature. apt has
# already checked every file it downloaded against the signed index.
vorn_fetch_source() {
    local name="$1" dir="$CACHE/src/$1" ver tree
    if [ -f "$dir/tree" ] && [ -d "$(cat "$dir/tree")" ]; then cat "$dir/tree"; return 0; fi
    vorn_ensure_deb_src
    local t0; t0=$(vorn_now)
    for ver in $(apt-cache showsrc --only-source "$name" | sed -n 's/^Version: //p' | sort -rVu); do
        rm -rf "$dir" && mkdir -p "$dir"
        (cd "$dir" && apt-get source --download-only -qq "$name=$ver" >>"$CACHE/log/fetch-$name.log" 2>&1) || true
        tree="$dir/$name-${ver#*:}"
        if [ -f "$dir/${name}_${ver#*:}.dsc" ] &&
            dpkg-source --no-check -x "$dir/${name}_${ver#*:}.dsc" "$tree" >>"$CACHE/log/fetch-$name.log" 2>&1; then
            echo "$tree" >"$dir/tree"
            echo "  fetched $name $ver: $(vorn_since "$t0")" >&2
            echo "$tree"
            return 0
        fi
    done
    echo "could not fetch Debian's source of $name (log: $CACHE/log/fetch-$name.log)" >&2
    exit 1
}

# The Debian version of an unpacked source tree.
vorn_tree_version() { dpkg-parsechangelog -l "$1/debian/changelog" -S Version; }
