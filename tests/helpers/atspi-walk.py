#!/usr/bin/python3
"""Walks the running app over AT-SPI as a screen-reader user would, screen by screen, and fails
on any control without a name. Run by atspi-walk.sh inside a private D-Bus session and X
server. Usage: atspi-walk.py CODES_DIR"""
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Action names are read by the one call 2.46 has for them, which it marks deprecated.
warnings.filterwarnings("ignore", category=DeprecationWarning)

CODES = sys.argv[1]
PATIENCE = 20.0  # seconds any one screen may take to show
# The first start under the sanitizers, beside a whole suite, takes longer than any screen.
STARTUP_PATIENCE = 90.0

# The roles a person acts on or that carry meaning; each needs a name.
NAMED_ROLES = {
    "push button", "toggle button", "check box", "radio button", "page tab", "text", "entry",
    "password text", "image", "list item", "table cell", "menu item", "combo box", "slider",
    "spin button", "alert", "canvas", "page tab list", "list", "table",
}

failures = []
visited = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, flush=True)


def showing(node):
    try:
        return node.get_state_set().contains(Atspi.StateType.SHOWING)
    except Exception:  # a node gone while it was read
        return False


def children(node):
    try:
        count = node.get_child_count()
    except Exception:
        return []
    return [c for c in (node.get_child_at_index(i) for i in range(count)) if c is not None]


def walk(node, depth=0):
    """Every showing node under `node`, itself included."""
    if depth > 40 or not showing(node):
        return
    yield node
    for child in children(node):
        yield from walk(child, depth + 1)


def role(node):
    try:
        return node.get_role_name()
    except Exception:
        return ""


def name(node):
    try:
        return node.get_name() or ""
    except Exception:
        return ""


def description(node):
    try:
        return node.get_description() or ""
    except Exception:
        return ""


def dump(node, depth=0):
    for child in children(node):
        if showing(child):
            print("  " * depth + "%s %r %r" % (role(child), name(child), description(child)[:50]))
            dump(child, depth + 1)


def wait_for(what, condition, patience=PATIENCE):
    end = time.monotonic() + patience
    while time.monotonic() < end:
        found = condition()
        if found:
            return found
        time.sleep(0.05)
    # What did show, for the log.
    for app in children(Atspi.get_desktop(0)):
        dump(app)
    raise TimeoutError("timed out waiting for " + what)


def application():
    def find():
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            if name(app) == "Larkway":
                return app
        return None

    return wait_for("the app on the accessibility bus", find, STARTUP_PATIENCE)


# A page view reads as text, or as a label where it takes no input.
PAGE = ("text", "label")


def find(app, wanted_role, wanted_name=None):
    for node in walk(app):
        if (role(node) in wanted_role if isinstance(wanted_role, tuple) else role(node) == wanted_role) and (wanted_name is None or name(node) == wanted_name):
            return node
    return None


def find_all(app, wanted_role):
    return [node for node in walk(app) if role(node) == wanted_role]


def wait_node(app, wanted_role, wanted_name=None):
    return wait_for("%s %r" % (wanted_role, wanted_name), lambda: find(app, wanted_role, wanted_name))


def press(node):
    """The node's press (or toggle) action, as a screen reader's activate key does it."""
    names = [node.get_action_name(i) for i in range(node.get_n_actions())]
    for wanted in ("Press", "Toggle"):
        if wanted in names:
            node.do_action(names.index(wanted))
            return
    raise RuntimeError("%s %r has no press action (%r)" % (role(node), name(node), names))


def click(node, times=1):
    box = node.get_extents(Atspi.CoordType.SCREEN)
    x, y = box.x + box.width // 2, box.y + box.height // 2
    for _ in range(times):
        Atspi.generate_mouse_event(x, y, "b1c")


def unnamed_controls(app):
    """The showing controls without a name, and how many controls were read."""
    found, controls = [], 0
    for node in walk(app):
        r = role(node)
        if r not in NAMED_ROLES:
            continue
        controls += 1
        try:
            if node.get_name().strip():
                continue
            parent = node.get_parent()
            box = node.get_extents(Atspi.CoordType.SCREEN)
            found.append("a %s without a name (description %r, in %s %r, at %d,%d %dx%d)" % (
                r, description(node), role(parent), name(parent), box.x, box.y, box.width,
                box.height))
        except Exception:  # gone while it was read: a screen on its way out
            continue
    return found, controls


