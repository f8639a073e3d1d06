#!/usr/bin/python3
"""Reads the running program back through the accessibility bus, as a screen
reader does: every control's name, role, description (its tooltip), enabled
state and place in the main window.

The bus carries no object names, so a control is known by its place: the
table below gives each control of the main window its place in the window's
client area (left, top, width, height, after the small corrections made at
load). Where several controls share one place (the AUTO buttons, the list's
toggle pictures) the name stands for the one a user sees there: the topmost
showing one. A control that is not at its place is not found, so every check
is also a check of the layout.

    a11y.py wait-app PID SECONDS
    a11y.py dump PID
    a11y.py center PID NAME              "X Y" on the screen, for xdotool
    a11y.py windows PID                  each top-level window: name, showing
    a11y.py activate PID NAME            the control's own action (a press),
                                         for sessions without xdotool
    a11y.py expect PID SECONDS NAME=FIELD=VALUE ...
        waits until every named control's field has its value; FIELD is one
        of name, description, role, enabled (true/false)

Commands that wait poll with a bound and, when it runs out, print what they
saw last, so a failure says why.
"""

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

# A call the program does not answer fails after this long instead of the
# library's default of 25 s, so a hung program cannot eat the test's time.
Atspi.set_timeout(3000, 10000)

POLL = 0.1


def _places():
    p = {
        "imgFILE": (16, 7, 38, 27),
        "lblADD": (64, 8, 225, 25),
        "cmdOPEN": (296, 8, 145, 25),
        "imgMIV": (294, 71, 49, 46),
        "cmdEDIT": (352, 72, 89, 25),
        "cmdEND": (352, 104, 89, 41),
        "cmdAUTO": (294, 122, 49, 17),
        "imgDSKoc": (297, 144, 44, 12),
        "lblVOL_0": (16, 168, 209, 25),
        "imgICON": (232, 168, 32, 32),
        "lblVOL_1": (272, 168, 169, 17),
        "lblVOL_2": (272, 184, 65, 17),
        "lblVOL_3": (336, 184, 105, 17),
        "Label1": (24, 194, 193, 17),
    }
    for r in range(11):
        top = 40 if r == 0 else 208 + 16 * (r - 1)
        p[f"lblNUM_{r}"] = (16, top, 25, 17)
        p[f"lblDSKt_{r}"] = (40, top, 177, 17)
        p[f"lblDSKm_{r}"] = (216, top, 49, 17)
        p[f"lblDSKa_{r}"] = (264, top, 177, 17)
    return p


PLACES = _places()
NAME_AT = {place: name for name, place in PLACES.items()}


class Overdue(Exception):
    pass


def find_app(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        try:
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            # An application that went away while we looked.
            continue
    return None


def children(acc):
    try:
        n = acc.get_child_count()
    except GLib.Error:
        return []
    out = []
    for i in range(n):
        try:
            c = acc.get_child_at_index(i)
        except GLib.Error:
            continue
        if c is not None:
            out.append(c)
    return out


def extents(acc):
    e = Atspi.Component.get_extents(acc, Atspi.CoordType.SCREEN)
    return (e.x, e.y, e.width, e.height)


def describe(acc, origin):
    states = acc.get_state_set()
    x, y, w, h = extents(acc)
    return {
        "role": acc.get_role_name(),
        "name": acc.get_name(),
        "description": acc.get_description(),
        "enabled": states.contains(Atspi.StateType.SENSITIVE),
        "showing": states.contains(Atspi.StateType.SHOWING),
        "screen": (x, y, w, h),
        "place": (x - origin[0], y - origin[1], w, h),
    }


def main_window(app):
    """The program's main window: of its top-level windows, the one with the
    most controls (the splash window and the edit panel have few)."""
    best, count = None, -1
    for top in children(app):
        n = top.get_child_count()
        if n > count:
            best, count = top, n
    return best


def snapshot(pid, deadline=None):
    """The main window's controls, fresh from the bus: a list of every
    control in the window's order, and the seen ones by their name."""
    app = find_app(pid)
    if app is None:
        return None, None
    # The library caches names and states and trusts the program's change
    # events; a poll must see what the program holds now.
    app.clear_cache()
    window = main_window(app)
    if window is None:
        return None, None
    origin = extents(window)
    every, seen = [], {}
    for c in children(window):
        # A program that stops answering makes every call wait for the
        # timeout; a poll that runs past its bound gives up instead of asking
        # each control in turn.
        if deadline is not None and time.monotonic() > deadline:
            raise Overdue()
        try:
            d = describe(c, origin)
        except GLib.Error:
            continue
        d["id"] = NAME_AT.get(d["place"], "")
        every.append(d)
        # Later children lie above earlier ones, so the last showing control
        # at a place is the one seen there.
        if d["id"] and d["showing"]:
            seen[d["id"]] = d
    return every, seen


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            # The state follows the command name in brackets; Z is a process
            # that has ended and waits for its parent.
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def field_text(control, field):
    v = control.get(field)
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, tuple):
        return ",".join(str(x) for x in v)
    return "" if v is None else str(v)


