#!/usr/bin/python3
"""Looks at a top-level window of an X display from outside, as a window manager would.

xwindow.py geometry NAME OUT   writes "x y width height" of the window titled NAME to OUT
xwindow.py delete NAME         asks the window to close (WM_DELETE_WINDOW)
Exit status 0 when the window was found, 1 otherwise.
"""
import sys

from Xlib import X, display, protocol


def find(root, name):
    for child in root.query_tree().children:
        try:
            if child.get_wm_name() == name:
                return child
        except Exception:
            pass
        found = find(child, name)
        if found is not None:
            return found
    return None


def main():
    command, name = sys.argv[1], sys.argv[2]
    d = display.Display()
    root = d.screen().root
    window = find(root, name)
    if window is None:
        return 1
    if command == "geometry":
        geometry = window.get_geometry()
        origin = window.translate_coords(root, 0, 0)
        with open(sys.argv[3], "w") as out:
            out.write("%d %d %d %d\n" % (-origin.x, -origin.y, geometry.width, geometry.height))
        return 0
    if command == "delete":
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        d.flush()
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
