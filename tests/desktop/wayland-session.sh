# The Wayland sessions of GNOME and KDE Plasma, which start_desktop starts
# when WM names one of them; mutter_display.py and remote_pointer.py beside
# this file speak to GNOME's compositor.

# A Wayland session as GNOME and KDE Plasma log into: their compositor,
# headless on a virtual 1024x768 output, with the X display it offers
# through Xwayland. The checks, and the program started after this, get the
# session's environment as the desktop hands it to the programs it starts:
# XDG_SESSION_TYPE, WAYLAND_DISPLAY, DISPLAY and XAUTHORITY as the compositor
# sets them, and no platform named. SESSION_SCALE sets the output's scale
# (1 when unset): KWin's at its start; GNOME's output is made that many
# times larger and then given the scale through its display configuration
# (mutter_display.py). SESSION_X11_DRAWS_SCALED=1 lets X11 programs draw at
# the output's full resolution, with the matching Xft.dpi, as GNOME's
# settings daemon sets it and as KWin's "apply scaling themselves" does,
# rather than be scaled up; PROGRAM_SCALE is then the scale.
start_wayland_session() {
    chmod 700 "$XDG_RUNTIME_DIR"
    local scale=${SESSION_SCALE:-1}
    if [[ ${SESSION_X11_DRAWS_SCALED:-0} == 1 ]]; then
        mkdir -p "$XDG_RUNTIME_DIR/.config"
        printf '[Xwayland]\nScale=%s\n' "$scale" >"$XDG_RUNTIME_DIR/.config/kwinrc"
    fi
    WM_LOG=$XDG_RUNTIME_DIR/wm.log
    local session=$XDG_RUNTIME_DIR/session-environment compositor desktop
    # The compositor starts this once its X display is up; it stays until
    # stop_desktop, as a session's programs do.
    local reporter="echo \$\$ >$session.pid && env >$session.part && mv $session.part $session && exec sleep 100000"
    case $WM in
        gnome-wayland)
            desktop=GNOME
            compositor=(mutter --wayland --headless --virtual-monitor $((1024 * scale))x$((768 * scale))
                        --wayland-display=zakhod-session
                        -- sh -c "$reporter") ;;
        kde-wayland)
            desktop=KDE
            usable_kwin_wayland
            compositor=(kwin_wayland --virtual --xwayland --width 1024 --height 768 --scale "$scale" --socket zakhod-session
                        --no-lockscreen --no-global-shortcuts --no-kactivities "sh -c '$reporter'") ;;
    esac
    command -v "${compositor[0]}" >/dev/null || fail "${compositor[0]} is not installed (scripts/setup.sh --tests installs it)"
    start_session_bus
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XAUTHORITY HOME="$XDG_RUNTIME_DIR" \
        DBUS_SESSION_BUS_ADDRESS="$SESSION_BUS" "${compositor[@]}" >"$WM_LOG" 2>&1 &
    WM_PID=$!
    for _ in $(seq $((400 * PATIENCE))); do
        [[ -s $session ]] && break
        kill -0 "$WM_PID" 2>/dev/null || break
        sleep 0.05
    done
    [[ -s $session ]] || fail "$WM did not start its session: $(tail -n 5 "$WM_LOG")"
    unset QT_QPA_PLATFORM XAUTHORITY
    local name value
    for name in DISPLAY WAYLAND_DISPLAY XAUTHORITY; do
        value=$(sed -n "s/^$name=//p" "$session")
        [[ -n $value ]] && export "$name=$value"
    done
    [[ -n ${DISPLAY:-} && -n ${WAYLAND_DISPLAY:-} ]] || fail "$WM set no X display beside its Wayland display"
    export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=$desktop XDG_SESSION_DESKTOP=${desktop,,}
    for _ in $(seq 400); do
        wm_name >/dev/null && break
        sleep 0.05
    done
    wm_name >/dev/null || fail "$WM manages no X windows: $(tail -n 5 "$WM_LOG")"
    if [[ $WM == gnome-wayland ]] && ((scale != 1)); then
        DBUS_SESSION_BUS_ADDRESS=$SESSION_BUS /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/mutter_display.py" \
            scale "$scale" >/dev/null || fail "GNOME's output did not take the scale $scale"
    fi
    if [[ ${SESSION_X11_DRAWS_SCALED:-0} == 1 ]]; then
        echo "Xft.dpi: $((96 * scale))" | xrdb -merge || fail "xrdb could not set Xft.dpi"
        PROGRAM_SCALE=$scale
    fi
    if [[ $WM == kde-wayland ]]; then
        # KWin takes the pointer on the frames it draws from its own seat
        # only: the X server's test input reaches the windows' insides.
        FRAMES_TAKE_INPUT=0
    elif ((scale != 1)); then
        # FIXME: once GNOME's headless output has been given a scale, its
        # remote desktop pointer no longer moves at all (mutter 43: the X
        # display never sees it, over a window or not), so the pointer is
        # the X server's test input there too, and the frames' clicks are
        # left out as in KDE's session.
        FRAMES_TAKE_INPUT=0
    else
        # GNOME's compositor takes a remote desktop's pointer as its own.
        coproc REMOTE_POINTER { DBUS_SESSION_BUS_ADDRESS=$SESSION_BUS /usr/bin/python3 \
            "$(dirname "${BASH_SOURCE[0]}")/remote_pointer.py" 2>>"$WM_LOG"; }
        local answer=
        read -r -t $((10 * PATIENCE)) answer <&"${REMOTE_POINTER[0]}" || true
        [[ $answer == ready ]] || fail "no remote desktop pointer on $WM: $(tail -n 3 "$WM_LOG")"
    fi
}

# Debian installs kwin_wayland with a file capability (cap_sys_resource)
# that some machines, containers among them, refuse to execute. There, and
# only there, the capability is taken off, and the test says so.
usable_kwin_wayland() {
    local kwin
    kwin=$(command -v kwin_wayland) || fail "kwin_wayland is not installed (scripts/setup.sh --tests installs it)"
    kwin=$(readlink -f "$kwin")
    "$kwin" --version >/dev/null 2>&1 && return 0
    local capability
    capability=$(getcap "$kwin" 2>/dev/null) || true
    [[ -n $capability ]] || fail "kwin_wayland does not run: $("$kwin" --version 2>&1 | tail -n 1)"
    [[ $(id -u) == 0 ]] || fail "kwin_wayland does not run here with its file capability ($capability), and only root can take it off"
    echo "NOTE: this machine refuses to execute kwin_wayland with its file capability ($capability); taking it off with setcap -r $kwin"
    setcap -r "$kwin" || fail "setcap -r $kwin failed"
    "$kwin" --version >/dev/null 2>&1 || fail "kwin_wayland does not run even without its file capability"
}
