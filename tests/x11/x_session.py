"""What the real-X checks share: a program of ours started under a window
manager, or with none, on an X server of its own, in a fresh home, and the
pointer and window look-ups they drive it with (xdotool, xwininfo, xprop)."""
import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "atspi"))
from toolbar_tree import start_x_server  # noqa: E402


class NotStarted(Exception):
    """The X server or the window manager could not be started."""


def run(env, *command):
    return subprocess.run(command, env=env, capture_output=True, text=True, timeout=20).stdout


def find_window(env, name, seconds=15):
    until = time.time() + seconds
    while time.time() < until:
        ids = run(env, "xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(name)).split()
        if ids:
            return ids[0]
        time.sleep(0.2)
    return None


def screen_rect(env, window):
    """The window's absolute left, top, width and height."""
    info = run(env, "xwininfo", "-id", window)
    value = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
    return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))


def wait_for_window_manager(env, seconds=10):
    until = time.time() + seconds
    while time.time() < until:
        if "window id" in run(env, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK"):
            return True
        time.sleep(0.2)
    return False


def drag(env, start, *points):
    """Presses at start, moves in small steps through the points, releases at the last."""
    run(env, "xdotool", "mousemove", str(start[0]), str(start[1]))
    time.sleep(0.3)
    run(env, "xdotool", "mousedown", "1")
    time.sleep(0.2)
    here = start
    for point in points:
        for i in range(1, 16):
            x = here[0] + (point[0] - here[0]) * i // 15
            y = here[1] + (point[1] - here[1]) * i // 15
            run(env, "xdotool", "mousemove", str(x), str(y))
            time.sleep(0.04)
        here = point
        time.sleep(0.3)
    run(env, "xdotool", "mouseup", "1")
    time.sleep(0.6)


@contextlib.contextmanager
def program_under(program, manager, prefix):
    """Starts an X server of its own, the window manager (its command line;
    None for a bare server with no window manager at all) and the program in
    a fresh home named from `prefix`; gives the environment that reaches
    them. Raises NotStarted when the server or the window manager does not
    come up. All it started goes at the end."""
    server, display = start_x_server()
    if not server:
        raise NotStarted("no X server")
    home = tempfile.mkdtemp(prefix=prefix)
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), QT_QPA_PLATFORM="xcb")
    processes = []
    try:
        if manager:
            processes.append(subprocess.Popen(manager, env=env, cwd=home,
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            if not wait_for_window_manager(env):
                raise NotStarted("%s did not start" % manager[0])
        with open(os.path.join(home, "program.log"), "wb") as log:
            processes.insert(0, subprocess.Popen([program], env=env, cwd=home, stdout=log, stderr=subprocess.STDOUT))
        yield env
    finally:
        for process in processes:
            process.kill()
            process.wait()
        server.kill()
        server.wait()
        shutil.rmtree(home, ignore_errors=True)
