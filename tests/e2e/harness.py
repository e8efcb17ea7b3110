"""Drives the real Clipnest program in a virtual X server as a person would.

A scenario gets a Session: an Xvfb of its own, a copy of the program in a temporary program
folder (so the data folder is made beside the copy), its own home, configuration folder and
browser stub. It acts only through the X server: clicks at the controls' layout positions
inside a window's content area, typing, keys, the clipboard, the real file dialogs and the
"Message" boxes, whose text it reads by selecting it. It checks what it sees (window titles,
which windows exist, pixel colours, the mouse pointer) and what the program wrote (with
clipnest-db --json). To know that the program has handled what it was sent, it pings a
window as a window manager would: the toolkit answers from its event loop only.

A scenario file ends with `harness.main(scenario)`; a failing scenario saves a screenshot of
the whole screen, names it in its output and exits non-zero.
"""

import argparse
import ctypes
import json
import os
import pathlib
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

SCREEN = (1024, 768)
BACKGROUND = (33, 57, 165)  # every window's background colour, RGB 2177445
RED = (255, 41, 38)  # the red of the chooser's and the record window's panel texts
HIGHLIGHT = (48, 140, 198)  # the toolkit's colour behind selected text and rows

# Control geometry (left, top, width, height) in each window's content area, as the
# layouts place them.
CHOOSER = {
    "size": (315, 373),
    "mesagetxt": (74, 120, 148, 95),
    "cancel": (66, 230, 80, 20),
    "reallydelete": (162, 230, 80, 20),
    "new1": (81, 316, 70, 20),
    "quit": (7, 316, 70, 20),
    "StaticText1": (65, 341, 187, 25),
    "name1": (157, 316, 70, 20),
    "nameinput": (81, 276, 146, 25),
    "delete": (237, 316, 70, 20),
    "instruct": (84, 10, 162, 33),
    "launchbox": (44, 51, 226, 215),
}
RECORD_WINDOW = {
    "size": (511, 382),
    "explain2": (190, 201, 198, 38),
    "explaintext": (191, 202, 198, 38),
    "radiogroup": (25, 206, 159, 58),
    "urlradio": (43, 236, 126, 25),
    "textradio": (43, 222, 124, 21),
    "savrec": (185, 311, 150, 25),
    "export": (385, 4, 110, 25),
    "delrec": (346, 341, 150, 25),
    "idfield": (434, 36, 60, 25),
    "searchtext": (26, 311, 150, 25),
    "updaterecord": (185, 341, 150, 25),
    "idlist2": (434, 68, 58, 227),
    "launch": (147, 4, 110, 25),
    "backup": (26, 340, 150, 25),
    "append": (267, 4, 110, 25),
    "newdb": (25, 4, 110, 25),
    "urlfield": (26, 270, 370, 25),
    "reallydelete": (298, 243, 90, 22),
    "cancel": (190, 243, 90, 22),
    "idlist": (26, 36, 370, 162),
    "appendrec": (346, 311, 150, 25),
    "page": (26, 36, 370, 228),
}
ABOUT = {
    "size": (432, 343),
    "ok": (354, 43, 60, 20),
    "StaticText1": (2, 82, 430, 38),
    "aboutfield2": (90, 61, 242, 24),
    "gou": (27, 61, 35, 24),
}
# Message boxes and file dialogs: laid out by the toolkit, no menu bar.
TOOLKIT_WINDOW = {"size": None}
MULTI_LINE_FIELDS = {"page"}

# The menus of the menu bar, left to right, and the height of an item in an opened menu.
MENUS = ("File", "Edit", "Help")
MENU_ITEM_HEIGHT = 22
# Rows of the list boxes: heading height and row height by text size.
LIST_HEADING = {12: 19, 10: 16}
LIST_ROW = {12: 14, 10: 12}
LIST_TEXT_SIZE = {"launchbox": 12, "idlist2": 12, "idlist": 10}
LISTS_WITH_HEADING = {"idlist2", "idlist"}

MAKER_WEB_SITE = "https://clipnest.example.org/"
WELCOME_TEXT = "Welcome to Clipnest! Visit our web site below for the latest info!"
CREATE_TABLE = "create table allpagestore(id  varchar,TEXT varchar, URL varchar,DATE varchar)"
DOUBLE_CLICK_TIME = 0.5  # seconds; the toolkit's is 400 ms
SENTINEL = "\u2063clipnest-e2e-nothing-copied\u2063"


