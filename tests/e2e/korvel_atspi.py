#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader finds on the desktop's accessibility bus (AT-SPI) in Korvel.

Run it under with_x.sh (CTest does): it starts a private session bus with the
AT-SPI bus launcher (the registry is started by the accessibility bus itself),
then the built program from a fresh program folder with a small catalogue, and
reads and operates the windows through pyatspi, as Orca would: the main
window's menu bar, status bar and grid; the name dialog opened and closed
through its menu item's and panels' press actions, with a panel disabled while
the help text shows; the hotkeys window; the exit question of a message box.

Python 3 with Debian's python3-pyatspi, plus dbus-daemon, dbus-send and
at-spi2-core. Exit status 0 on success; otherwise the step that failed is
named on stderr.
"""

import argparse
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

MAIN_CAPTION = "Korvel - Каталог дисков"
OWNER = "Tester"
READER = "Reader"  # the name given through the name dialog
DISCS = [
    ("The Wall", "Music", "Rock"),
    ("Stalker", "Video", "Sci-fi"),
    ("Doom II", "Games", "Shooter"),
]
MENU_BAR = ["Файл", "Диск", "Упорядочить", "Отбор", "Поиск", "Настройки", "?"]
COLUMNS = ["#", "Название CD", "Тип", "Жанр", "Владелец", "У кого диск", "Дата записи",
           "Дата возврата"]
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
PRESS = "Press"
POLL = 0.05
# A press must be answered at once: the command runs after the answer.
PRESS_ANSWER = 2.0

pyatspi = None  # imported once the private bus is up: it connects at import


class StepFailed(Exception):
    pass


class Run:
    def __init__(self, args):
        self.args = args
        self.step_name = "setting up"
        self.started = time.monotonic()
        self.processes = []  # (name, Popen), stopped in reverse order
        self.korvel_process = None
        self.root = tempfile.mkdtemp(prefix="korvel-atspi-")
        self.program_dir = os.path.join(self.root, "program")
        self.home = os.path.join(self.root, "home")
        self.data_dir = os.path.join(self.home, "discs")
        self.runtime = os.path.join(self.root, "runtime")
        self.tmp = os.path.join(self.root, "tmp")
        for folder in (self.program_dir, self.home, self.data_dir, self.tmp):
            os.makedirs(folder)
        os.makedirs(self.runtime, mode=0o700)
        self.korvel = os.path.join(self.program_dir, "korvel")
        shutil.copy2(args.korvel, self.korvel)  # the program folder is the real file's
        self.ini = os.path.join(self.program_dir, "base.ini")
        self.log_path = os.path.join(self.root, "korvel.log")
        self.bus_log_path = os.path.join(self.root, "bus.log")
        self.env = self.base_env()

    # --- reporting -------------------------------------------------------------------

    def step(self, name):
        self.step_name = name
        if self.args.verbose:
            print("[%5.1fs] %s" % (time.monotonic() - self.started, name), flush=True)

    def fail(self, why):
        raise StepFailed("%s: %s" % (self.step_name, why))

    def expect(self, what, actual, expected):
        if actual != expected:
            self.fail("%s is %r, expected %r" % (what, actual, expected))

    # --- processes ---------------------------------------------------------------------

    def base_env(self):
        env = dict(os.environ)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            "TMPDIR": self.tmp,  # Korvel's one-copy socket: no other Korvel answers
            "USER": "korvel-atspi",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
        })
        for name in ("QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR",
                     "SESSION_MANAGER", "AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(name, None)
        return env

    def spawn(self, name, command, **options):
        process = subprocess.Popen(command, env=self.env, **options)
        self.processes.append((name, process))
        return process

    def stop(self):
        for name, process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes = []

    def wait_for(self, what, predicate, timeout=10.0):
        end = time.monotonic() + timeout
        while True:
            self.check_alive()
            value = predicate()
            if value:
                return value
            if time.monotonic() > end:
                self.fail("%s did not happen within %.0f s" % (what, timeout))
            time.sleep(POLL)

    def check_alive(self):
        process = self.korvel_process
        if process is not None and process.poll() is not None and not self.expect_exit:
            self.fail("Korvel ended unexpectedly with status %d" % process.returncode)

    # --- the bus -----------------------------------------------------------------------

    def start_bus(self):
        self.step("a private session bus with the AT-SPI bus launcher")
        bus_log = open(self.bus_log_path, "w")
        daemon = self.spawn("dbus-daemon", ["dbus-daemon", "--session", "--nofork",
                                            "--print-address=1"],
                            stdout=subprocess.PIPE, stderr=bus_log, text=True)
        address = daemon.stdout.readline().strip()
        if not address:
            self.fail("dbus-daemon gave no address (see %s)" % self.bus_log_path)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        if not os.access(LAUNCHER, os.X_OK):
            self.fail("%s is missing (install at-spi2-core)" % LAUNCHER)
        self.spawn("at-spi-bus-launcher", [LAUNCHER, "--launch-immediately"],
                   stdout=bus_log, stderr=bus_log)
        self.wait_for("org.a11y.Bus on the session bus", self.launcher_ready, timeout=10)
        # pyatspi finds the accessibility bus through the session bus.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        global pyatspi
        import pyatspi as module
        pyatspi = module

    def launcher_ready(self):
        # Asks without starting anything: the launcher started here must be the owner.
        result = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
             "string:org.a11y.Bus"], env=self.env, capture_output=True, text=True, timeout=10)
        return result.returncode == 0 and "boolean true" in result.stdout

    # --- the program -------------------------------------------------------------------

    def prepare(self):
        self.step("a catalogue of three discs made with korvel-sql")
        statements = ["create table discs.dbf (NAM char(100), TYP char(100), GEN char(100), "
                      "OWN char(100), WHER char(100), DAT date, DAT2 date, COMM memo)"]
        for title, kind, genre in DISCS:
            statements.append("insert into discs.dbf (NAM, TYP, GEN, OWN, WHER) values "
                              "('%s', '%s', '%s', '%s', '%s')"
                              % (title, kind, genre, OWNER, OWNER))
        result = subprocess.run([self.args.korvel_sql, self.data_dir, "-"],
                                input="\n".join(statements) + "\n", capture_output=True,
                                text=True, timeout=20)
        if result.returncode != 0:
            self.fail("korvel-sql failed: %s" % result.stderr.strip())
        with open(self.ini, "w", encoding="utf-8") as handle:
            handle.write("[KORVEL CONFIG]\nOwner=%s\nBase Dir=%s/\nBase File=discs.dbf\n"
                         "Remember On Date Off=0\n" % (OWNER, self.data_dir))

    def start_korvel(self):
        self.step("Korvel starts and registers on the accessibility bus")
        self.expect_exit = False
        env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        if self.args.verbose:
            env["QT_LOGGING_RULES"] = "qt.accessibility.atspi*=true"
        log = open(self.log_path, "w")
        process = subprocess.Popen([self.korvel], cwd=self.home, env=env, stdout=log,
                                   stderr=subprocess.STDOUT)
        self.processes.append(("korvel", process))
        self.korvel_process = process
        # The splash shows for five seconds before the main window.
        self.app = self.wait_for('the application "Korvel" with its main window',
                                 lambda: self.find_app(), timeout=25)
        return self.window(MAIN_CAPTION)

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "Korvel":
                if any(w is not None and w.name == MAIN_CAPTION for w in app):
                    return app
        return None

    # --- reading the tree --------------------------------------------------------------

    def windows(self):
        """The windows on screen: a closed dialog stays among the children, hidden."""
        shown = []
        for window in self.app:
            if window is not None and pyatspi.STATE_SHOWING in self.states(window):
                shown.append(window)
        return shown

    def window(self, name, timeout=10.0):
        return self.wait_for('a window named "%s"' % name,
                             lambda: next((w for w in self.windows() if w.name == name), None),
                             timeout=timeout)

    def wait_gone(self, name, timeout=10.0):
        self.wait_for('the window "%s" to close' % name,
                      lambda: all(w.name != name for w in self.windows()), timeout=timeout)

    @staticmethod
    def descendants(node, role=None):
        found = []
        for child in node:
            if child is None:
                continue
            if role is None or child.getRole() == role:
                found.append(child)
            found.extend(Run.descendants(child, role))
        return found

    def only(self, node, role, name=None):
        matches = [n for n in self.descendants(node, role) if name is None or n.name == name]
        if len(matches) != 1:
            self.fail('expected one %s%s in "%s", found %d' % (
                role.value_nick, ' "%s"' % name if name is not None else "", node.name,
                len(matches)))
        return matches[0]

    @staticmethod
    def states(node):
        return set(node.getState().getStates())

    def enabled(self, node):
        found = self.states(node)
        return pyatspi.STATE_ENABLED in found and pyatspi.STATE_SENSITIVE in found

    @staticmethod
    def action_names(node):
        try:
            actions = node.queryAction()
        except NotImplementedError:
            return []
        return [actions.getName(i) for i in range(actions.nActions)]

    def press(self, node):
        names = self.action_names(node)
        if PRESS not in names:
            self.fail('"%s" offers no press action (it offers %r)' % (node.name, names))
        began = time.monotonic()
        try:
            done = node.queryAction().doAction(names.index(PRESS))
        except Exception as error:  # the bus's error, with how long it waited
            self.fail('pressing "%s" got no answer after %.1f s: %s'
                      % (node.name, time.monotonic() - began, error))
        took = time.monotonic() - began
        if not done:
            self.fail('pressing "%s" was refused' % node.name)
        if took > PRESS_ANSWER:
            self.fail('pressing "%s" held the screen reader for %.1f s' % (node.name, took))

    def menu_item(self, bar, menu_name, item_name):
        top = self.only(bar, pyatspi.ROLE_MENU_ITEM, menu_name)
        return self.only(top, pyatspi.ROLE_MENU_ITEM, item_name)

    def status_texts(self, main):
        status = self.only(main, pyatspi.ROLE_STATUS_BAR)
        return [label.name for label in status if label is not None]

    def settings(self):
        with open(self.ini, "rb") as handle:
            return handle.read().decode("utf-8", errors="replace")

    # --- the walk ----------------------------------------------------------------------

    def read_main(self, main):
        self.step("the main window: its menu bar")
        bar = self.only(main, pyatspi.ROLE_MENU_BAR)
        self.expect("the menu bar's items", [i.name for i in bar if i is not None], MENU_BAR)

        self.step("the main window: the status bar's three texts")
        self.expect("the status bar", self.status_texts(main), [
            "Загружена база данных: %s/discs.dbf   Текущий пользователь: %s"
            % (self.data_dir, OWNER), "Все диски", "Количество дисков: %d" % len(DISCS)])

        self.step("the main window: the grid's titles and cells")
        grid = self.only(main, pyatspi.ROLE_TABLE)
        self.expect("the grid's name", grid.name, "Каталог дисков")
        table = grid.queryTable()
        self.expect("the grid's row count", table.nRows, len(DISCS))
        titles = [table.getColumnHeader(c).name for c in range(table.nColumns)]
        self.expect("the grid's column titles", titles, COLUMNS)
        for row, (title, kind, genre) in enumerate(DISCS):
            cells = [table.getAccessibleAt(row, c).name for c in range(5)]
            self.expect("row %d's cells" % (row + 1), cells, [str(row + 1), title, kind, genre,
                                                               OWNER])
        return bar

    def name_dialog(self, main, bar):
        self.step('File > "Выбрать имя" through its press action')
        self.press(self.menu_item(bar, "Файл", "Выбрать имя"))
        dialog = self.window("Авторизация")
        self.expect("the dialog's role", dialog.getRole(), pyatspi.ROLE_DIALOG)
        self.wait_for("the status bar to ask for the new name", lambda: self.status_texts(
            main)[0] == "Текущий пользователь: %s   Введите новое имя пользователя" % OWNER)

        self.step("the name dialog: its panels are push buttons named by their captions")
        buttons = self.descendants(dialog, pyatspi.ROLE_PUSH_BUTTON)
        self.expect("its push buttons", [b.name for b in buttons], ["OK", "?", "Выход"])
        ok, help_panel = buttons[0], buttons[1]
        for button in buttons:
            if not self.enabled(button) or PRESS not in self.action_names(button):
                self.fail('"%s" is not an enabled button with a press action' % button.name)

        self.step('the name dialog: "?" shows the help and disables OK')
        self.press(help_panel)
        self.wait_for("OK to report itself disabled", lambda: not self.enabled(ok))
        self.expect("the disabled OK's actions", self.action_names(ok), [])
        memo = [label for label in self.descendants(dialog, pyatspi.ROLE_LABEL)
                if label.name.startswith("Ваше имя необходимо")]
        if not memo or pyatspi.STATE_SHOWING not in self.states(memo[0]):
            self.fail("the help text is not reported as showing")
        self.press(help_panel)
        self.wait_for("OK to report itself enabled again", lambda: self.enabled(ok))

        self.step("the name dialog: a name typed into its field")
        field = self.only(dialog, pyatspi.ROLE_TEXT)
        self.expect("the name field's name", field.name, "Ваше имя или псевдоним")
        if not field.queryEditableText().setTextContents(READER):
            self.fail("the name field refused its text")
        text = field.queryText()
        self.wait_for("the name field to read back the name",
                      lambda: text.getText(0, -1) == READER)

        self.step("the name dialog: pressing OK closes it, as a click does")
        self.press(ok)
        self.wait_gone("Авторизация")
        self.wait_for("Owner=%s written to base.ini" % READER,
                      lambda: "Owner=%s" % READER in self.settings())

    def hotkeys(self, bar):
        self.step('? > "Горячие клавиши" through its press action')
        self.press(self.menu_item(bar, "?", "Горячие клавиши"))
        dialog = self.window("Горячие клавиши")
        lines = [label.name for label in self.descendants(dialog, pyatspi.ROLE_LABEL)]
        for line in ("Ctrl+A - Добавить диск", "F10 - Выход из программы"):
            if line not in lines:
                self.fail('the line "%s" is not read; the labels are %r' % (line, lines))
        self.step('the hotkeys window: pressing "Закрыть" closes it')
        close = self.only(dialog, pyatspi.ROLE_PUSH_BUTTON, "Закрыть")
        self.press(close)
        self.wait_gone("Горячие клавиши")

    def quit(self, bar):
        self.step('File > "Выход": the message box reads its question')
        self.press(self.menu_item(bar, "Файл", "Выход"))
        question = self.window("Выход")
        texts = [label.name for label in self.descendants(question, pyatspi.ROLE_LABEL)]
        if "Хотите выйти из программы?" not in texts:
            self.fail("the question is not read; the labels are %r" % texts)
        self.step('the exit question: pressing "Да" ends the program')
        self.expect_exit = True
        self.press(self.only(question, pyatspi.ROLE_PUSH_BUTTON, "Да"))
        try:
            code = self.korvel_process.wait(15)
        except subprocess.TimeoutExpired:
            self.fail("Korvel is still running 15 s after the exit was confirmed")
        self.expect("Korvel's exit status", code, 0)

    def walk(self):
        self.prepare()
        self.start_bus()
        main = self.start_korvel()
        bar = self.read_main(main)
        self.name_dialog(main, bar)
        self.hotkeys(bar)
        self.quit(bar)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--korvel", required=True, help="the built korvel program")
    parser.add_argument("--korvel-sql", required=True, help="the built korvel-sql tool")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    parser.add_argument("--verbose", action="store_true", help="print each step")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("korvel-atspi: no DISPLAY; run it under tests/e2e/with_x.sh")
    for tool in ("dbus-daemon", "dbus-send"):
        if shutil.which(tool) is None:
            sys.exit("korvel-atspi: %s is missing (run scripts/install-deps.sh)" % tool)
    # Found here, imported once the private bus is up.
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        if importlib.util.find_spec("pyatspi") is None:
            raise ImportError("no module named pyatspi")
    except (ImportError, ValueError) as error:
        sys.exit("korvel-atspi: %s; install python3-pyatspi and gir1.2-atspi-2.0 "
                 "(run scripts/install-deps.sh)" % error)

    run = Run(args)
    try:
        run.walk()
    except StepFailed as failure:
        print("korvel-atspi FAILED at %s" % failure, file=sys.stderr)
        print("  program log: %s\n  bus log: %s" % (run.log_path, run.bus_log_path),
              file=sys.stderr)
        args.keep = True
        return 1
    finally:
        run.stop()
        if not args.keep:
            shutil.rmtree(run.root, ignore_errors=True)
    print("korvel-atspi passed in %.1f s" % (time.monotonic() - run.started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
