#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end run of the real Korvel program on an X display.

Run it under with_x.sh (CTest does): it starts the built program as a separate
process from a fresh program folder, walks the first run, creates a catalogue
through the File menu, adds three discs, lends one with a return date in the
past, quits through the exit splash, starts again and answers the overdue
reminder. Keys and clicks go through xdotool, as a person's would; windows are
found by their captions. The catalogue is then read back with dbfread.

Standard library only, plus python3-dbfread and the X tools from Debian.
Exit status 0 on success; otherwise the step that failed is named on stderr.
"""

import argparse
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

MAIN_CAPTION = "Korvel - Каталог дисков"
# What is typed is Latin: xdotool (3.20160805) types a letter that has no key in
# the keymap by rebinding a spare key for that one key press, and now and then
# the program reads the keymap after the rebinding is undone and the letter is
# lost. The Russian texts are the program's own, in every window.
OWNER = "Ivan"
BORROWER = "Petr"
# Title, type, genre: the owner keeps all three at home when they are added.
DISCS = [
    ("The Wall", "Music", "Rock"),
    ("Stalker", "Video", "Sci-fi"),
    ("Doom II", "Games", "Shooter"),
]

# Positions inside the borderless dialogs, from their fixed layouts.
NAME_OK = (40, 152)  # Tstart: the "OK" panel
GIVE_WHR = (90, 38)  # Tgiver: the holder's combo box
GIVE_NODATE = (24, 122)  # Tgiver: the "Не добавлять дату возврата" box
GIVE_DATE = (100, 96)  # Tgiver: the return date picker
GIVE_OK = (56, 165)  # Tgiver: the "OK" panel
OPTIONS_CLOSE = (80, 173)  # Toptions: the "Закрыть" panel
GRID_POINT = (450, 250)  # Tmain: somewhere over the grid

POLL = 0.05


class StepFailed(Exception):
    pass


class Run:
    def __init__(self, args):
        self.args = args
        self.step_name = "setting up"
        self.started = time.monotonic()
        self.process = None
        self.log = None
        self.root = tempfile.mkdtemp(prefix="korvel-e2e-")
        self.program_dir = os.path.join(self.root, "program")
        self.home = os.path.join(self.root, "home")
        self.data_dir = os.path.join(self.home, "discs")
        self.shots = args.screenshots or os.path.join(self.root, "screenshots")
        for folder in (self.program_dir, self.home, self.data_dir, self.shots):
            os.makedirs(folder, exist_ok=True)
        self.runtime = os.path.join(self.root, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.tmp = os.path.join(self.root, "tmp")
        os.makedirs(self.tmp)
        # A copy, not a link: the program folder is the folder of the real file.
        self.korvel = os.path.join(self.program_dir, "korvel")
        shutil.copy2(args.korvel, self.korvel)
        self.ini = os.path.join(self.program_dir, "base.ini")
        self.catalogue = os.path.join(self.data_dir, "discs.dbf")

    # --- reporting -------------------------------------------------------------------

    def step(self, name):
        self.step_name = name
        if self.args.verbose:
            print("[%5.1fs] %s" % (time.monotonic() - self.started, name), flush=True)

    def fail(self, why):
        raise StepFailed("%s: %s" % (self.step_name, why))

    # --- the X display -----------------------------------------------------------------

    def xdotool(self, *words, check=True):
        result = subprocess.run(["xdotool", *words], capture_output=True, text=True, timeout=20)
        if check and result.returncode != 0:
            self.fail("xdotool %s failed: %s" % (" ".join(words), result.stderr.strip()))
        return result.stdout

    def windows(self, caption):
        found = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % re.escape(caption),
                             check=False)
        return [w for w in found.split() if w.isdigit()]

    def wait_window(self, caption, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.check_alive()
            found = self.windows(caption)
            if found:
                return found[-1]
            time.sleep(POLL)
        self.fail('no window "%s" appeared within %.0f s' % (caption, timeout))

    def wait_gone(self, caption, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if not self.windows(caption):
                return
            time.sleep(POLL)
        self.fail('window "%s" is still shown after %.0f s' % (caption, timeout))

    def focus(self, window):
        # The driver does not count on the window manager to hand the focus
        # back to a window when the dialog above it closes: it sets it itself.
        if self.xdotool("getwindowfocus", check=False).strip() != window:
            self.xdotool("windowfocus", "--sync", window)

    def keys(self, window, *names):
        self.focus(window)
        self.xdotool("key", "--delay", "30", *names)

    def type(self, window, text):
        self.focus(window)
        self.xdotool("type", "--delay", "15", text)

    def click(self, window, point):
        self.xdotool("mousemove", "--window", window, str(point[0]), str(point[1]))
        self.xdotool("click", "1")

    def screenshot(self, window, name):
        path = os.path.join(self.shots, name)
        result = subprocess.run([self.args.grab, window, path], capture_output=True, text=True,
                                timeout=20, env=self.x_env())
        if result.returncode != 0 or not os.path.getsize(path):
            self.fail("screenshot %s failed: %s" % (name, result.stderr.strip()))
        return path

    def describe_screen(self):
        """Names the windows on the display and keeps a picture of each."""
        found = self.xdotool("search", "--onlyvisible", "--name", ".", check=False).split()
        lines = []
        for number, window in enumerate(found):
            name = self.xdotool("getwindowname", window, check=False).strip()
            picture = "failure-%d.png" % number
            subprocess.run([self.args.grab, window, os.path.join(self.shots, picture)],
                           capture_output=True, timeout=20, env=self.x_env())
            lines.append('  window %s "%s" (%s)' % (window, name, picture))
        return "\n".join(lines) or "  no windows shown"

    # --- the program -------------------------------------------------------------------

    def x_env(self):
        env = dict(os.environ)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            # Korvel's one-copy socket lives in the temporary folder: a Korvel
            # the developer has open never answers for this one.
            "TMPDIR": self.tmp,
            "USER": "korvel-e2e",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
        })
        for name in ("QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR",
                     "SESSION_MANAGER"):
            env.pop(name, None)
        return env

    def start(self):
        self.log = open(os.path.join(self.root, "korvel.log"), "a")
        self.process = subprocess.Popen([self.korvel], cwd=self.home, env=self.x_env(),
                                        stdout=self.log, stderr=subprocess.STDOUT)

    def check_alive(self):
        if self.process is not None and self.process.poll() is not None:
            self.fail("Korvel ended unexpectedly with status %d" % self.process.returncode)

    def wait_exit(self, timeout=10.0):
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.fail("Korvel is still running %.0f s after the exit was confirmed" % timeout)
        self.process = None
        if code != 0:
            self.fail("Korvel ended with status %d" % code)

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None
        if self.log:
            self.log.close()
            self.log = None

    def wait_for(self, what, predicate, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.check_alive()
            value = predicate()
            if value:
                return value
            time.sleep(POLL)
        self.fail("%s did not happen within %.0f s" % (what, timeout))

    def settings(self):
        try:
            with open(self.ini, "rb") as handle:
                raw = handle.read()
        except FileNotFoundError:
            return ""
        for encoding in ("utf-8", "cp1251"):
            try:
                return raw.decode(encoding)
            except UnicodeDecodeError:
                pass
        return raw.decode("latin-1")

    def records(self):
        try:
            return list(dbfread.DBF(self.catalogue, char_decode_errors="strict"))
        except (OSError, ValueError, dbfread.exceptions.DBFNotFound):
            return []

    # --- the walk ----------------------------------------------------------------------

    def first_run(self):
        self.step("first start: the splash and the first-run message")
        self.start()
        hint = self.wait_window("Подсказка", timeout=25)
        main = self.wait_window(MAIN_CAPTION)
        if os.path.exists(self.ini):
            self.fail("base.ini exists before the name was given")
        self.keys(hint, "Return")
        self.wait_gone("Подсказка")

        self.step("first start: the name dialog")
        start = self.wait_window("Авторизация")
        self.type(start, OWNER)
        self.click(start, NAME_OK)
        self.wait_gone("Авторизация")
        self.wait_for("Owner written to base.ini",
                      lambda: "Owner=" + OWNER in self.settings())
        return main

    def layout(self, name):
        """Switches the display's keyboard layout ("ru" or "us")."""
        result = subprocess.run(["setxkbmap", "-layout", name], capture_output=True, text=True,
                                timeout=20)
        if result.returncode != 0:
            self.fail("setxkbmap -layout %s failed: %s" % (name, result.stderr.strip()))
        time.sleep(0.2)  # the program reads the new keymap from its event queue

    def screen_picture(self, name):
        root = re.search(r"Window id: (0x[0-9a-f]+)",
                         subprocess.run(["xwininfo", "-root"], capture_output=True,
                                        text=True, timeout=20).stdout)
        if not root:
            self.fail("xwininfo named no root window")
        return self.screenshot(root.group(1), name)

    def create_catalogue(self, main):
        # From the keyboard on a Russian layout, as a Russian user picks it:
        # Alt+Ф opens «Файл», С chooses «Создать». The create dialog opens only
        # if both keys did what they should.
        self.step("Alt+Ф, С: File > Создать from the keyboard")
        self.focus(main)
        self.layout("ru")
        self.xdotool("key", "alt+Cyrillic_ef")
        time.sleep(0.3)
        self.screen_picture("file-menu.png")
        self.xdotool("key", "Cyrillic_es")
        dialog = self.wait_window("Создание базы данных")
        self.layout("us")
        self.type(dialog, os.path.join(self.data_dir, "discs"))
        self.keys(dialog, "Return")
        self.wait_gone("Создание базы данных")
        self.wait_for("discs.dbf created", lambda: os.path.exists(self.catalogue))
        self.wait_for("the catalogue named in base.ini",
                      lambda: "Base File=discs.dbf" in self.settings())
        if not os.path.exists(os.path.join(self.data_dir, "discs.dbt")):
            self.fail("the memo file discs.dbt was not created beside discs.dbf")

    def add_discs(self, main):
        self.step("Ctrl+A: the add dialog")
        self.keys(main, "ctrl+a")
        dialog = self.wait_window("Добавление дисков")
        for number, (title, kind, genre) in enumerate(DISCS, start=1):
            self.step("add dialog: disc %d, %s" % (number, title))
            # Title, type, genre, owner, holder: the first five fields in tab order.
            for index, text in enumerate((title, kind, genre, OWNER, OWNER)):
                if index:
                    self.keys(dialog, "Tab")
                self.type(dialog, text)
            if number == 1:
                self.screenshot(dialog, "add-dialog.png")
            self.keys(dialog, "Return")
            self.wait_for("disc %d in discs.dbf" % number,
                          lambda: len(self.records()) == number)
        self.step("add dialog: Esc closes it")
        self.keys(dialog, "Escape")
        self.wait_gone("Добавление дисков")

    def lend_last(self, main):
        # The add leaves the grid on its last row: the third disc.
        self.step("Ctrl+G: the give dialog")
        self.keys(main, "ctrl+g")
        dialog = self.wait_window("Отдать диск")
        self.click(dialog, GIVE_WHR)
        self.type(dialog, BORROWER)
        self.step("give dialog: a return date a year ago")
        self.click(dialog, GIVE_NODATE)  # ticked by default: untick it
        self.click(dialog, GIVE_DATE)
        self.keys(dialog, "End", "Down")  # the year, one back
        self.screenshot(dialog, "give-dialog.png")
        self.click(dialog, GIVE_OK)
        self.wait_gone("Отдать диск")
        lent = self.wait_for("the lent disc written", lambda: [
            r for r in self.records() if r["WHER"] == BORROWER])
        if len(lent) != 1 or lent[0]["NAM"] != DISCS[-1][0]:
            self.fail("expected only %r lent to %s, found %r" % (DISCS[-1][0], BORROWER, lent))
        return lent[0]

    def options_screenshot(self, main):
        self.step("F2: the options dialog")
        self.keys(main, "F2")
        dialog = self.wait_window("Настройки")
        time.sleep(0.2)  # let it paint before the picture
        self.screenshot(dialog, "options-dialog.png")
        self.click(dialog, OPTIONS_CLOSE)
        self.wait_gone("Настройки")

    def main_screenshot(self, main):
        self.step("the main window with three discs")
        # A pointer move over the grid refreshes the status bar.
        self.xdotool("mousemove", "--window", main, str(GRID_POINT[0]), str(GRID_POINT[1]))
        self.xdotool("mousemove_relative", "5", "5")
        time.sleep(0.3)
        self.screenshot(main, "main-window.png")

    def menu_screenshots(self, main):
        """Each menu opened by its letter, its underlined letters in the picture."""
        self.step("the menus opened by their letters")
        self.focus(main)
        self.layout("ru")
        # «Диск», «Упорядочить», «Отбор» with its first sub-menu, and «?»
        # (no Russian letter in its caption) by the arrow left of «Файл».
        for keys, picture in ((["alt+Cyrillic_de"], "disc-menu.png"),
                              (["alt+Cyrillic_u"], "sort-menu.png"),
                              (["alt+Cyrillic_o", "Right"], "filter-menu.png"),
                              (["alt+Cyrillic_ef", "Left"], "help-menu.png")):
            self.xdotool("key", "--delay", "100", *keys)
            time.sleep(0.3)
            self.screen_picture(picture)
            self.xdotool("key", "--delay", "50", "Escape", "Escape", "Escape")
            time.sleep(0.2)
        self.xdotool("key", "shift+F10")
        time.sleep(0.3)
        self.screen_picture("grid-menu.png")
        self.xdotool("key", "Escape")
        self.layout("us")

    def quit(self, main):
        self.step("F10: the exit question")
        self.keys(main, "F10")
        question = self.wait_window("Выход")
        self.keys(question, "Return")  # "Да" is the default button
        self.step("the exit splash")
        self.wait_window("Выход из Korvel", timeout=5)
        self.wait_exit()
        text = self.settings()
        if "Last Use=" not in text:
            self.fail("the exit splash did not write Last Use to base.ini")
        if "[Column Width]" not in text:
            self.fail("the exit did not write the column widths to base.ini")

    def second_start(self):
        self.step("second start: the overdue reminder")
        self.start()
        reminder = self.wait_window("Напоминание", timeout=25)
        main = self.wait_window(MAIN_CAPTION)
        self.screenshot(reminder, "overdue-reminder.png")
        self.keys(reminder, "Return")  # "Да": show the overdue discs
        self.wait_gone("Напоминание")
        self.screenshot(main, "overdue-discs.png")
        return main

    def check_catalogue(self, lent):
        self.step("the catalogue read back with dbfread")
        today = datetime.date.today()
        rows = self.records()
        titles = [r["NAM"] for r in rows]
        if titles != [title for title, _, _ in DISCS]:
            self.fail("titles in discs.dbf are %r" % titles)
        for row, (title, kind, genre) in zip(rows, DISCS):
            expected = {"TYP": kind, "GEN": genre, "OWN": OWNER, "DAT": today}
            for field, value in expected.items():
                if row[field] != value:
                    self.fail("%s: %s is %r, not %r" % (title, field, row[field], value))
            if row["NAM"] != lent["NAM"] and (row["WHER"] != OWNER or row["DAT2"] is not None):
                self.fail("%s should be at home without a return date: %r" % (title, row))
        due = lent["DAT2"]
        if not isinstance(due, datetime.date) or not due < today:
            self.fail("the lent disc's return date %r is not in the past" % (due,))
        if (today - due).days < 365 or (today - due).days > 366:
            self.fail("the return date %s is not a year before today" % due)
        with open(self.catalogue, "rb") as handle:
            header = handle.read(32)
        if header[0] != 0x8B or header[29] != 0xC9:
            self.fail("discs.dbf is not a dBase IV table in cp1251 (version 0x%02X, "
                      "language driver 0x%02X)" % (header[0], header[29]))

    def walk(self):
        main = self.first_run()
        self.create_catalogue(main)
        self.add_discs(main)
        lent = self.lend_last(main)
        self.options_screenshot(main)
        self.main_screenshot(main)
        self.menu_screenshots(main)
        self.quit(main)
        main = self.second_start()
        self.quit(main)
        self.check_catalogue(lent)


