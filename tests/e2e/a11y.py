#!/usr/bin/python3
"""Reads the running program back through the accessibility bus, as a screen
reader does: every control's name, role, description (its tooltip), enabled
state and place.

The bus carries no object names, so a control of the main window is known by
its place: the table below gives each control its place in the window's
client area (left, top, width, height, after the small corrections made at
load). Where several controls share one place (the AUTO buttons, the list's
toggle pictures) the name stands for the one a user sees there: the topmost
showing one. A control that is not at its place is not found, so every check
is also a check of the layout. A control of any other window (the edit panel,
the information window, a dialog, a message box) is known by its accessible
name, which for a button is the text on it.

Every command looks once and answers at once: 0 when what it looks for is
there, 1 with what it saw instead on stderr. The waiting is lib.sh's.

    a11y.py app PID                      the program is on the bus
    a11y.py dump PID                     every showing window and its controls
    a11y.py windows PID                  each top-level window: name, showing,
                                         how many controls it holds
    a11y.py expect PID NAME=FIELD=VALUE ...
        every named control of the main window has its value; FIELD is one
        of name, description, role, enabled (true/false)
    a11y.py locate PID [WHERE] NAME      "X Y WX WY WW WH": the middle of the
        control on the X screen and the client area of its window, when the
        control is showing and enabled, so that a press on it is taken
    a11y.py activate PID [WHERE] NAME    the control's own action (a press),
                                         for what a pointer cannot reach
    a11y.py box PID TEXT                 a message box saying TEXT is showing
    a11y.py no-box PID [TEXT]            no message box (saying TEXT) is showing
    a11y.py focus-text PID               the text of the focused field
    a11y.py focus PID                    the control with the keyboard focus:
        "WINDOW<tab>ROLE<tab>NAME<tab>X,Y,W,H<tab>STATES", its place counted
        from its window's client area; STATES lists enabled and inside (it
        lies within that area, where the user can see it)
    a11y.py focusable PID TITLE          the same line for every control of
        the window whose title matches TITLE that Tab should reach: showing,
        enabled, focusable and inside the window

WHERE is --window REGEX (the window whose title matches) or --box TEXT (the
message box saying TEXT); without it NAME is a control of the main window.
"""

import os
import re
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

# A call the program does not answer fails after this long instead of the
# library's default of 25 s, so a hung program cannot eat the test's time.
Atspi.set_timeout(3000, 10000)

# However long one look may take before it gives up: a program that stops
# answering makes every call wait for the timeout above.
LOOK_SECONDS = 10

# Qt reports places on the bus in window pixels, whatever the scale; the X
# server and xdotool count device pixels.
SCALE = float(os.environ.get("QT_SCALE_FACTOR") or 1)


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


class Missing(Exception):
    """What was looked for is not there; the message says what is."""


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


def fresh_app(pid):
    app = find_app(pid)
    if app is None:
        ended = "" if alive(pid) else ": it has ended"
        raise Missing(f"no application of pid {pid} on the accessibility bus{ended}")
    # The library caches names and states and trusts the program's change
    # events; a look must see what the program holds now.
    app.clear_cache()
    return app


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


def has_state(acc, state):
    return acc.get_state_set().contains(state)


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
    most controls (the crest and the edit panel have few)."""
    best, count = None, -1
    for top in children(app):
        n = top.get_child_count()
        if n > count:
            best, count = top, n
    return best


def showing_windows(app):
    out = []
    for top in children(app):
        try:
            if has_state(top, Atspi.StateType.SHOWING):
                out.append(top)
        except GLib.Error:
            continue
    return out


def snapshot(app, deadline=None):
    """The main window and its controls: a list of every control in the
    window's order, and the seen ones by their name."""
    window = main_window(app)
    if window is None:
        raise Missing("the program has no window on the bus")
    origin = extents(window)
    every, seen = [], {}
    for c in children(window):
        if deadline is not None and time.monotonic() > deadline:
            raise Overdue()
        try:
            d = describe(c, origin)
        except GLib.Error:
            continue
        d["id"] = NAME_AT.get(d["place"], "")
        d["acc"] = c
        every.append(d)
        # Later children lie above earlier ones, so the last showing control
        # at a place is the one seen there.
        if d["id"] and d["showing"]:
            seen[d["id"]] = d
    return window, every, seen


def descendants(acc, depth=4):
    """The controls inside a window, depth first, leaving out the rows of
    lists and tables (a file dialog's folder can hold thousands)."""
    for c in children(acc):
        yield c
        if depth > 1:
            try:
                big = c.get_child_count() > 64
            except GLib.Error:
                continue
            if not big:
                yield from descendants(c, depth - 1)


