# Sourced by the set-up scripts: install_missing PACKAGE... installs, through
# apt-get and without recommends, those of Debian's packages not installed yet.
# SUDO holds the command that runs as root (empty when already root).
SUDO=()
[[ $(id -u) == 0 ]] || SUDO=(sudo)

install_missing() {
    local package missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [[ ${#missing[@]} -gt 0 ]] || return 0
    echo "Installing: ${missing[*]}"
    "${SUDO[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
