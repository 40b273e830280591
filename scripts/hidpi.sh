#!/usr/bin/env bash
# The dial-up window in the Wayland sessions of GNOME and KDE Plasma at
# scale 2, pictured as the compositor shows it:
#   gnome-xwayland.png      through Xwayland, with the Xft.dpi (192) that
#                           GNOME's settings daemon sets at scale 2;
#   gnome-native.png        natively on Wayland (the output's top left quarter, halved:
#                           the compositor puts the window where it likes);
#   kde-xwayland-scaled-up.png    through Xwayland scaled up by KWin, as it
#                           shows X11 programs unless told otherwise;
#   kde-xwayland-drawn-scaled.png through Xwayland drawing at full resolution
#                           itself (KWin's "apply scaling themselves");
#   kde-native.png          natively on Wayland.
# Usage: scripts/hidpi.sh ZAKHOD OUT_DIR
set -euo pipefail
program=$(realpath "${1:?zakhod}")
out=${2:?out dir}
mkdir -p "$out"
out=$(realpath "$out")
here=$(realpath "$(dirname "$0")")
source "$here/packages.sh"
# The session tests' packages, and what GNOME's screen cast needs.
install_missing mutter kwin-wayland xwayland x11-xserver-utils imagemagick python3-gi gir1.2-glib-2.0 \
    pipewire pipewire-bin wireplumber gstreamer1.0-pipewire gstreamer1.0-tools gstreamer1.0-plugins-base \
    gstreamer1.0-plugins-good

# The middle of a 2048x1536 output, where a centred window stands.
MIDDLE=(-crop 700x700+674+418 +repage)

one() {
    local wm=$1 name=$2 x11_scaled=$3 platform=$4
    (
        source "$here/../tests/desktop/all.sh"
        WM=$wm SESSION_SCALE=2 SESSION_X11_DRAWS_SCALED=$x11_scaled KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1
        export KWIN_SCREENSHOT_NO_PERMISSION_CHECKS
        start_desktop
        export DBUS_SESSION_BUS_ADDRESS=$SESSION_BUS
        if [[ $wm == gnome-wayland ]]; then
            pipewire >"$XDG_RUNTIME_DIR/pipewire.log" 2>&1 &
            on_exit "kill $! 2>/dev/null || true"
            retry test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail "PipeWire did not start"
            wireplumber >"$XDG_RUNTIME_DIR/wireplumber.log" 2>&1 &
            on_exit "kill $! 2>/dev/null || true"
        fi
        if [[ $platform == xcb ]]; then
            start_program "$program"
            retry drawn "$MAIN" || fail "the dial-up window was not drawn"
        else
            # On native Wayland the window is drawn once the compositor has
            # answered a frame the program attached a picture to.
            QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$program" 2>"$XDG_RUNTIME_DIR/protocol" &
            PROGRAM_PID=$!
            presented() { grep -A1000 'wl_surface@[0-9]*\.attach(wl_buffer' "$XDG_RUNTIME_DIR/protocol" | grep -q 'wl_callback@[0-9]*\.done('; }
            retry presented || fail "the program drew nothing on the compositor"
        fi
        if [[ $wm == gnome-wayland ]]; then
            /usr/bin/python3 "$here/../tests/desktop/mutter_display.py" shot "$XDG_RUNTIME_DIR/whole.png" >/dev/null
        else
            /usr/bin/python3 "$here/../tests/desktop/kwin_screenshot.py" "$XDG_RUNTIME_DIR/whole.png" >/dev/null
        fi
        if [[ $name == gnome-native ]]; then
            convert "$XDG_RUNTIME_DIR/whole.png" -resize 50% -crop 512x384+0+0 +repage -strip -colors 256 "PNG8:$out/$name.png"
        else
            convert "$XDG_RUNTIME_DIR/whole.png" "${MIDDLE[@]}" -strip -colors 256 "PNG8:$out/$name.png"
        fi
        echo "$out/$name.png"
    )
}
one gnome-wayland gnome-xwayland 1 xcb
one gnome-wayland gnome-native 0 wayland
one kde-wayland kde-xwayland-scaled-up 0 xcb
one kde-wayland kde-xwayland-drawn-scaled 1 xcb
one kde-wayland kde-native 0 wayland