def quoted(text):
    """A text as a message shows it: full-width blanks as they are (Python's
    repr writes them as escapes), line breaks as \\n."""
    return "'" + (text or "").replace("\n", "\\n") + "'"


def box_text(box):
    return "\n".join(
        c.get_name() for c in descendants(box, 2) if c.get_role_name() == "label" and c.get_name()
    )


def message_boxes(app):
    return [w for w in showing_windows(app) if w.get_role_name() == "alert"]


def names_in(window):
    return ", ".join(quoted(c.get_name()) for c in descendants(window) if c.get_name()) or "nothing named"


def window_titled(app, pattern):
    tops = showing_windows(app)
    for w in tops:
        if re.search(pattern, w.get_name() or ""):
            return w
    shown = ", ".join(quoted(w.get_name()) for w in tops) or "none"
    raise Missing(f"no window titled /{pattern}/ is showing (showing: {shown})")


def box_saying(app, text):
    boxes = message_boxes(app)
    for b in boxes:
        if text in box_text(b):
            return b
    shown = "; ".join(quoted(box_text(b)) for b in boxes) or "none"
    raise Missing(f"no message box saying {quoted(text)} is showing (message boxes: {shown})")


def control_in(window, name, where):
    """The showing control called name in a window other than the main one."""
    for c in descendants(window):
        try:
            if c.get_name() == name and has_state(c, Atspi.StateType.SHOWING):
                return c
        except GLib.Error:
            continue
    raise Missing(f"{where} has no control called {quoted(name)} (it holds {names_in(window)})")


def find(pid, where, name):
    """The control a command is about and the window it is in."""
    app = fresh_app(pid)
    if where is None:
        window, _, seen = snapshot(app, time.monotonic() + LOOK_SECONDS)
        c = seen.get(name)
        if c is None:
            if name not in PLACES:
                raise Missing(f"{name} is not a control of the main window that a11y.py knows")
            raise Missing(f"{name} is not seen at its place {PLACES[name]}")
        return c["acc"], window, name
    kind, key = where
    if kind == "--window":
        window = window_titled(app, key)
        what = f"the window {quoted(window.get_name())}"
    else:
        window = box_saying(app, key)
        what = f"the message box saying {quoted(key)}"
    return control_in(window, name, what), window, f"{quoted(name)} in {what}"


def screen_box(acc):
    """A control's extents on the X screen, in device pixels."""
    return tuple(round(v * SCALE) for v in extents(acc))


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


def cmd_app(pid):
    fresh_app(pid)
    return 0


def dump_main(app):
    _, every, _ = snapshot(app)
    for d in every:
        flags = ("enabled" if d["enabled"] else "disabled") + (" showing" if d["showing"] else "")
        print(
            f"{d['id'] or '-':12} [{d['role']}] name={quoted(d['name'])} desc={quoted(d['description'])} "
            f"{flags} at={field_text(d, 'place')}"
        )


def dump_window(window):
    print(f"\n[{window.get_role_name()}] {quoted(window.get_name())} at {','.join(map(str, extents(window)))}")
    for c in descendants(window):
        try:
            if not has_state(c, Atspi.StateType.SHOWING):
                continue
            enabled = "enabled" if has_state(c, Atspi.StateType.SENSITIVE) else "disabled"
            text = ""
            if "Text" in c.get_interfaces():
                text = f" text={quoted(Atspi.Text.get_text(c, 0, -1))}"
            print(f"  [{c.get_role_name()}] name={quoted(c.get_name())}{text} {enabled}")
        except GLib.Error:
            continue


def cmd_dump(pid):
    app = fresh_app(pid)
    dump_main(app)
    main = main_window(app)
    for w in showing_windows(app):
        if w != main:
            dump_window(w)
    return 0


def cmd_windows(pid):
    app = fresh_app(pid)
    for top in children(app):
        try:
            showing = has_state(top, Atspi.StateType.SHOWING)
            print(f"{top.get_name()}\t{'showing' if showing else 'hidden'}\t{top.get_child_count()}")
        except GLib.Error:
            continue
    return 0


def cmd_expect(pid, wants):
    checks = [tuple(w.split("=", 2)) for w in wants]
    for c in checks:
        if len(c) != 3 or c[0] not in PLACES:
            print(f"not a check of a known control: {'='.join(c)}", file=sys.stderr)
            return 2
    _, _, seen = snapshot(fresh_app(pid), time.monotonic() + LOOK_SECONDS)
    wrong = []
    for name, field, value in checks:
        c = seen.get(name)
        if c is None:
            wrong.append(f"{name}: not seen at its place {PLACES[name]}")
        elif field_text(c, field) != value:
            wrong.append(f"{name}.{field} is {quoted(field_text(c, field))}, not {quoted(value)}")
    if wrong:
        raise Missing("\n".join(wrong))
    return 0


