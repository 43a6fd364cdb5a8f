# Shared by run.sh and test.sh: installs the Debian packages the build needs when they are
# missing (with sudo when not root), then configures and builds the given preset.
set -euo pipefail

GRITWHEEL_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
                    libwxgtk3.2-dev xvfb xauth)

install_missing_packages() {
    local missing=()
    for package in "${GRITWHEEL_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    # GRITWHEEL_APT_OPTIONS adds options such as --no-install-recommends.
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq ${GRITWHEEL_APT_OPTIONS:-} \
        "${missing[@]}"
}

configure_and_build() {
    local preset=$1
    cmake --preset "$preset"
    cmake --build --preset "$preset" --parallel
}

# Runs the preset's tests; the window tests get a virtual display when there is none. Without
# -noreset the server resets whenever its last client leaves, and a test that connects just then
# finds no display.
run_tests() {
    local preset=$1
    local display=()
    if [ -z "${DISPLAY:-}" ]; then
        display=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
    fi
    "${display[@]}" ctest --preset "$preset" --parallel "$(nproc)"
}