def check_screen(app, screen):
    """Every control showing now has a name. A screen still changing (a flip, a prompt sliding
    away) is read again until it settles, for a few seconds at most."""
    visited.append(screen)
    end = time.monotonic() + 3
    while True:
        found, controls = unnamed_controls(app)
        if not found or time.monotonic() > end:
            break
        time.sleep(0.1)
    for each in found:
        fail("%s: %s" % (screen, each))
    print("ok: %s (%d controls)" % (screen, controls), flush=True)


def dismiss_alerts(app, screen):
    """Answers every alert that shows, first checking that it reads as one."""
    while True:
        alert = find(app, "alert")
        if alert is None:
            return
        check_screen(app, screen + ", alert %r" % name(alert))
        buttons = [b for b in walk(alert) if role(b) == "push button"]
        if not buttons:
            fail("%s: alert %r has no button" % (screen, name(alert)))
            return
        press(buttons[0])
        wait_for("the alert to close", lambda: not showing(alert) or find(app, "alert") is not alert)


def back(app, screen):
    press(wait_node(app, "push button", "Back"))
    wait_for("leaving " + screen, lambda: find(app, "push button", "Back") is None or True)


def go_back_to(app, wanted_role, wanted_name):
    press(wait_node(app, "push button", "Back"))
    wait_for("the screen below", lambda: find(app, wanted_role, wanted_name)
             and find(app, "push button", "Back") is None)


