#!/usr/bin/env bash
# The Debian package as a user gets it: made by cpack from the build,
# installed on this machine with apt-get, the installed /usr/games/zakhod
# started on Xvfb under openbox, then removed again whatever happens. It needs
# root or password-less sudo, and will not touch a zakhod already installed.
# Usage: tests/e2e/package.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/../desktop/all.sh"
build=$(cd "${1:?build folder}" && pwd)

if [[ $(id -u) == 0 ]]; then
    as_root=()
elif sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
else
    fail "installing the package needs root or sudo without a password; run the tests as root"
fi
if dpkg-query -W -f='${Status}' zakhod 2>/dev/null | grep -qv 'not-installed'; then
    fail "a zakhod package is already on this machine ($(dpkg-query -W -f='${Status}' zakhod)); remove it first"
fi
[[ ! -e /usr/games/zakhod ]] || fail "/usr/games/zakhod exists already; remove it first"

start_desktop
scratch=$(mktemp -d)
# apt reads a local package as its own unprivileged user.
chmod 755 "$scratch"
installed=0
remove_package() {
    local removed=0
    if [[ $installed == 1 ]]; then
        [[ -n ${PROGRAM_PID:-} ]] && kill "$PROGRAM_PID" 2>/dev/null
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get remove --purge -y -o DPkg::Lock::Timeout=120 zakhod >"$scratch/remove.log" 2>&1 \
            || "${as_root[@]}" dpkg --purge zakhod >>"$scratch/remove.log" 2>&1
        if dpkg-query -W -f='${Status}' zakhod 2>/dev/null | grep -qv 'not-installed' || [[ -e /usr/games/zakhod ]]; then
            cat "$scratch/remove.log" >&2
            echo "FAIL: the package could not be removed again" >&2
            removed=1
        else
            echo "ok: the package is removed again"
        fi
    fi
    rm -rf "$scratch"
    return "$removed"
}
on_exit remove_package
trap 'exit 143' TERM
trap 'exit 130' INT HUP

if ! (cd "$scratch" && timeout 300 cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >cpack.log 2>&1); then
    cat "$scratch/cpack.log" >&2
    fail "cpack -G DEB failed"
fi
debs=("$scratch"/zakhod_*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "cpack made no single package: ${debs[*]}"
deb=${debs[0]}

# The dependencies are the libraries the executable links, found by
# dpkg-shlibdeps; the fonts are built in, so no font package is among them.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libjpeg62-turbo libxcb1; do
    [[ ", $depends," =~ ", $package"[\ ,] ]] || fail "Depends lacks $package: $depends"
done
[[ $depends != *fonts-* ]] || fail "Depends names a font package: $depends"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/games/zakhod >"$scratch/zakhod"
[[ $(file -b "$scratch/zakhod") == *", stripped"* ]] || fail "the packaged executable is not stripped: $(file -b "$scratch/zakhod")"
echo "ok: ${deb##*/} depends on $depends; its executable is stripped"

# Everything it depends on is already here (the build links the same
# libraries), so removing it later leaves the machine as it was.
simulated=$(apt-get install -s --no-install-recommends "$deb" 2>&1) || fail "apt-get cannot install the package: $simulated"
others=$(grep '^Inst ' <<<"$simulated" | grep -v '^Inst zakhod ' || true)
[[ -z $others ]] || fail "installing would also bring in: $others"

installed=1
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive timeout 300 \
    apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=120 "$deb" >"$scratch/install.log" 2>&1 \
    || { cat "$scratch/install.log" >&2; fail "apt-get install failed"; }
[[ $(dpkg-query -W -f='${Status} ${Version}' zakhod) == "install ok installed $(dpkg-deb -f "$deb" Version)" ]] \
    || fail "after apt-get install: $(dpkg-query -W -f='${Status} ${Version}' zakhod)"
[[ $(dpkg -S /usr/games/zakhod) == "zakhod: /usr/games/zakhod" ]] || fail "/usr/games/zakhod does not belong to the package"
echo "ok: apt-get installed the package"

# The menu entry starts the program by name: a session finds it in
# /usr/games through the user's PATH Debian sets (ENV_PATH in login.defs).
command=$(sed -n 's/^Exec=//p' /usr/share/applications/zakhod.desktop)
user_path=$(sed -n 's/^ENV_PATH[[:space:]]\+//p' /etc/login.defs)
[[ $user_path == PATH=* ]] || fail "no ENV_PATH in /etc/login.defs"
found=$(env -i "$user_path" sh -c "command -v $command") || true
[[ $found == /usr/games/zakhod ]] || fail "the menu entry's '$command' is '$found' on the user's $user_path"
start_program env "$user_path" $command
windows=$(mapped_windows)
[[ $(wc -l <<<"$windows") == 1 ]] || fail "expected only the dial-up window, found: $windows"
[[ $(xdotool getwindowname "$MAIN") == "Заход к провайдеру в сети..." ]] || fail "title: $(xdotool getwindowname "$MAIN")"
echo "ok: the installed program, started as its menu entry says, shows the dial-up window"

click_close_box "$MAIN"
wait_exit
[[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS"
echo "ok: its close box ends it with status 0"
