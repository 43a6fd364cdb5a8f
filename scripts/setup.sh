# Shared by the scripts: installs the Debian packages the build needs when they are missing
# (with sudo when not root), configures and builds a preset, runs its tests, starts a virtual
# display and runs clean-ups when the script exits.
set -euo pipefail

GRITWHEEL_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
                    libwxgtk3.2-dev libxxhash-dev nlohmann-json3-dev xvfb xauth)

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

# Commands run when the script exits, the last one given first; a script gives its clean-ups
# here instead of a trap of its own, which would replace the others'.
GRITWHEEL_EXIT_COMMANDS=()
run_exit_commands() {
    local command
    for command in "${GRITWHEEL_EXIT_COMMANDS[@]}"; do
        eval "$command" || true
    done
}
at_exit() {
    GRITWHEEL_EXIT_COMMANDS=("$1" "${GRITWHEEL_EXIT_COMMANDS[@]}")
    trap run_exit_commands EXIT
}

# Starts a virtual display for the rest of the script and points DISPLAY at it; it ends when
# the script does. The screen is WIDTHxHEIGHTxDEPTH, 1280x1024x24 when not given. Without
# -noreset the server resets whenever its last client leaves, and a client that connects just
# then finds no display.
start_display() {
    local screen=${1:-1280x1024x24}
    local display_file
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "$screen" -noreset -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    local server=$!
    at_exit "kill $server 2>/dev/null; wait $server 2>/dev/null; rm -f '$display_file'"
    local _
    for _ in $(seq 100); do
        if [ -s "$display_file" ]; then
            local number
            number=$(head -1 "$display_file")
            export DISPLAY=:$number
            return
        fi
        sleep 0.1
    done
    echo "Xvfb did not start" >&2
    return 1
}

# Runs the preset's tests, with any further ctest options; the window tests get a virtual
# display when there is none.
run_tests() {
    local preset=$1
    shift
    if [ -z "${DISPLAY:-}" ]; then
        start_display
    fi
    ctest --preset "$preset" --parallel "$(nproc)" "$@"
}