def cmd_wait_app(pid, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            if find_app(pid) is not None:
                return 0
        except GLib.Error:
            pass
        time.sleep(POLL)
    print(f"no application of pid {pid} on the accessibility bus after {seconds} s", file=sys.stderr)
    return 1


def cmd_dump(pid):
    every, _ = snapshot(pid)
    if every is None:
        print(f"no application of pid {pid} on the accessibility bus", file=sys.stderr)
        return 1
    for d in every:
        flags = ("enabled" if d["enabled"] else "disabled") + (" showing" if d["showing"] else "")
        print(
            f"{d['id'] or '-':12} [{d['role']}] name={d['name']!r} desc={d['description']!r} "
            f"{flags} at={field_text(d, 'place')}"
        )
    return 0


def cmd_center(pid, name):
    _, seen = snapshot(pid)
    c = (seen or {}).get(name)
    if c is None:
        print(f"{name} is not seen at its place", file=sys.stderr)
        return 1
    x, y, w, h = c["screen"]
    print(x + w // 2, y + h // 2)
    return 0


def cmd_windows(pid):
    app = find_app(pid)
    if app is None:
        print(f"no application of pid {pid} on the accessibility bus", file=sys.stderr)
        return 1
    app.clear_cache()
    for top in children(app):
        try:
            showing = top.get_state_set().contains(Atspi.StateType.SHOWING)
            print(f"{top.get_name()}\t{'showing' if showing else 'hidden'}\t{top.get_child_count()}")
        except GLib.Error:
            continue
    return 0


def cmd_activate(pid, name):
    app = find_app(pid)
    if app is None:
        print(f"no application of pid {pid} on the accessibility bus", file=sys.stderr)
        return 1
    app.clear_cache()
    window = main_window(app)
    origin = extents(window)
    for c in children(window):
        try:
            d = describe(c, origin)
        except GLib.Error:
            continue
        if NAME_AT.get(d["place"]) == name and d["showing"]:
            Atspi.Action.do_action(c, 0)
            return 0
    print(f"{name} is not seen at its place", file=sys.stderr)
    return 1


def cmd_expect(pid, seconds, wants):
    checks = [tuple(w.split("=", 2)) for w in wants]
    for c in checks:
        if len(c) != 3 or c[0] not in PLACES:
            print(f"not a check of a known control: {'='.join(c)}", file=sys.stderr)
            return 2
    deadline = time.monotonic() + seconds
    wrong = []
    while True:
        try:
            _, seen = snapshot(pid, deadline + 5)
            if seen is None:
                wrong = [f"no main window of pid {pid} on the accessibility bus"]
            else:
                wrong = []
                for name, field, value in checks:
                    c = seen.get(name)
                    if c is None:
                        wrong.append(f"{name}: not seen at its place {PLACES[name]}")
                    elif field_text(c, field) != value:
                        wrong.append(f"{name}.{field} is {field_text(c, field)!r}, not {value!r}")
                if not wrong:
                    return 0
        except GLib.Error as e:
            wrong = [f"the bus failed: {e}"]
        except Overdue:
            wrong = ["the program did not answer on the bus in time"]
        if not alive(pid):
            wrong.append("the program has ended")
            break
        if time.monotonic() >= deadline:
            break
        time.sleep(POLL)
    for line in wrong:
        print(line, file=sys.stderr)
    return 1


def main(argv):
    try:
        cmd, pid = argv[1], int(argv[2])
        if cmd == "wait-app":
            return cmd_wait_app(pid, float(argv[3]))
        if cmd == "dump":
            return cmd_dump(pid)
        if cmd == "center":
            return cmd_center(pid, argv[3])
        if cmd == "windows":
            return cmd_windows(pid)
        if cmd == "activate":
            return cmd_activate(pid, argv[3])
        if cmd == "expect":
            return cmd_expect(pid, float(argv[3]), argv[4:])
    except (IndexError, ValueError):
        pass
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
