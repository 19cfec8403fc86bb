#!/usr/bin/python3
# The AT-SPI half of scripts/a11y-tree, which starts the X server, the buses and the app and
# runs this with their environment. It finds the app on the AT-SPI desktop by its process,
# drives it to the screen asked for through AT-SPI (actions, editable text, key events) and
# prints the tree of what is on display. Every wait has a limit.
import argparse
import re
import ssl
import sys
import time
import urllib.error
import urllib.request

import pyatspi
from gi.repository import Atspi, GLib

ACCESS_CODE = "PADARIA123"
# States every element on display has: printed only by their absence.
USUAL = {"enabled", "sensitive", "visible", "showing"}


class Failure(Exception):
    pass


def log(text):
    print(f"a11y-tree: {text}", file=sys.stderr, flush=True)


def pump():
    """Lets the AT-SPI library take in the events the app sent (new windows, changes)."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def safe(read, fallback=None):
    try:
        return read()
    except Exception:  # an element can go away between two calls
        return fallback


def states(acc):
    got = safe(lambda: acc.getState().getStates(), [])
    return {s.value_nick for s in got}


def children(acc):
    """The children, fetched together before any is read. An element's children change as
    the app changes screens, and Qt 6.4 reads past the end of a scroll area's children when
    asked for one that has just gone (the app crashes): so the count is asked again before
    each child, and no child's own subtree is walked between two of its siblings."""
    found = []
    for i in range(2000):
        if i >= (safe(lambda: acc.childCount, 0) or 0):
            break
        child = safe(lambda: acc.getChildAtIndex(i))
        if child is not None:
            found.append(child)
    return found


def showing(acc):
    return "showing" in states(acc)


LISTS = (pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE,
         pyatspi.ROLE_TREE)
TEXTS = (pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_ENTRY)


def walk(acc, everything=False, depth=0, limit=60):
    """Yields (depth, element) depth-first; skips what is not on display unless everything.
    For a list, what it skips is counted: (depth, number of elements) after its rows."""
    yield depth, acc
    if depth >= limit:
        return
    hidden = 0
    for child in children(acc):
        if everything or showing(child):
            yield from walk(child, everything, depth + 1, limit)
        else:
            hidden += 1
    if hidden and safe(acc.getRole) in LISTS:
        yield depth + 1, hidden


def actions(acc):
    action = safe(acc.queryAction)
    if action is None:
        return []
    return [safe(lambda: action.getName(i), "?") for i in range(safe(lambda: action.nActions, 0))]


def press(acc, wanted=("press", "click", "activate", "toggle")):
    action = acc.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    for name in wanted:
        if name in names:
            if not action.doAction(names.index(name)):
                raise Failure(f'"{acc.name}" refused the action {name}')
            return
    raise Failure(f'"{acc.name}" has no action to press it (it has: {", ".join(names) or "none"})')


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def line(acc):
    role = safe(acc.getRoleName, "?")
    name = safe(lambda: acc.name, "") or ""
    description = safe(lambda: acc.description, "") or ""
    got = states(acc)
    shown = sorted(got - USUAL)
    if "enabled" not in got and "sensitive" not in got:
        shown.insert(0, "disabled")
    if "showing" not in got:
        shown.insert(0, "not showing")
    text = f"{role} {quoted(name)} [{', '.join(shown)}]"
    if description:
        text += f" ({description})"
    acts = actions(acc)
    if acts:
        text += " {actions: " + ", ".join(acts) + "}"
    if "editable" in got or safe(acc.getRole) in TEXTS:
        content = safe(lambda: acc.queryText().getText(0, -1))
        if content:
            text += " {text: " + quoted(content) + "}"
    value = safe(acc.queryValue)
    if value is not None:
        current = safe(lambda: value.currentValue)
        if current is not None:
            low = safe(lambda: value.minimumValue, 0)
            high = safe(lambda: value.maximumValue, 0)
            text += f" {{value: {current:g} of {low:g}–{high:g}}}"
    return text


