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

# apt fetches sources only with source entries beside the binary ones: adds
# them, for the same mirrors and suites and in the format the binary entries use.
add_source_entries() {
    apt-get source --print-uris -qq libjpeg-turbo > /dev/null 2>&1 && return 0
    local sources entries
    entries=$(mktemp)
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
        sed -n 's/^Types:.*/Types: deb-src/; /^Types:\|^URIs:\|^Suites:\|^Components:\|^Signed-By:\|^$/p' \
            /etc/apt/sources.list.d/debian.sources > "$entries"
        sources=/etc/apt/sources.list.d/zakhod-deb-src.sources
    else
        grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$entries"
        sources=/etc/apt/sources.list.d/zakhod-deb-src.list
    fi
    echo "Adding source entries for apt: $sources"
    "${SUDO[@]}" cp "$entries" "$sources"
    "${SUDO[@]}" chmod 644 "$sources"
    rm -f "$entries"
    "${SUDO[@]}" apt-get update -qq
}

# debian_source PACKAGE FOLDER prints the folder of Debian's source of
# PACKAGE unpacked in FOLDER, fetching it the first time.
debian_source() {
    local folder
    folder=$(compgen -G "$2/$1-[0-9]*/" | sort -V | tail -n 1 || true)
    if [[ -z $folder ]]; then
        add_source_entries >&2
        (cd "$2" && apt-get source -qq "$1" > /dev/null)
        folder=$(compgen -G "$2/$1-[0-9]*/" | sort -V | tail -n 1)
    fi
    echo "${folder%/}"
}