class ScenarioFailed(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise ScenarioFailed(message)


def check_equal(actual, expected, what):
    check(actual == expected, f"{what}: expected {expected!r}, got {actual!r}")


def wait_until(predicate, what, timeout=15.0):
    """Polls predicate until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise ScenarioFailed(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(0.05)


def on_screen(predicate, what, timeout=5.0):
    """Waits for the screen to show what predicate looks for: painting follows the input that
    caused it a little later."""
    wait_until(predicate, f"the screen to show {what}", timeout)


def title_pattern(title):
    """The exact window title as a regular expression for xdotool search."""
    return "^" + re.sub(r"([.\[\]()*+?{}|^$\\])", r"\\\1", title) + "$"


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


CLIENT_MESSAGE = 33
STRUCTURE_NOTIFY_MASK = 1 << 17


def _xlib():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    return x11


def _connect(x11, display_name):
    connection = x11.XOpenDisplay(display_name.encode())
    check(connection, f"cannot connect to the display {display_name}")
    return connection


def wait_idle(display_name, window_id, timeout=60.0):
    """Returns once the program owning the window has handled every input sent to it before:
    the window is pinged (_NET_WM_PING, as window managers do), and the toolkit answers only
    from its event loop, that is once no handler is running."""
    x11 = _xlib()
    connection = _connect(x11, display_name)
    try:
        root = x11.XDefaultRootWindow(connection)
        x11.XSelectInput(connection, root, STRUCTURE_NOTIFY_MASK)
        protocols = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        ping = x11.XInternAtom(connection, b"_NET_WM_PING", 0)
        event = _Event()
        event.client.type = CLIENT_MESSAGE
        event.client.window = window_id
        event.client.message_type = protocols
        event.client.format = 32
        event.client.data[0] = ping
        event.client.data[2] = window_id
        x11.XSendEvent(connection, window_id, 0, 0, ctypes.byref(event))
        x11.XFlush(connection)
        deadline = time.monotonic() + timeout
        while True:
            while x11.XPending(connection):
                x11.XNextEvent(connection, ctypes.byref(event))
                if (event.type == CLIENT_MESSAGE and event.client.data[0] == ping
                        and event.client.data[2] == window_id):
                    return
            left = deadline - time.monotonic()
            check(left > 0, f"the program did not answer within {timeout:g} s")
            select.select([x11.XConnectionNumber(connection)], [], [], min(left, 0.1))
    finally:
        x11.XCloseDisplay(connection)


class PointerWatch:
    """Reads the image of the mouse pointer that the X server shows (XFixes), no matter which
    program set it."""

    def __init__(self, display_name):
        self.x11 = _xlib()
        self.xfixes = ctypes.CDLL("libXfixes.so.3")
        self.xfixes.XFixesQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                     ctypes.POINTER(ctypes.c_int)]
        self.xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
        self.xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        self.connection = _connect(self.x11, display_name)
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        check(self.xfixes.XFixesQueryExtension(self.connection, ctypes.byref(event_base),
                                               ctypes.byref(error_base)),
              "the X server has no XFixes extension")

    def image(self):
        """The pointer's size and pixels: equal images give equal values."""
        found = self.xfixes.XFixesGetCursorImage(self.connection)
        check(found, "the pointer image could not be read")
        cursor = found.contents
        image = (cursor.width, cursor.height,
                 tuple(cursor.pixels[i] & 0xFFFFFFFF for i in range(cursor.width * cursor.height)))
        self.x11.XFree(found)
        return image

    def close(self):
        self.x11.XCloseDisplay(self.connection)


class Display:
    """An Xvfb of its own. The server picks a free display number itself (-displayfd), so
    scenarios run side by side. It does not reset when its last client leaves (-noreset): a
    scenario that starts the program again would meet the server mid-reset and be refused."""

    def __init__(self, work):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=open(work / "xvfb.log", "w"))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.monotonic()))
            check(ready, "Xvfb did not start")
            chunk = os.read(read_end, 16)
            check(chunk, "Xvfb ended before it named its display")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.last_click = (None, 0.0)

    def run(self, *command, allow_failure=False):
        done = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=30)
        if done.returncode != 0 and not allow_failure:
            raise ScenarioFailed(f"{' '.join(command)} failed: {done.stderr.strip()}")
        return done

    def keep_clicks_apart(self, spot):
        """Waits before a click on the spot of the last click until no double-click can
        come of the two."""
        last_spot, last_time = self.last_click
        if spot == last_spot:
            time.sleep(max(0.0, last_time + DOUBLE_CLICK_TIME - time.monotonic()))
        self.last_click = (spot, time.monotonic())

    def xdotool(self, *arguments, allow_failure=False):
        return self.run("xdotool", *arguments, allow_failure=allow_failure).stdout

    def windows_named(self, title):
        found = self.xdotool("search", "--onlyvisible", "--name", title_pattern(title),
                             allow_failure=True)
        return [int(line) for line in found.split()]

    def visible_titles(self):
        found = self.xdotool("search", "--onlyvisible", "--name", ".", allow_failure=True)
        return sorted(self.xdotool("getwindowname", line, allow_failure=True).strip()
                      for line in found.split())

    def window(self, title, layout, timeout=15.0):
        """The one visible window of that title, once it is there."""
        ids = wait_until(lambda: self.windows_named(title), f'a window "{title}"', timeout)
        check(len(ids) == 1, f'{len(ids)} windows "{title}" are open')
        return Window(self, ids[0], title, layout)

    def wait_gone(self, title, timeout=15.0, window_id=None):
        """Waits until no window of that title (or not that one of them) is on the screen,
        seen twice in a row: a search that meets a window vanishing while it looks finds
        nothing as well."""
        searches_without = [0]

        def gone():
            found = self.windows_named(title)
            still_there = window_id in found if window_id is not None else bool(found)
            searches_without[0] = 0 if still_there else searches_without[0] + 1
            return searches_without[0] >= 2

        wait_until(gone, f'the window "{title}" to close', timeout)

    def pixels(self, left, top, width, height):
        """RGB colours of a screen rectangle, row by row."""
        text = self.run("import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}",
                        "-depth", "8", "txt:-").stdout
        return [tuple(int(v) for v in match.groups()) for match in
                re.finditer(r"^\d+,\d+: \((\d+),(\d+),(\d+)", text, re.MULTILINE)]

    def screenshot(self, path, window_id=None):
        target = str(window_id) if window_id is not None else "root"
        self.run("import", "-window", target, str(path))
        return path

    def set_selection(self, text, selection="clipboard"):
        """Offers text on an X selection, as a program the user copied from would."""
        owner = subprocess.Popen(["xclip", "-selection", selection, "-i"], env=self.env,
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        # xclip serves the text from a child it forks, until another program takes the
        # selection or the display ends.
        owner.communicate(text.encode(), timeout=10)

    def selection(self, selection="clipboard"):
        done = self.run("xclip", "-selection", selection, "-o", allow_failure=True)
        return done.stdout if done.returncode == 0 else None

    def copied(self, action, window_id, selection="clipboard"):
        """The text that action, done in the window, puts on the selection; empty when it
        copies nothing."""
        self.set_selection(SENTINEL, selection)
        wait_until(lambda: self.selection(selection) == SENTINEL, "the selection to be set")
        action()
        wait_idle(self.name, window_id)
        text = self.selection(selection)
        return "" if text in (None, SENTINEL) else text

    def close(self):
        self.server.terminate()
        try:
            self.server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.server.kill()


class Window:
    """A top-level window of the program. Positions are in its content area, which has the
    layout's size and lies below the menu bar, if any."""

    def __init__(self, display, window_id, title, layout):
        self.display = display
        self.id = window_id
        self.title = title
        self.layout = layout

    def geometry(self):
        """Left, top, width and height of the whole window on the screen."""
        shell = self.display.xdotool("getwindowgeometry", "--shell", str(self.id))
        values = dict(line.split("=") for line in shell.split())
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def menu_bar_height(self):
        if self.layout["size"] is None:  # a window of the toolkit's own layout
            return 0
        return self.geometry()[3] - self.layout["size"][1]

    def centre(self, target):
        """A control name or a content point, as a point inside the window."""
        if isinstance(target, str):
            left, top, width, height = self.layout[target]
            target = (left + width // 2, top + height // 2)
        return target[0], target[1] + self.menu_bar_height()

    def focus(self):
        """What a click-to-focus window manager does on a click: the window gets the keys."""
        self.display.xdotool("windowfocus", "--sync", str(self.id))

    def click(self, target, clicks=1):
        self.click_window_at(*self.centre(target), clicks=clicks)

    def click_window_at(self, x, y, clicks=1):
        """A click at a point of the whole window, menu bar included. Two separate clicks on
        one spot are kept further apart than a double-click's."""
        self.focus()
        self.display.keep_clicks_apart((self.id, x, y))
        self.display.xdotool("mousemove", "--window", str(self.id), str(x), str(y), "click",
                             "--repeat", str(clicks), "--delay", "80", "1")

    def double_click(self, target):
        self.click(target, clicks=2)

    def hover(self, target):
        x, y = self.centre(target)
        self.focus()
        for dx in (-3, 0):  # the pointer arrives, as a moving hand would bring it
            self.display.xdotool("mousemove", "--window", str(self.id), str(x + dx), str(y))
            time.sleep(0.1)

    def row(self, list_name, index):
        """The content point of a list box row (counted from 0, below the heading)."""
        left, top, width, _ = self.layout[list_name]
        size = LIST_TEXT_SIZE[list_name]
        heading = LIST_HEADING[size] if list_name in LISTS_WITH_HEADING else 1
        row_height = LIST_ROW[size]
        return left + min(width // 2, 20), top + heading + row_height * index + row_height // 2

    def row_shows_text(self, list_name, index):
        """Whether the row holds text: dark pixels in its band across the list, or, in a
        selected row, light text on the highlight."""
        left, _, width, _ = self.layout[list_name]
        _, y = self.row(list_name, index)
        band = (left + 2, y - 4, width - 4, 9)
        pixels = self.pixels(band)
        selected = any(all(abs(a - b) <= 24 for a, b in zip(pixel, HIGHLIGHT)) for pixel in pixels)
        return any(sum(pixel) < 300 or (selected and sum(pixel) > 700) for pixel in pixels)

    def type(self, text):
        """Types text; a line feed is the Return key."""
        self.focus()
        for number, line in enumerate(text.split("\n")):
            if number > 0:
                self.display.xdotool("key", "Return")
            if line:
                self.display.xdotool("type", "--delay", "4", "--", line)

    def key(self, *keys):
        self.focus()
        self.display.xdotool("key", "--delay", "30", *keys)

    def select_all_of(self, field):
        """Clicks into an edit field and selects its whole text with the keyboard."""
        self.click(field)
        self.key(*(("ctrl+Home", "ctrl+shift+End") if field in MULTI_LINE_FIELDS
                   else ("Home", "shift+End")))

    def type_into(self, field, text):
        """Types text in place of what an edit field holds."""
        self.select_all_of(field)
        self.type(text)

    def read(self, field):
        """The text of an edit field: selected whole and copied."""

        def copy():
            self.select_all_of(field)
            self.key("ctrl+c")

        return self.display.copied(copy, self.id)

    def menu_title_centres(self):
        """The x of each menu title, found where the menu bar shows text: the letters of a
        title lie close together, titles further apart."""
        x, y, width, _ = self.geometry()
        height = self.menu_bar_height()

        def titles():
            pixels = self.display.pixels(x, y, width, height)
            inked = sorted({i % width for i, pixel in enumerate(pixels) if sum(pixel) < 300})
            found = []
            for column in inked:
                if found and column - found[-1][1] < 8:
                    found[-1][1] = column
                else:
                    found.append([column, column])
            return found if len(found) == len(MENUS) else None

        found = wait_until(titles, f"the menu bar to show {len(MENUS)} titles", 5.0)
        return [(first + last) // 2 for first, last in found]

    def choose_menu_item(self, menu, position=0):
        """Opens a menu of the menu bar by its title and clicks one of its items."""
        title_x = self.menu_title_centres()[MENUS.index(menu)]
        height = self.menu_bar_height()
        self.click_window_at(title_x, height // 2)
        time.sleep(0.4)  # the menu opens below its title
        item_y = height + MENU_ITEM_HEIGHT // 2 + MENU_ITEM_HEIGHT * position
        self.click_window_at(title_x + 20, item_y)

    def pixels(self, target):
        """The colours of a content rectangle (a control name or a (left, top, w, h))."""
        left, top, width, height = self.layout[target] if isinstance(target, str) else target
        x, y, _, _ = self.geometry()
        return self.display.pixels(x + left, y + self.menu_bar_height() + top, width, height)

    def shows_colour(self, target, colour, tolerance=24, at_least=8):
        """Whether enough pixels of a content rectangle have about that colour."""
        near = [p for p in self.pixels(target)
                if all(abs(a - b) <= tolerance for a, b in zip(p, colour))]
        return len(near) >= at_least

    def wait_closed(self, timeout=15.0):
        """Waits until this window is off the screen (another of its title may follow)."""
        self.display.wait_gone(self.title, timeout, self.id)

    def wait_idle(self):
        """Returns once the program has handled every input sent to this window."""
        wait_idle(self.display.name, self.id)

    def icon_size(self):
        """Width and height of the first icon the window offers the desktop (none: 0, 0)."""
        found = self.display.run("xprop", "-id", str(self.id), "-notype", "32c",
                                 "_NET_WM_ICON").stdout
        numbers = re.findall(r"\d+", found.partition("=")[2])
        return (int(numbers[0]), int(numbers[1])) if len(numbers) >= 2 else (0, 0)

    def screenshot(self, path):
        return self.display.screenshot(path, self.id)


class Session:
    """One run of the program: its own display, program folder, home and browser stub."""

    def __init__(self, program, tool, artifacts, name):
        self.name = name
        self.artifacts = pathlib.Path(artifacts)
        self.work = pathlib.Path(tempfile.mkdtemp(prefix=f"clipnest-e2e-{name}-"))
        self.folder = self.work / "program"
        self.data = self.folder / "Put data files here!"
        self.config = self.work / "config"
        self.home = self.work / "home"
        self.elsewhere = self.work / "elsewhere"
        for folder in (self.folder, self.config, self.home, self.elsewhere, self.work / "stubs"):
            folder.mkdir()
        self.program = self.folder / "clipnest"
        shutil.copy2(program, self.program)
        self.tool = pathlib.Path(tool)
        self.browser_log = self.work / "browser.log"
        stub = self.work / "stubs" / "xdg-open"
        stub.write_text('#!/bin/sh\nprintf "%s\\n" "$*" >> "$CLIPNEST_E2E_BROWSER_LOG"\n')
        stub.chmod(0o755)
        self.display = Display(self.work)
        self.process = None
        self.output = None

    # The program.

    def start(self, program=None):
        """Starts the copy (or another program file) from another working directory and waits
        for its chooser."""
        runtime = self.work / "runtime"
        runtime.mkdir(mode=0o700, exist_ok=True)
        env = dict(self.display.env, HOME=str(self.home), XDG_CONFIG_HOME=str(self.config),
                   XDG_RUNTIME_DIR=str(runtime), QT_QPA_PLATFORM="xcb",
                   PATH=f"{self.work / 'stubs'}{os.pathsep}{os.environ.get('PATH', '')}",
                   CLIPNEST_E2E_BROWSER_LOG=str(self.browser_log))
        for desktop_variable in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "QT_QPA_PLATFORMTHEME",
                                 "BROWSER", "DEFAULT_BROWSER"):
            env.pop(desktop_variable, None)
        self.output = open(self.work / "program.log", "w")
        self.process = subprocess.Popen([str(program or self.program)], cwd=self.elsewhere,
                                        env=env, stdout=self.output, stderr=subprocess.STDOUT)
        return self.chooser()

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait_for_end(self, timeout=15.0):
        """The program's exit code, once it has ended."""
        wait_until(lambda: not self.running(), "the program to end", timeout)
        return self.process.returncode

    def tool_tip_shown(self):
        """Whether a window without a title of its own (a tool tip) is on screen."""
        found = self.display.xdotool("search", "--onlyvisible", "--pid", str(self.process.pid),
                                     allow_failure=True)
        titled = {str(window_id) for title in self.display.visible_titles()
                  for window_id in self.display.windows_named(title)}
        return any(window_id not in titled for window_id in found.split())

    def chooser(self):
        # The first window of a new program: it may take long while the machine builds.
        return self.display.window("Select Database!", CHOOSER, timeout=60.0)

    def record_window(self, database):
        return self.display.window(f"Clipnest! {database}", RECORD_WINDOW)

    def about_window(self):
        return self.display.window("About Clipnest!", ABOUT)

    def answer_message(self, expected=None):
        """Reads the text of the "Message" box by selecting it, then presses its OK button
        (the default button, so Return). Checks the text when one is expected."""
        box = self.display.window("Message", TOOLKIT_WINDOW)
        _, _, width, _ = box.geometry()

        def select_text():
            box.click((width // 2, 16))  # into the text
            box.key("ctrl+a")

        text = self.display.copied(select_text, box.id, selection="primary")
        box.key("Return")
        box.wait_closed()
        if expected is not None:
            check_equal(text, expected, "the message")
        return text

    def open_database(self, chooser, name):
        """Double-clicks the database's row in the chooser (rows follow the order in which
        the file system lists the data folder) and waits for the record window."""
        chooser.double_click(chooser.row("launchbox", os.listdir(self.data).index(name)))
        return self.record_window(name)

    def new_database(self, chooser, name):
        chooser.type_into("nameinput", name)
        chooser.click("new1")
        return self.record_window(name + ".rdb")

    # Files and databases.

    def make_database(self, name, records):
        """A database file in the data folder as New! makes it, holding records given as
        (id, text, keywords, date) tuples."""
        self.data.mkdir(exist_ok=True)
        statements = [CREATE_TABLE] + [
            "insert into allpagestore (id,TEXT,URL,DATE) values ({})".format(
                ",".join(sql_text(value) for value in record)) for record in records]
        self.tool_run(self.data / name, statements, create=True)

    def tool_run(self, database, statements, create=False):
        """Runs statements with clipnest-db --json; checks that none failed. Many statements
        go one per line through standard input, so they may hold no line feed then."""
        command = [str(self.tool)] + (["--create"] if create else []) + ["--json",
                                                                          str(database)]
        if len(statements) > 100:
            check(not any("\n" in statement for statement in statements),
                  "statements given through standard input hold a line feed")
            done = subprocess.run(command, input="\n".join(statements) + "\n",
                                  capture_output=True, text=True, timeout=60)
        else:
            done = subprocess.run(command + statements, capture_output=True, text=True,
                                  timeout=30)
        check(done.returncode == 0, f"clipnest-db failed on {database}: {done.stderr}")
        # One answer a line; a text may hold line and paragraph separators, which
        # splitlines() would take for line ends.
        answers = [json.loads(line) for line in done.stdout.split("\n") if line]
        for statement, answer in zip(statements, answers):
            check("error" not in answer, f"clipnest-db: {statement}: {answer}")
        return answers

    def query(self, database, statement):
        """The rows of a SELECT as dictionaries. Reads a copy of the file, so the running
        program's file is never touched."""
        copy = self.work / "query.rdb"
        shutil.copyfile(self.data / database, copy)
        answer = self.tool_run(copy, [statement])[0]
        return [dict(zip(answer["fields"], row)) for row in answer["rows"]]

    def records(self, database):
        """Every record of the database by id."""
        rows = self.query(database, "select * from allpagestore")
        return {row["id"]: row for row in rows}

    def browser_calls(self):
        if not self.browser_log.exists():
            return []
        return self.browser_log.read_text().splitlines()

    # The end.

    def failure_screenshot(self):
        self.artifacts.mkdir(parents=True, exist_ok=True)
        return self.display.screenshot(self.artifacts / f"{self.name}.png")

    def close(self):
        if self.running():
            # The program takes a first SIGTERM as Quit, whose backup message waits for OK; a
            # second one ends it at once.
            self.process.terminate()
            try:
                self.process.wait(timeout=2)
            except subprocess.TimeoutExpired:
                self.process.terminate()
                try:
                    self.process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
        if self.output:
            self.output.close()
        self.display.close()
        shutil.rmtree(self.work, ignore_errors=True)


def sql_text(value):
    return "'" + str(value).replace("'", "''") + "'"


def main(scenario):
    """Runs a scenario: python3 SCENARIO.py --program CLIPNEST --tool CLIPNEST_DB --artifacts
    FOLDER [--out FOLDER | --build FOLDER]. Exits 0 when it passes; otherwise prints why,
    saves a screenshot of the screen into the artifacts folder and exits 1. A scenario that
    makes files (--out) or installs the build (--build) gets that folder as its second
    argument."""
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--program", required=True)
    arguments.add_argument("--tool", required=True)
    arguments.add_argument("--artifacts", required=True)
    arguments.add_argument("--out")
    arguments.add_argument("--build")
    given = arguments.parse_args()
    name = pathlib.Path(sys.argv[0]).stem
    session = Session(given.program, given.tool, given.artifacts, name)
    try:
        if given.out is None and given.build is None:
            scenario(session)
        else:
            scenario(session, pathlib.Path(given.out or given.build))
    except Exception:  # every failure of a scenario is reported the same way
        traceback.print_exc()
        try:
            shot = session.failure_screenshot()
            print(f"FAIL {name}: screenshot of the screen at the failure: {shot}",
                  file=sys.stderr)
        except Exception as no_shot:
            print(f"FAIL {name}: no screenshot could be made: {no_shot}", file=sys.stderr)
        log = session.work / "program.log"
        if log.exists() and log.read_text().strip():
            print("program output:\n" + log.read_text(), file=sys.stderr)
        session.close()
        sys.exit(1)
    session.close()
    print(f"{name}: passed")
