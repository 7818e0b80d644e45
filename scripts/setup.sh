# Installs the Debian packages that are missing; sourced by ./kestrix and the helper scripts.

build_packages=(build-essential cmake ninja-build qt6-base-dev libgl-dev fonts-dejavu-core
    fonts-liberation libtomlplusplus-dev)
# The tests add a second compiler, the format check's clang-format, the benchmark library, for
# the packaging tests the desktop's own tools, lintian, rpmbuild, rpmlint and rsvg-convert
# (icons), the readers of the checker's reports (Python's json and csv, perl's prove; Chromium's
# print to PDF and poppler's pdfinfo, pdftotext and pdftoppm for worksheets), and an X server
# with a window manager for the title bar test (Xvfb, openbox, xprop).
test_packages=(clang libclang-rt-14-dev clang-format libbenchmark-dev desktop-file-utils dpkg-dev
    librsvg2-bin appstream libxml2-utils shared-mime-info libglib2.0-bin xdg-utils man-db lintian rpm
    rpmlint python3 perl xvfb openbox x11-utils chromium poppler-utils)
# The web tree: the core in WebAssembly (Debian's Emscripten, its system libraries prebuilt in
# the package), Node for the page's build and tests (npm comes with a Node that is not Debian's
# own), and the browser the page's tests drive. The npm packages come from web/package-lock.json.
web_packages=(emscripten nodejs)
web_test_packages=(chromium)
# Only scripts/bench-step.sh needs a display server.
step_bench_packages=(xvfb)

# The web packages, npm too where the Node installed has none of its own, and the npm packages
# of the lock file, when they are not there yet or the lock file has changed (with "ci": always).
ensure_web_packages() { # [ci]
    ensure_packages "${web_packages[@]}"
    command -v npm >/dev/null 2>&1 || ensure_packages npm
    if [ "${1:-}" = ci ] || [ ! -e web/node_modules/.package-lock.json ] ||
        [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
        echo "-- installing the npm packages of web/package-lock.json (npm ci)"
        (cd web && npm ci --no-audit --no-fund)
    fi
}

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
    echo "-- reading Debian's package lists (apt-get update)"
    "${sudo[@]}" apt-get update -q
    # apt shows what it fetches, unpacks and sets up, with a progress bar on a terminal.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        "${missing[@]}"
}
