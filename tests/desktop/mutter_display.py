#!/usr/bin/python3
# GNOME's compositor, headless, through its D-Bus interfaces:
#   mutter_display.py scale S      gives its one output the scale S;
#   mutter_display.py shot FILE    writes a frame of that output as PNG,
#                                  recorded through its screen cast (PipeWire).
import subprocess
import sys

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(name, path, interface, method, arguments=None):
    return bus.call_sync(name, path, interface, method, arguments, None, Gio.DBusCallFlags.NONE, 10000, None)


DISPLAY_CONFIG = ('org.gnome.Mutter.DisplayConfig', '/org/gnome/Mutter/DisplayConfig', 'org.gnome.Mutter.DisplayConfig')
serial, monitors, _, _ = call(*DISPLAY_CONFIG, 'GetCurrentState').unpack()
(connector, _, _, _), modes, _ = monitors[0]

if sys.argv[1:2] == ['scale']:
    mode = next(m for m in modes if m[6].get('is-current'))
    scale = float(sys.argv[2])
    if scale not in mode[5]:
        sys.exit(f'mutter_display: {connector} in {mode[0]} takes the scales {mode[5]}, not {scale}')
    call(*DISPLAY_CONFIG, 'ApplyMonitorsConfig', GLib.Variant('(uua(iiduba(ssa{sv}))a{sv})', (
        serial, 1, [(0, 0, scale, 0, True, [(connector, mode[0], {})])], {})))
    print(f'{connector} {mode[0]} at scale {scale}')
elif sys.argv[1:2] == ['shot']:
    CAST = 'org.gnome.Mutter.ScreenCast'
    session = call(CAST, '/org/gnome/Mutter/ScreenCast', CAST, 'CreateSession',
                   GLib.Variant('(a{sv})', ({},))).unpack()[0]
    stream = call(CAST, session, CAST + '.Session', 'RecordMonitor',
                  GLib.Variant('(sa{sv})', (connector, {}))).unpack()[0]
    loop = GLib.MainLoop()
    nodes = []

    def added(_connection, _sender, _path, _interface, _signal, parameters):
        nodes.append(parameters.unpack()[0])
        loop.quit()

    bus.signal_subscribe(CAST, CAST + '.Stream', 'PipeWireStreamAdded', stream, None, 0, added)
    call(CAST, session, CAST + '.Session', 'Start')
    GLib.timeout_add(10000, loop.quit)
    loop.run()
    if not nodes:
        sys.exit('mutter_display: the screen cast gave no stream')
    subprocess.run(['gst-launch-1.0', '-q', 'pipewiresrc', f'path={nodes[0]}', 'num-buffers=3', '!', 'videoconvert',
                    '!', 'pngenc', 'snapshot=true', '!', 'filesink', f'location={sys.argv[2]}'], timeout=30, check=True)
    call(CAST, session, CAST + '.Session', 'Stop')
    print(sys.argv[2])
else:
    sys.exit('usage: mutter_display.py scale S | shot FILE')
