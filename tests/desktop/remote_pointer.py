#!/usr/bin/python3
# The pointer of a GNOME session, moved and pressed through its compositor
# as a remote desktop does it (org.gnome.Mutter.RemoteDesktop): unlike the X
# server's test input, this reaches the frames the compositor draws. Reads
# lines "to X Y", "press B" and "release B" (B the X button number: 1, 2 or
# 3) on standard input and answers "ok" to each once the compositor has
# taken it; "ready" once it can.
import sys

from gi.repository import Gio, GLib

BUS_NAME = 'org.gnome.Mutter.RemoteDesktop'
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(path, interface, method, arguments=None):
    return bus.call_sync(BUS_NAME, path, interface, method, arguments, None, Gio.DBusCallFlags.NONE, 5000, None)


# The session lives as long as this connection.
session = call('/org/gnome/Mutter/RemoteDesktop', BUS_NAME, 'CreateSession').unpack()[0]


def send(method, signature=None, *values):
    call(session, BUS_NAME + '.Session', method, GLib.Variant(signature, values) if signature else None)


send('Start')
print('ready', flush=True)
BUTTONS = {'1': 0x110, '2': 0x112, '3': 0x111}  # BTN_LEFT, BTN_MIDDLE, BTN_RIGHT
# Absolute moves want a screen-cast stream; a relative move far past the
# top left corner stops there, and the moves after it count from there.
send('NotifyPointerMotionRelative', '(dd)', -100000.0, -100000.0)
at = (0.0, 0.0)
for line in sys.stdin:
    words = line.split()
    if words[:1] == ['to'] and len(words) == 3:
        to = (float(words[1]), float(words[2]))
        send('NotifyPointerMotionRelative', '(dd)', to[0] - at[0], to[1] - at[1])
        at = to
    elif words[:1] in (['press'], ['release']) and len(words) == 2 and words[1] in BUTTONS:
        send('NotifyPointerButton', '(ib)', BUTTONS[words[1]], words[0] == 'press')
    else:
        sys.exit(f'remote_pointer: cannot read "{line.strip()}"')
    print('ok', flush=True)
