#!/usr/bin/env python3
"""Minimises the window of a program of ours while two of its toolbars float,
and brings it back as a task bar or a window list does, under each window
manager at hand (openbox, metacity) on a real X server; checks that the window
comes back and stays, and that the floating frames hide while it is minimised
and show again with it.

Usage: minimise_restore.py PROGRAM

The program is the dock host: its window shows a dock whose second row holds
the File and Edit toolbars, whose drag handles lie at (5, 36) and (205, 36) in
the window. Both are dragged out to float. Then twice: the window is
minimised (the window manager minimises the frames with it, the program hides
them) and activated again through the window manager (_NET_ACTIVE_WINDOW, as
task bars and window lists ask). A window manager that minimises a window's
owner with it (openbox) is what makes the fault show: a frame shown again as
still minimised took the window away again at once.

Exits 0 when every window manager at hand passes, 1 when one fails, 77
(skipped) when Xvfb, xdotool, xprop, xwininfo or both window managers are
missing.
"""
import os
import shutil
import sys
import time

from x_session import NotStarted, drag, find_window, program_under, run, screen_rect

SKIP = 77
HANDLES = {"File": (5, 36), "Edit": (205, 36)}  # in the dock host's window
MANAGERS = {"openbox": ["openbox", "--sm-disable"], "metacity": ["metacity", "--sm-disable"]}


def wait_until(test, seconds=5.0):
    until = time.time() + seconds
    while time.time() < until:
        if test():
            return True
        time.sleep(0.05)
    return test()


def stays(test, seconds=1.0):
    until = time.time() + seconds
    while time.time() < until:
        if not test():
            return False
        time.sleep(0.05)
    return True


def state(env, window):
    """'Normal', 'Iconic' or 'Withdrawn' (the window manager's WM_STATE), and whether it is mapped."""
    wm_state = run(env, "xprop", "-id", window, "WM_STATE")
    name = "Withdrawn"
    for line in wm_state.splitlines():
        if "window state:" in line:
            name = line.split(":", 1)[1].strip()
    return name, "IsViewable" in run(env, "xwininfo", "-id", window)


def float_toolbars(env, window):
    left, top, width, height = screen_rect(env, window)
    frames = {}
    for i, (name, handle) in enumerate(HANDLES.items()):
        drag(env, (left + handle[0], top + handle[1]), (left + 100 + 250 * i, top + height + 200))
        frame = find_window(env, name, 5)
        if not frame:
            print("the %s toolbar did not float" % name)
            return None
        frames[name] = frame
    return frames


def check(env, manager):
    window = find_window(env, "Dock host")
    if not window:
        print("%s: the dock host's window did not appear" % manager)
        return False
    frames = float_toolbars(env, window)
    if not frames:
        return False
    normal = lambda: state(env, window) == ("Normal", True)
    frames_shown = lambda shown: all(state(env, f)[1] == shown for f in frames.values())
    if not wait_until(lambda: normal() and frames_shown(True)):
        print("%s: the window or the floating frames are not shown after the drags" % manager)
        return False
    for round in (1, 2):
        run(env, "xdotool", "windowminimize", window)
        if not wait_until(lambda: state(env, window) == ("Iconic", False) and frames_shown(False)):
            print("%s, round %d: minimised, the window is %s and the frames are %s" % (
                manager, round, state(env, window), [state(env, f) for f in frames.values()]))
            return False
        run(env, "xdotool", "windowactivate", window)
        if not wait_until(lambda: normal() and frames_shown(True)) or not stays(lambda: normal() and frames_shown(True)):
            print("%s, round %d: brought back, the window is %s and the frames are %s" % (
                manager, round, state(env, window), [state(env, f) for f in frames.values()]))
            return False
    print("%s: the window comes back with its floating toolbars" % manager)
    return True


def run_under(program, manager):
    """True when the check passes, False when it fails, None when it could not run."""
    try:
        with program_under(program, MANAGERS[manager], "minimise-restore-") as env:
            return check(env, manager)
    except NotStarted as reason:
        print("%s: %s" % (manager, reason))
        return None


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    for tool in ("xdotool", "xwininfo", "xprop"):
        if not shutil.which(tool):
            print("%s is missing: skipped" % tool)
            return SKIP
    managers = [m for m in MANAGERS if shutil.which(m)]
    results = [run_under(program, m) for m in managers]
    if False in results:
        return 1
    if True not in results:
        print("no window manager could be run: skipped")
        return SKIP
    return 0


if __name__ == "__main__":
    sys.exit(main())
