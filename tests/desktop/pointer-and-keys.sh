# The pointer and the keys as a user would use them on the program's
# windows, and where the buttons the tests press lie.

# Where the buttons the tests press lie, in client coordinates of their
# windows (the middle of each button).
GO_ONLINE=(260 204)          # "Зайти к провайдеру!" of the dial-up window
ADSL=(149 204)               # "ADSL связь" of the dial-up window
SWITCH_OFF=(52 204)          # "Выключить" of the dial-up window
DIALUP_BACKGROUND=(300 140)  # a spot of the dial-up window with no component, nor 10 px to its right
PROGRESS_CANCEL=(101 84)     # "Отмена" of either progress window
ERROR_OK=(125 108)           # "ОК" of the switch-off error
PICTURE_MIDDLE=(200 300)     # the middle of the picture window

# Whether the frames the window manager draws take the tests' pointer.
FRAMES_TAKE_INPUT=1

# How many of the X display's pixels the program draws for one of its own
# (its windows' units, in which the tests give their places): the session's
# scale where X11 programs draw at it.
PROGRAM_SCALE=1

# The pointer as the tests move and press it: the X server's test input,
# or in a GNOME session the remote desktop pointer, which goes through the
# compositor as a user's does.
remote_pointer() {
    local answer=
    echo "$1" >&"${REMOTE_POINTER[1]}"
    read -r -t $((10 * PATIENCE)) answer <&"${REMOTE_POINTER[0]}" || true
    [[ $answer == ok ]] || fail "the compositor's pointer did not take '$1'"
}
pointer_to() {
    if [[ -n ${REMOTE_POINTER_PID:-} ]]; then
        remote_pointer "to $1 $2"
        # The compositor moves the pointer after it has answered; a press
        # sent before the X display sees it there would land where it was.
        # While the compositor drags a window, the X display is not told.
        [[ ${3:-} == --dragging ]] && return 0
        retry pointer_at "$1" "$2" || fail "the pointer did not reach $1,$2: $(xdotool getmouselocation)"
    else
        xdotool mousemove "$1" "$2"
    fi
}
pointer_at() { [[ $(xdotool getmouselocation) == "x:$1 y:$2 "* ]]; }
pointer_press() {
    if [[ -n ${REMOTE_POINTER_PID:-} ]]; then remote_pointer "press ${1:-1}"; else xdotool mousedown "${1:-1}"; fi
}
pointer_release() {
    if [[ -n ${REMOTE_POINTER_PID:-} ]]; then remote_pointer "release ${1:-1}"; else xdotool mouseup "${1:-1}"; fi
}
pointer_click() {
    if [[ -n ${REMOTE_POINTER_PID:-} ]]; then pointer_press "$@"; pointer_release "$@"; else xdotool click "${1:-1}"; fi
}

# Clicks at client coordinates of a window, as the pointer would, with the
# left button or the one given: click_at WINDOW X Y [BUTTON]. The place is
# in the program's units, PROGRAM_SCALE screen pixels each. It does not
# wait: the caller waits for what the click should do.
click_at() {
    local x y w h
    read -r x y w h < <(client_geometry "$1")
    pointer_to "$((x + $2 * PROGRAM_SCALE))" "$((y + $3 * PROGRAM_SCALE))"
    pointer_click "${4:-1}"
}

# Clicks the close box of a window's frame: the window managers the
# tests run put it at the right end of the title bar by default.
click_close_box() {
    local x y w h left right top bottom
    read -r x y w h < <(client_geometry "$1")
    read -r left right top bottom < <(frame_extents "$1")
    pointer_to "$((x + w + right - 12))" "$((y - top / 2))"
    pointer_click 1
}

# Presses a key as a user would, once the window has the keyboard. It does
# not wait: the caller waits for what the key should do.
press_key() {
    wait_active "$1"
    xdotool key "$2"
}

# Opens a window's context menu with a right-click at client coordinates and
# chooses the entry that many steps down: choose_from_menu WINDOW X Y STEPS.
# The keys wait for the menu; it returns once the menu has gone. Two
# right-clicks at one spot within the desktop's double-click time make a
# double click, which opens no menu, and a quick program lets a test come
# back that soon: every other menu is opened 10 pixels to the right.
MENU_SHIFT=0
choose_from_menu() {
    local x=$(( $2 + MENU_SHIFT ))
    MENU_SHIFT=$(( 10 - MENU_SHIFT ))
    click_at "$1" "$x" "$3" 3
    retry shown menu 1 || fail "no menu after a right-click on window $1 at $x,$3"
    for _ in $(seq "$4"); do xdotool key Down; done
    xdotool key Return
    retry shown menu 0 || fail "the menu of window $1 stayed open after choosing an entry"
}

# Chooses the entry that many steps down the dial-up window's context menu,
# opened over its background.
choose_menu_entry() {
    choose_from_menu "$MAIN" "${DIALUP_BACKGROUND[@]}" "$1"
}
