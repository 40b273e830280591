# What the tests read off the pixels of the program's windows, and the
# pictures they save of them.

# Number of dark pixels in a rectangle of a window's client area.
dark_pixels() {
    import -window "$1" png:- | convert png:- -crop "$4x$5+$2+$3" +repage -colorspace gray -threshold 50% -negate \
        -format '%[fx:round(mean*w*h)]' info:
}

# Number of dark pixels in the first or the second status line of the
# dial-up window: status_dark 1|2.
status_dark() {
    dark_pixels "$MAIN" 16 $((232 + 16 * ($1 - 1))) 290 13
}

# Whether a window has been drawn: a window not yet drawn is all one colour.
drawn() {
    (( $(import -window "$1" -format '%k' info: 2>/dev/null || echo 0) > 1 ))
}

# Waits until the program has drawn a window.
wait_drawn() {
    retry drawn "$1" || fail "window $1 was not drawn"
}

# With SCREENSHOTS set to a folder, saves a picture of a window with its
# frame.
screenshot() {
    [[ -n ${SCREENSHOTS:-} ]] || return 0
    wait_drawn "$1"
    import -window "$1" -frame "$SCREENSHOTS/$2.png"
}

# With SCREENSHOTS set, saves a picture of the screen where a window and its
# frame lie, with whatever lies over it.
screenshot_area() {
    [[ -n ${SCREENSHOTS:-} ]] || return 0
    wait_drawn "$1"
    local x y w h left right top bottom
    read -r x y w h < <(client_geometry "$1")
    read -r left right top bottom < <(frame_extents "$1")
    import -window root -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" +repage \
        "$SCREENSHOTS/$2.png"
}
