#!/usr/bin/env python3
"""Drags a docked toolbar of a program of ours off its dock to the bare desktop
outside the program's windows, with the pointer of a real X server under a
window manager, and checks that the floating frame ends under the pointer.

Usage: toolbar_drag_out.py PROGRAM

The program is the dock host: its window shows a dock whose second row holds
the File toolbar, whose drag handle lies at (5, 36) in the window. Two drags:
the docked toolbar to a desktop point below the window; then its floating
frame by the caption back into the dock and out again to another desktop
point, in one drag (the frame hides while the toolbar is docked and is shown
anew). A window manager is what makes the fault show: it maps a new window
some time after the program has asked, and until then the program cannot
hold the pointer for it.

Exits 0 when the frame ends under the pointer both times, 1 when it does not,
77 (skipped) when Xvfb, openbox, xdotool or xwininfo is missing.
"""
import os
import shutil
import sys

from x_session import NotStarted, drag, find_window, program_under, screen_rect

SKIP = 77
HANDLE = (5, 36)  # the File toolbar's drag handle, in the dock host's window


def frame_under(env, point):
    frame = find_window(env, "File", 5)
    if not frame:
        print("no floating File frame after the drag to %s" % (point,))
        return None
    left, top, width, height = screen_rect(env, frame)
    print("floating frame at (%d, %d) %d x %d, released at %s" % (left, top, width, height, point))
    if not (left <= point[0] < left + width and top <= point[1] < top + height):
        print("the frame is not under the pointer")
        return None
    return (left, top)


def check(env):
    window = find_window(env, "Dock host")
    if not window:
        print("the dock host's window did not appear")
        return 1
    left, top, width, height = screen_rect(env, window)
    handle = (left + HANDLE[0], top + HANDLE[1])
    below = (left + width // 2, top + height + 300)
    drag(env, handle, below)
    at = frame_under(env, below)
    if not at:
        return 1
    caption = (at[0] + 20, at[1] + 6)
    elsewhere = (left + width + 200, top + height + 150)
    drag(env, caption, (left + 60, top + 36), elsewhere)
    return 0 if frame_under(env, elsewhere) else 1


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    for tool in ("openbox", "xdotool", "xwininfo", "xprop"):
        if not shutil.which(tool):
            print("%s is missing: skipped" % tool)
            return SKIP
    try:
        with program_under(program, ["openbox", "--sm-disable"], "toolbar-drag-out-") as env:
            return check(env)
    except NotStarted as reason:
        print("%s: skipped" % reason)
        return SKIP


if __name__ == "__main__":
    sys.exit(main())