def preconditions():
    missing = [tool for tool in ("xdotool", "setxkbmap", "xwininfo") if shutil.which(tool) is None]
    if missing:
        sys.exit("korvel-e2e: missing %s (run scripts/install-deps.sh)" % ", ".join(missing))
    if not os.environ.get("DISPLAY"):
        sys.exit("korvel-e2e: no DISPLAY; run it under tests/e2e/with_x.sh")
    if shutil.which("fc-list"):
        fonts = subprocess.run(["fc-list", ":lang=ru", "family"], capture_output=True,
                               text=True).stdout
        if not fonts.strip():
            sys.exit("korvel-e2e: no font with Cyrillic glyphs (install fonts-dejavu-core)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--korvel", required=True, help="the built korvel program")
    parser.add_argument("--grab", required=True, help="the korvel-grab helper")
    parser.add_argument("--screenshots", help="folder for the screenshots")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    parser.add_argument("--verbose", action="store_true", help="print each step")
    args = parser.parse_args()
    preconditions()

    run = Run(args)
    try:
        run.walk()
    except StepFailed as failure:
        print("korvel-e2e FAILED at %s" % failure, file=sys.stderr)
        print("  on the display:\n%s" % run.describe_screen(), file=sys.stderr)
        print("  screenshots: %s" % run.shots, file=sys.stderr)
        print("  program log: %s" % os.path.join(run.root, "korvel.log"), file=sys.stderr)
        args.keep = True
        return 1
    finally:
        run.stop()
        if not args.keep:
            shutil.rmtree(run.root, ignore_errors=True)
    print("korvel-e2e passed in %.1f s; screenshots in %s"
          % (time.monotonic() - run.started, run.shots))
    return 0


if __name__ == "__main__":
    try:
        import dbfread
    except ImportError:
        sys.exit("korvel-e2e: python3-dbfread is missing (run scripts/install-deps.sh)")
    sys.exit(main())