class App:
    def __init__(self, pid, everything):
        self.pid = pid
        self.everything = everything
        self.app = None

    def check_alive(self):
        try:
            with open(f"/proc/{self.pid}/stat", encoding="ascii", errors="replace") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            state = "gone"
        if state in ("Z", "X", "gone"):
            raise Failure(f"the app (process {self.pid}) has ended")

    def find_app(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.check_alive()
            pump()
            desktop = pyatspi.Registry.getDesktop(0)
            for app in children(desktop):
                if safe(app.get_process_id) == self.pid:
                    # Read every property afresh: polling must not see a stale cached tree.
                    safe(lambda: app.set_cache_mask(Atspi.Cache.NONE))
                    self.app = app
                    return
            time.sleep(0.2)
        raise Failure(f"the app (process {self.pid}) did not show up on the AT-SPI bus within {seconds} s")

    def windows(self):
        pump()
        safe(self.app.clear_cache)
        return [w for w in children(self.app) if self.everything or showing(w)]

    def elements(self):
        for window in self.windows():
            yield from (e for e in walk(window, self.everything) if not isinstance(e[1], int))

    def find(self, test):
        for _, acc in self.elements():
            if safe(lambda: test(acc), False):
                return acc
        return None

    def wait(self, what, test, seconds):
        end = time.monotonic() + seconds
        while True:
            found = self.find(test)
            if found is not None:
                return found
            self.check_alive()
            if time.monotonic() >= end:
                raise Failure(f"{what}: not on display within {seconds} s")
            time.sleep(0.2)

    def snapshot(self):
        lines = [line(self.app)]
        for window in self.windows():
            for depth, acc in walk(window, self.everything):
                indent = "  " * (depth + 1)
                lines.append(indent + (f"({acc} more not showing)" if isinstance(acc, int) else line(acc)))
        return lines

    def settled(self, seconds=4.0):
        """The tree once two reads a moment apart agree, but for running values (a countdown)."""
        steady = re.compile(r"\{value: [^}]*\}|\d\d:\d\d")
        end = time.monotonic() + seconds
        last = None
        while True:
            now = self.snapshot()
            key = [steady.sub("", x) for x in now]
            if key == last or time.monotonic() >= end:
                return now
            last = key
            time.sleep(0.4)


def role_is(*roles):
    return lambda acc: acc.getRole() in roles and showing(acc)


def named(name, *roles):
    return lambda acc: acc.name == name and (not roles or acc.getRole() in roles) and showing(acc)


def press_keys(text):
    for char in text:
        pyatspi.Registry.generateKeyboardEvent(0, char, pyatspi.KEY_STRING)
        time.sleep(0.03)


def press_enter():
    pyatspi.Registry.generateKeyboardEvent(0xFF0D, None, pyatspi.KEY_SYM)  # XK_Return


def set_text(acc, text):
    """Types the text into the field: focus through AT-SPI, then key events as from a keyboard
    (a field with a mask formats what is typed, not what is set)."""
    safe(lambda: acc.queryComponent().grabFocus())
    deadline = time.monotonic() + 3
    while "focused" not in states(acc) and time.monotonic() < deadline:
        time.sleep(0.1)
    if "focused" in states(acc):
        press_keys(text)
    else:
        log(f'"{acc.name}" did not take the focus; setting its text instead')
        acc.queryEditableText().setTextContents(text)


def sign_in(app):
    field = app.wait("the access-code field (a password text)", role_is(pyatspi.ROLE_PASSWORD_TEXT), 20)
    set_text(field, ACCESS_CODE)
    button = app.wait('"Validar código"', named("Validar código", pyatspi.ROLE_PUSH_BUTTON), 5)
    press(button)
    app.wait('the home screen\'s "Pagamentos"', named("Pagamentos"), 20)


def money(centavos):
    whole = f"{centavos // 100:,}".replace(",", ".")
    return f"R$ {whole},{centavos % 100:02d}"


def open_charge(app, value):
    press(app.wait('"Pagamentos"', named("Pagamentos"), 10))
    # The page opens on its start view; "Novo pagamento" brings the value form.
    press(app.wait('"Novo pagamento"', named("Novo pagamento", pyatspi.ROLE_PUSH_BUTTON), 10))
    field = app.wait("the value field", role_is(pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY), 10)
    set_text(field, value)
    end = time.monotonic() + 3
    shown = lambda: " ".join((safe(lambda: field.queryText().getText(0, -1), "") or "").split())
    while money(int(value)) not in shown():
        if time.monotonic() >= end:
            raise Failure(f'the value field shows "{shown()}", not "{money(int(value))}"')
        time.sleep(0.1)
    press_enter()
    # The payment view: the value form is gone and the charge's own buttons are there.
    app.wait("the payment view", named("Compartilhar código"), 20)


def sandbox_port(app_log, seconds):
    end = time.monotonic() + seconds
    pattern = re.compile(r"https://127\.0\.0\.1:(\d+)/api/pix-app")
    while True:
        with open(app_log, encoding="utf-8", errors="replace") as f:
            found = pattern.findall(f.read())
        if found:
            return int(found[-1])
        if time.monotonic() >= end:
            raise Failure('the app printed no "https://127.0.0.1:PORT/api/pix-app"')
        time.sleep(0.2)


def sandbox(port, method, path):
    # The embedded sandbox makes a new certificate at every start, for 127.0.0.1 only.
    context = ssl.create_default_context()
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    body = b"" if method == "POST" else None
    request = urllib.request.Request(f"https://127.0.0.1:{port}{path}", method=method, data=body)
    try:
        with urllib.request.urlopen(request, context=context, timeout=5) as answer:
            return answer.status, answer.read().decode("utf-8", "replace")
    except urllib.error.HTTPError as error:
        return error.code, error.read().decode("utf-8", "replace")


def pay_charge(app, app_log, value):
    port = sandbox_port(app_log, 10)
    # The pending charge of this value with the highest number: charges made after start
    # come after the seeded ones, which are numbered up to 1042.
    wanted = money(int(value))
    charge = None
    for number in range(1043, 1243):
        status, page = sandbox(port, "GET", f"/pay/{number}")
        if status == 404:
            break
        if f"<strong>{wanted}</strong>" in page and "Aguardando pagamento" in page:
            charge = number
    if charge is None:
        raise Failure(f"no pending charge of {wanted} on the sandbox's payer pages")
    status, _ = sandbox(port, "POST", f"/pay/{charge}")
    if status not in (200, 303):
        raise Failure(f"paying charge {charge} on its payer page answered {status}")
    log(f"paid charge {charge} on https://127.0.0.1:{port}/pay/{charge}")
    # The app's automatic check comes every few seconds.
    # The confirmed view: an element named for the outcome, or (where the outcome has no
    # readable element) its "OK" once the charge's own buttons are gone.
    def confirmed(acc):
        if (acc.name or "").startswith("Pagamento confirmado") and showing(acc):
            return True
        return named("OK", pyatspi.ROLE_PUSH_BUTTON)(acc) and app.find(named("Compartilhar código")) is None

    app.wait("the confirmed view", confirmed, 20)


def open_history(app):
    press(app.wait('"Histórico de pagamentos"', named("Histórico de pagamentos"), 10))
    # The rows are there once the list holds children.
    app.wait("the history's rows",
             lambda acc: acc.getRole() in LISTS and acc.childCount > 0 and showing(acc), 20)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--screen", default="login")
    parser.add_argument("--value", default="1234")
    parser.add_argument("--app-pid", type=int, required=True)
    parser.add_argument("--app-log", required=True)
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    # No single D-Bus call may hang the run: 5 s each (10 s while an app starts).
    Atspi.set_timeout(5000, 10000)
    app = App(args.app_pid, args.all)
    try:
        app.find_app(30)
        if args.screen == "login":
            app.wait("the login screen", role_is(pyatspi.ROLE_PASSWORD_TEXT), 20)
        else:
            sign_in(app)
            if args.screen in ("payment", "confirmed"):
                open_charge(app, args.value)
                if args.screen == "confirmed":
                    pay_charge(app, args.app_log, args.value)
            elif args.screen == "history":
                open_history(app)
        tree = app.settled()
    except Failure as failure:
        log(str(failure))
        if app.app is not None and safe(lambda: app.check_alive() or True, False):
            log("what is on display:")
            print("\n".join(safe(app.snapshot, [])))
        return 1
    print("\n".join(tree))
    if args.check:
        # The app's window, one level under the application: a frame to a screen reader.
        window = re.compile(r'^  (\S[^"]*) "Tarvo" ')
        roles = [m.group(1) for m in map(window.match, tree) if m]
        if "frame" in roles:
            log('check: a frame named "Tarvo" is on display')
        elif roles:
            log(f'check: the window "Tarvo" is on display, but as {roles[0]}, not as a frame')
        else:
            log('check: no window named "Tarvo" in the tree')
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
