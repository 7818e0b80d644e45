# Installs the Debian packages that are missing; sourced by ./kestrix and the helper scripts.

build_packages=(build-essential cmake ninja-build qt6-base-dev libgl-dev fonts-dejavu-core
    fonts-liberation libtomlplusplus-dev)
test_packages=(clang libclang-rt-14-dev libbenchmark-dev desktop-file-utils dpkg-dev)

ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing Debian packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}