def main():
    app = application()
    wait_node(app, "page tab", "Scan")

    # The home screen before a hunt.
    start = wait_node(app, "push button", "Start a Quest")
    check_screen(app, "home")
    tabs = find_all(app, "page tab")
    if [name(t) for t in tabs] != ["Scan", "Challenges", "Points"]:
        fail("the tabs read %r" % [name(t) for t in tabs])

    # The menu and the information pages behind it.
    press(wait_node(app, "push button", "Show menu"))
    wait_node(app, "push button", "About Larkway")
    check_screen(app, "home, menu open")
    for caption, page in (("About Larkway", "About Larkway"), ("Host a Hunt", "Host a Hunt")):
        press(wait_node(app, "push button", caption))
        view = wait_node(app, PAGE, page)
        wait_node(app, "push button", "Back")
        if not description(view).strip():
            fail("%s: the page has no text" % page)
        check_screen(app, page)
        go_back_to(app, "push button", "Hide menu")
    press(wait_node(app, "push button", "Hide menu"))

    press(wait_node(app, "push button", "Upcoming events"))
    alert = wait_node(app, "alert")
    if name(alert) != "Coming Soon" or description(alert) != "See upcoming Larkway events.":
        fail("the alert reads %r, %r" % (name(alert), description(alert)))
    dismiss_alerts(app, "home")

    # The scanner, and the quest code opened from a file.
    press(start)
    open_image = wait_node(app, "push button", "Open Image…")
    check_screen(app, "scanner")
    press(open_image)
    dialog = wait_for("the file dialog", lambda: find(app, "dialog"))
    check_screen(app, "open image dialog")
    field = wait_for("the file name field", lambda: next(
        (n for n in walk(dialog) if role(n) in ("text", "entry") and n.get_editable_text_iface()), None))
    field.get_editable_text_iface().set_text_contents(CODES + "/02-quest-code.png")
    press(wait_for("the Open button", lambda: next(
        (n for n in walk(dialog) if role(n) == "push button" and name(n) == "Open"), None)))

    # The team name prompt, after the feed.
    team = wait_node(app, "text", "Team name")
    check_screen(app, "team name")
    team.get_editable_text_iface().set_text_contents("Screen Readers")
    press(wait_node(app, "push button", "Okay"))
    wait_node(app, "push button", "Scan a Code")
    dismiss_alerts(app, "home, hunt started")
    check_screen(app, "home, hunt running")

    # The challenge list, its filters and every kind of challenge.
    press(wait_node(app, "page tab", "Challenges"))
    wait_node(app, "radio button", "All")
    rows = wait_for("the list's rows", lambda: [
        n for n in find_all(app, "list item") if name(n) and n.get_index_in_parent() >= 0])
    check_screen(app, "challenge list")
    for filter_name in ("Incomplete", "Complete", "All"):
        button = wait_node(app, "radio button", filter_name)
        press(button)
        wait_for(filter_name + " checked", lambda: button.get_state_set().contains(Atspi.StateType.CHECKED))
        check_screen(app, "challenge list, " + filter_name)

    said = {}
    for row in find_all(app, "list item"):
        said[name(row)] = description(row)
    print("rows: %r" % said, flush=True)
    kinds = {
        "Trivia": ("text", "Answer"),
        "Action": ("push button", "Mark Complete"),
        "Multiple choice": ("list", "Answers"),
        "Photo": ("push button", "Take Photo"),
        "Drawing": ("canvas", "Drawing canvas"),
        "Check-in": ("push button", "Check In"),
    }
    for kind, (mark_role, mark_name) in kinds.items():
        title = next((t for t, d in said.items() if d.split(", ")[0] == kind), None)
        if title is None:
            fail("no %s row says its category (rows: %r)" % (kind, said))
            continue
        if not said[title].endswith(("Done", "Not done")):
            fail("row %r does not say whether it is done: %r" % (title, said[title]))
        row = wait_for("row " + title, lambda: next(
            (n for n in find_all(app, "list item") if name(n) == title), None))
        # A row opens on a tap; its only action toggles a selection the list does not keep.
        click(row)
        wait_node(app, mark_role, mark_name)
        wait_node(app, "push button", "Back")
        page = wait_node(app, PAGE, "Description")
        if not description(page).strip():
            fail("%s: the description has no text" % kind)
        check_screen(app, kind)
        if kind == "Photo":
            press(wait_node(app, "push button", "Take Photo"))
            wait_node(app, "push button", "Cancel")
            check_screen(app, "photo picker")
            press(wait_node(app, "push button", "Cancel"))
            wait_for("the picker to close", lambda: find(app, "push button", "Cancel") is None)
        if kind == "Multiple choice":
            # The picked answer is said to be the chosen one.
            answers = wait_node(app, "list", "Answers")
            first = wait_for("the answers", lambda: next(
                (n for n in walk(answers) if role(n) == "list item"), None))
            picked = name(first)
            click(first)
            wait_for("%r to be chosen" % picked, lambda: any(
                role(n) == "list item" and name(n) == picked and description(n) == "Chosen"
                for n in walk(answers)))
        if kind == "Drawing":
            # The pencil in use shows only in the strokes; the canvas says it.
            canvas = wait_node(app, "canvas", "Drawing canvas")
            press(wait_node(app, "push button", "red"))
            wait_for("the canvas to say the pencil", lambda: description(canvas) == "Drawing in red")
            press(wait_node(app, "push button", "Eraser"))
            wait_for("the canvas to say the eraser", lambda: description(canvas) == "Erasing")
        if kind == "Action":
            # Marked complete, the row says so.
            press(wait_node(app, "push button", "Mark Complete"))
            wait_for("the list", lambda: find(app, "radio button", "All")
                     and find(app, "push button", "Back") is None)
            done = wait_for("row " + title, lambda: next(
                (n for n in find_all(app, "list item") if name(n) == title), None))
            wait_for("%r to say it is done" % title, lambda: description(done) == "Action, Done")
            continue
        go_back_to(app, "radio button", "All")

    # The points tab, and the approval screen behind five taps on its header.
    press(wait_node(app, "page tab", "Points"))
    header = wait_node(app, "label", "POINTS")
    check_screen(app, "points")
    click(header, 5)
    wait_node(app, "push button", "Save")
    # The rows are read again under the wait prompt; the ones after it stay.
    row = wait_for("the approval rows", lambda: find(app, "label", "Please Wait...") is None and next(
        (n for n in find_all(app, "check box") if n.get_n_actions() > 0), None))
    check_screen(app, "approval")

    # A row is accepted by its toggle, and says so. Rows are built again as pictures arrive, so
    # a row is found afresh for each look rather than held.
    def shown_row(wanted=None):
        return next((n for n in find_all(app, "check box") if n.get_n_actions() > 0 and name(n)
                     and (wanted is None or name(n) == wanted)), None)

    def toggled():
        node = shown_row()
        try:
            accepted = node.get_state_set().contains(Atspi.StateType.CHECKED)
            press(node)
            return name(node), accepted
        except (AttributeError, RuntimeError, GLib.Error):
            return None

    title, accepted = wait_for("a row to toggle", toggled)

    def changed():
        node = shown_row(title)
        try:
            return node is not None and node.get_state_set().contains(
                Atspi.StateType.CHECKED) != accepted
        except GLib.Error:
            return False

    wait_for("the row's check to change", changed)
    go_back_to(app, "label", "POINTS")

    # How to play, from the home screen.
    press(wait_node(app, "page tab", "Scan"))
    press(wait_node(app, "push button", "Instructions"))
    page = wait_node(app, PAGE, "Instructions")
    if not description(page).strip():
        fail("instructions: the page has no text")
    check_screen(app, "instructions")
    go_back_to(app, "push button", "Scan a Code")


try:
    main()
except (TimeoutError, RuntimeError) as error:
    fail(str(error))
print("screens: %s" % ", ".join(visited))
print("atspi walk: %d screens, %d faults" % (len(visited), len(failures)))
sys.exit(1 if failures else 0)
