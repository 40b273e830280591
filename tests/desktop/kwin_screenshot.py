#!/usr/bin/python3
# Writes KWin's picture of its whole workspace, at the output's own
# resolution, to the PNG file named on the command line. KWin gives it to
# callers it trusts, or to any when it runs with
# KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1, as the screenshot script starts it.
import os
import struct
import sys
import zlib

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
read_end, write_end = os.pipe()
fds = Gio.UnixFDList.new()
index = fds.append(write_end)
reply, _ = bus.call_with_unix_fd_list_sync(
    'org.kde.KWin', '/org/kde/KWin/ScreenShot2', 'org.kde.KWin.ScreenShot2', 'CaptureWorkspace',
    GLib.Variant('(a{sv}h)', ({'native-resolution': GLib.Variant('b', True)}, index)),
    GLib.VariantType.new('(a{sv})'), Gio.DBusCallFlags.NONE, 10000, fds, None)
# KWin writes the pixels and closes its end; every copy of ours must be
# closed too before the pipe can end.
os.close(write_end)
for fd in fds.steal_fds():
    os.close(fd)
image = reply.unpack()[0]
with os.fdopen(read_end, 'rb') as pipe:
    data = pipe.read()
width, height, stride = image['width'], image['height'], image['stride']
if len(data) < height * stride:
    sys.exit(f'kwin_screenshot: {len(data)} bytes for a {width}x{height} picture')
# Qt's 32-bit formats lie in memory as blue, green, red, alpha.
rows = bytearray()
for y in range(height):
    line = data[y * stride:y * stride + width * 4]
    rows += b'\0'
    rgb = bytearray(width * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
    rows += rgb


def chunk(kind, payload):
    return struct.pack('>I', len(payload)) + kind + payload + struct.pack('>I', zlib.crc32(kind + payload))


with open(sys.argv[1], 'wb') as out:
    out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
              + chunk(b'IDAT', zlib.compress(bytes(rows))) + chunk(b'IEND', b''))
print(f'{sys.argv[1]}: {width}x{height}, scale {image["scale"]}')
