#!/usr/bin/env python3
"""After a message over a dialog, a click into another field of the dialog
takes the keyboard there, whatever order the X server delivers the press and
the dialog's activation in: on a bare server with no window manager the
click is what activates the dialog again, and the activation comes after the
press; under openbox and metacity the window manager activates the dialog as
the message closes, before the click.

In the editor's bar dialog (チャート情報の設定): 実績数 gets "-5" and OK refuses
it with a message, which Enter closes; then a click into 予定数, select all
and "-3", a click into 実績数 and "1", and OK. The dialog must refuse again
(its message shows) and stay open. Where the activation gave the keyboard
back to the control that had it before the message, "-3" and the rest went
elsewhere and OK accepted and closed the dialog.

Usage: click_after_message.py EDITOR

With AT-SPI at hand the check runs on a private session bus and also reads,
as a screen reader does, that 予定数 shows -3 and 実績数 has not got it.
Exits 0 when it holds with no window manager and under each window manager
at hand, 1 when it fails in one, 77 (skipped) when Xvfb, xdotool or xwininfo
is missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from x_session import NotStarted, program_under, run, screen_rect

SKIP = 77
DIALOG = "チャート情報の設定"
# In the editor's window: the first row's band in the chart, a day after the first.
ROW_BAND = (313, 152)
# In the dialog's window.
PLANNED, ACTUAL, OK = (135, 20), (135, 46), (217, 302)
MANAGERS = {"no window manager": None, "openbox": ["openbox", "--sm-disable"],
            "metacity": ["metacity", "--sm-disable"]}


def wait_for(what, seconds=8.0):
    until = time.time() + seconds
    while time.time() < until:
        found = what()
        if found:
            return found
        time.sleep(0.1)
    return what()


def windows(env, pattern):
    return run(env, "xdotool", "search", "--onlyvisible", "--name", pattern).split()


def click(env, window_rect, point):
    run(env, "xdotool", "mousemove", str(window_rect[0] + point[0]), str(window_rect[1] + point[1]))
    time.sleep(0.2)
    run(env, "xdotool", "click", "1")
    time.sleep(0.4)


def keys(env, *names):
    for name in names:
        run(env, "xdotool", "key", name)
        time.sleep(0.2)


def typed(env, text):
    run(env, "xdotool", "type", "--delay", "80", "--", text)
    time.sleep(0.4)


def open_bar_dialog(env):
    """A row and a bar on it, the bar selected, and its dialog opened from
    the menu; the dialog's window, or None."""
    main = wait_for(lambda: windows(env, r"\.xml$"), 20)
    if not main:
        print("the editor's window did not appear")
        return None
    rect = screen_rect(env, main[0])
    click(env, rect, (rect[2] // 2, rect[3] - 8))  # the status bar: the window takes the keyboard
    keys(env, "ctrl+a", "ctrl+h")  # 項目の追加, then チャートの追加 waits for a click on a band
    click(env, rect, ROW_BAND)
    click(env, rect, ROW_BAND)  # selects the bar put there
    keys(env, "alt+e", "t")  # 編集, チャート情報の設定
    dialog = wait_for(lambda: windows(env, "^%s$" % DIALOG))
    if len(dialog) != 1:
        print("the bar dialog did not open (windows named %s: %s)" % (DIALOG, dialog))
        return None
    return dialog[0]


def message_over(env, dialog):
    """The message box over the dialog (a window of the same title), or None."""
    others = [w for w in windows(env, "^%s$" % DIALOG) if w != dialog]
    return others[0] if others else None


def field_texts(pyatspi):
    """予定数 and 実績数 as a screen reader reads them in the dialog; None when not found."""
    from dialog_tree import children, find
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        try:
            for window in children(app):
                planned = find(window, "text", "予定数") if window.name == DIALOG else None
                if planned is not None:
                    actual = find(window, "text", "実績数")
                    text = lambda node: node.queryText().getText(0, -1)
                    return text(planned), text(actual) if actual is not None else None
        except Exception:
            continue
    return None


def check(env, manager, pyatspi):
    dialog = open_bar_dialog(env)
    if not dialog:
        return False
    rect = screen_rect(env, dialog)
    click(env, rect, ACTUAL)
    keys(env, "ctrl+a")
    typed(env, "-5")
    click(env, rect, OK)
    if not wait_for(lambda: message_over(env, dialog)):
        print("%s: OK took 実績数 -5 without a message" % manager)
        return False
    keys(env, "Return")
    if not wait_for(lambda: not message_over(env, dialog)):
        print("%s: Enter did not close the message" % manager)
        return False
    time.sleep(0.5)
    click(env, rect, PLANNED)
    keys(env, "ctrl+a")
    typed(env, "-3")
    click(env, rect, ACTUAL)
    typed(env, "1")
    click(env, rect, OK)
    wait_for(lambda: message_over(env, dialog) or not windows(env, "^%s$" % DIALOG), 5)
    if not message_over(env, dialog):
        shown = "open" if windows(env, "^%s$" % DIALOG) else "closed"
        print("%s: OK did not refuse 予定数 -3: no message, the dialog is %s" % (manager, shown))
        return False
    if pyatspi is not None:
        texts = wait_for(lambda: field_texts(pyatspi), 5)
        print("%s: 予定数 %r, 実績数 %r" % (manager, *(texts or (None, None))))
        if not texts or texts[0] != "-3" or "3" in (texts[1] or ""):
            print("%s: the fields do not read as typed" % manager)
            return False
    print("%s: the click took the keyboard to 予定数 and OK refused -3 again" % manager)
    return True


def run_under(program, manager, pyatspi):
    """True when the check passes, False when it fails, None when it could not run."""
    try:
        with program_under(program, MANAGERS[manager], "click-after-message-") as env:
            return check(env, manager, pyatspi)
    except NotStarted as reason:
        print("%s: %s" % (manager, reason))
        return None


def checks(program):
    pyatspi = None
    if "--inner" in sys.argv:
        import pyatspi
    results = {}
    for manager in MANAGERS:
        if MANAGERS[manager] and not shutil.which(MANAGERS[manager][0]):
            continue
        results[manager] = run_under(program, manager, pyatspi)
    if False in results.values():
        return 1
    if results.get("no window manager") is None:
        print("no X server could be run: skipped")
        return SKIP
    return 0


def on_private_bus(program):
    """The checks again on a session bus of their own, where the editor's
    accessibility tree can be read; None when there is no such bus or no
    AT-SPI."""
    dbus_run_session = shutil.which("dbus-run-session")
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        pyatspi = None
    if not dbus_run_session or pyatspi is None:
        return None
    runtime = tempfile.mkdtemp(prefix="click-after-message-bus-")
    os.chmod(runtime, 0o700)
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "DISPLAY"):
        env.pop(name, None)
    try:
        command = [dbus_run_session, "--", sys.executable, os.path.abspath(__file__), program, "--inner"]
        return subprocess.run(command, env=env, timeout=170).returncode
    finally:
        shutil.rmtree(runtime, ignore_errors=True)


def main():
    arguments = [a for a in sys.argv[1:] if a != "--inner"]
    if len(arguments) != 1:
        print(__doc__)
        return 2
    program = os.path.abspath(arguments[0])
    for tool in ("xdotool", "xwininfo"):
        if not shutil.which(tool):
            print("%s is missing: skipped" % tool)
            return SKIP
    if "--inner" not in sys.argv:
        result = on_private_bus(program)
        if result is not None:
            return result
        print("AT-SPI or a private session bus is missing: the fields are not read")
    return checks(program)


if __name__ == "__main__":
    sys.exit(main())