def find_enabled(pid, where, name):
    """The control a press is for, only once it would take the press."""
    control, window, what = find(pid, where, name)
    if not has_state(control, Atspi.StateType.SENSITIVE):
        raise Missing(f"{what} is disabled")
    return control, window, what


def cmd_locate(pid, where, name):
    control, window, _ = find_enabled(pid, where, name)
    x, y, w, h = screen_box(control)
    print(x + w // 2, y + h // 2, *screen_box(window))
    return 0


def cmd_activate(pid, where, name):
    control, _, what = find_enabled(pid, where, name)
    if not Atspi.Action.do_action(control, 0):
        raise Missing(f"{what} did not take its action")
    return 0


def cmd_box(pid, text):
    box_saying(fresh_app(pid), text)
    return 0


def cmd_no_box(pid, text):
    app = find_app(pid)
    if app is None and not alive(pid):
        # A program that has ended shows nothing.
        return 0
    boxes = [b for b in message_boxes(fresh_app(pid)) if text in box_text(b)]
    if boxes:
        raise Missing("a message box is showing: " + "; ".join(quoted(box_text(b)) for b in boxes))
    return 0


def cmd_focus_text(pid):
    for w in showing_windows(fresh_app(pid)):
        for c in descendants(w):
            try:
                if has_state(c, Atspi.StateType.FOCUSED) and "Text" in c.get_interfaces():
                    print(Atspi.Text.get_text(c, 0, -1))
                    return 0
            except GLib.Error:
                continue
    raise Missing("no field has the keyboard focus")


def focus_line(window, c):
    wx, wy, ww, wh = extents(window)
    x, y, w, h = extents(c)
    inside = x >= wx and y >= wy and x + w <= wx + ww and y + h <= wy + wh and w > 0 and h > 0
    states = []
    if has_state(c, Atspi.StateType.SENSITIVE):
        states.append("enabled")
    if inside:
        states.append("inside")
    return "\t".join(
        [window.get_name() or "", c.get_role_name(), c.get_name() or "", f"{x - wx},{y - wy},{w},{h}", " ".join(states)]
    )


def cmd_focus(pid):
    for w in showing_windows(fresh_app(pid)):
        for c in descendants(w):
            try:
                if has_state(c, Atspi.StateType.FOCUSED):
                    print(focus_line(w, c))
                    return 0
            except GLib.Error:
                continue
    raise Missing("no control has the keyboard focus")


def cmd_focusable(pid, pattern):
    window = window_titled(fresh_app(pid), pattern)
    for c in descendants(window):
        try:
            s = c.get_state_set()
            if not all(s.contains(t) for t in (Atspi.StateType.SHOWING, Atspi.StateType.SENSITIVE,
                                               Atspi.StateType.FOCUSABLE)):
                continue
            line = focus_line(window, c)
            if line.endswith("inside"):
                print(line)
        except GLib.Error:
            continue
    return 0


def split_where(args):
    if len(args) == 3 and args[0] in ("--window", "--box"):
        return (args[0], args[1]), args[2]
    if len(args) == 1:
        return None, args[0]
    raise IndexError()


def main(argv):
    try:
        cmd, pid, rest = argv[1], int(argv[2]), argv[3:]
        try:
            if cmd == "app":
                return cmd_app(pid)
            if cmd == "dump":
                return cmd_dump(pid)
            if cmd == "windows":
                return cmd_windows(pid)
            if cmd == "expect":
                return cmd_expect(pid, rest)
            if cmd == "locate":
                return cmd_locate(pid, *split_where(rest))
            if cmd == "activate":
                return cmd_activate(pid, *split_where(rest))
            if cmd == "box":
                return cmd_box(pid, rest[0])
            if cmd == "no-box":
                return cmd_no_box(pid, rest[0] if rest else "")
            if cmd == "focus-text":
                return cmd_focus_text(pid)
            if cmd == "focus":
                return cmd_focus(pid)
            if cmd == "focusable":
                return cmd_focusable(pid, rest[0])
        except Missing as e:
            print(e, file=sys.stderr)
            return 1
        except Overdue:
            print("the program did not answer on the bus in time", file=sys.stderr)
            return 1
        except GLib.Error as e:
            print(f"the bus failed: {e}", file=sys.stderr)
            return 1
    except (IndexError, ValueError):
        pass
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
