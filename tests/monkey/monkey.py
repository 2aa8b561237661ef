#!/usr/bin/env python3
"""Random operator input against the demo project, for a bounded time.

Starts a virtual X display and the runtime on a copy of the demo project, then drives it with a
seeded stream of touches, long presses, drags and keys (XTest events): most touches aim at the
places the demo's buttons sit on (navigation, pop-ups, keyboards, lists, the trend menu), the
rest anywhere in the window, and now and then a short tour walks from the start screen to
another screen and back through their own buttons. At the end it asks the runtime to close
(SIGTERM, as the system's shut-down does).

It fails when the runtime ends by itself during the run, when the close request does not end it
with exit code 0 in time, or when its error output holds a sanitizer report. A failure prints the
seed, the last inputs and the end of the runtime's error output; the same seed gives the same
stream of inputs again (timing aside):

    python3 tests/monkey/monkey.py --vrn build/sanitize/app/vrn \\
        --project build/sanitize/examples/demo/project --seed 7 --seconds 600

MONKEY_SEED and MONKEY_SECONDS give the defaults of --seed and --seconds. The demo has no button
that ends the runtime; the window has no frame (no window manager runs), so no close button can
be hit. Should the demo get such a button, list its rectangle in AVOID.
"""

import argparse
import collections
import ctypes
import ctypes.util
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 800, 480

# Rectangles (x1, y1, x2, y2) of the window that the monkey never touches.
AVOID = []

# Where the demo's buttons sit, as rectangles (the screens share the 800x480 layout).
BUTTONS = [
    # Start screen: More, Users, Print, the right-hand column and the navigation bar.
    (40, 250, 115, 290), (125, 250, 200, 290), (40, 300, 200, 340), (580, 120, 700, 160),
    (580, 180, 700, 220), (580, 240, 700, 280), (580, 300, 700, 340), (580, 360, 700, 400),
    (20, 420, 180, 470), (200, 420, 360, 470), (380, 420, 540, 470), (560, 420, 720, 470),
    # The buttons of the other screens and their dialogs.
    (110, 310, 195, 350), (130, 420, 230, 470), (20, 310, 105, 350), (20, 420, 120, 470),
    (200, 140, 340, 186), (200, 310, 285, 350), (210, 214, 310, 264), (230, 392, 330, 418),
    (240, 140, 420, 190), (260, 90, 460, 140), (290, 310, 380, 350), (310, 380, 430, 420),
    (320, 214, 420, 264), (360, 160, 560, 210), (40, 140, 220, 190), (40, 160, 240, 210),
    (40, 230, 240, 280), (40, 230, 420, 280), (40, 300, 240, 350), (40, 370, 240, 420),
    (40, 90, 240, 140), (420, 310, 530, 350), (440, 230, 760, 280), (5, 300, 95, 340),
    (500, 150, 660, 200), (500, 170, 700, 220), (500, 220, 760, 270), (500, 350, 630, 400),
    (500, 90, 660, 140), (545, 310, 655, 350), (570, 290, 670, 325), (570, 335, 670, 370),
    (570, 380, 670, 415), (580, 110, 780, 145), (580, 150, 780, 185), (580, 160, 760, 210),
    (580, 262, 780, 297), (580, 315, 780, 350), (580, 70, 780, 105), (640, 420, 780, 470),
    (650, 350, 780, 400), (660, 420, 790, 470), (670, 310, 780, 350), (680, 290, 780, 325),
    (680, 335, 780, 370), (680, 380, 780, 415), (680, 430, 780, 470),
    # Pages, the previous-page and next-page buttons of the settings.
    (100, 392, 220, 418), (580, 392, 700, 418),
]

# The buttons that change screens (More, Users, the right-hand column, the navigation bar, More's
# Parameters, the Back buttons): touched more often, so that the run moves between the screens
# instead of staying on the first.
NAVIGATION = [
    (40, 250, 115, 290), (125, 250, 200, 290), (580, 120, 700, 160), (580, 180, 700, 220),
    (580, 240, 700, 280), (580, 300, 700, 340), (580, 360, 700, 400), (20, 420, 180, 470),
    (200, 420, 360, 470), (380, 420, 540, 470), (560, 420, 720, 470), (440, 230, 760, 280),
    (680, 430, 780, 470), (680, 430, 780, 470),
]

# Tours from the start screen through the screens' own buttons and back again; a tour that starts
# elsewhere just touches what is there.
MORE, USERS = (41, 251, 114, 288), (126, 251, 199, 288)
RECIPES, TRENDS, LOG, ALARMS = (581, 181, 699, 219), (581, 241, 699, 279), (581, 301, 699, 339), (581, 361, 699, 399)
OVERVIEW, TANKS, SETTINGS, CAMERA = (21, 421, 179, 469), (201, 421, 359, 469), (381, 421, 539, 469), (561, 421, 719, 469)
PARAMETERS, BACK = (441, 231, 759, 279), (650, 424, 750, 446)
SORT, ROWS = (585, 75, 775, 180), (25, 75, 555, 330)
# The start screen shows its own navigation button marked.
START_MARK = ((100, 445), 0x3C5AA0)
SIGNATURE = ((100, 445), (90, 165), (50, 88), (600, 100), (400, 300), (700, 445), (300, 60))
TOURS = [
    # A screen with a list left and dropped from the cache while the list's refresh waits: often.
    *[[MORE, PARAMETERS, BACK, BACK], [MORE, PARAMETERS, SORT, BACK, BACK], [MORE, PARAMETERS, ROWS, BACK, BACK]] * 3,
    [MORE, BACK], [USERS, BACK], [RECIPES, BACK], [TRENDS, BACK],
    [LOG, BACK], [ALARMS, BACK], [TANKS, OVERVIEW], [SETTINGS, OVERVIEW], [CAMERA, OVERVIEW],
]

KEYS = [str(d) for d in range(10)] + list("abcxyz") + [
    "Return", "BackSpace", "Escape", "Tab", "Up", "Down", "Left", "Right", "space", "period", "minus",
]

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "WARNING: ThreadSanitizer", "SUMMARY: UndefinedBehaviorSanitizer")


class Failure(Exception):
    pass


def avoided(x, y):
    return any(x1 <= x <= x2 and y1 <= y <= y2 for (x1, y1, x2, y2) in AVOID)


class XTest:
    """Pointer and key events through the XTest extension (libXtst, which xdotool needs too):
    one connection for the whole run instead of a program started per input."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(ctypes.c_void_p)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XGetPixel.restype = ctypes.c_ulong
        self.x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise Failure(f"cannot open the X display {display}")
        self.root = self.x11.XDefaultRootWindow(self.dpy)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        self.x11.XFlush(self.dpy)

    def button(self, down):
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 1 if down else 0, 0)
        self.x11.XFlush(self.dpy)

    # The colour of one pixel of the display as 0xRRGGBB.
    def pixel(self, x, y):
        image = self.x11.XGetImage(self.dpy, self.root, x, y, 1, 1, 0xFFFFFFFF, 2)  # all planes, ZPixmap
        if not image:
            return None
        value = self.x11.XGetPixel(image, 0, 0)
        # An XImage starts with four ints, then its data pointer.
        self.x11.XFree(ctypes.cast(image, ctypes.POINTER(ctypes.c_void_p))[2])
        self.x11.XFree(image)
        return value & 0xFFFFFF

    def key(self, name):
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(name.encode()))
        if code:
            self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
            self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
            self.x11.XFlush(self.dpy)


class Monkey:
    def __init__(self, rng, display):
        self.rng = rng
        self.x = XTest(display)
        self.history = collections.deque(maxlen=50)

    def point(self, aimed, places=BUTTONS):
        while True:
            if aimed:
                x1, y1, x2, y2 = self.rng.choice(places)
                x, y = self.rng.randint(x1 + 3, x2 - 3), self.rng.randint(y1 + 3, y2 - 3)
            else:
                x, y = self.rng.randrange(WIDTH), self.rng.randrange(HEIGHT)
            if not avoided(x, y):
                return x, y

    # A few pixels that tell the demo's screens apart well enough to see that one changed.
    def looks(self):
        return [self.x.pixel(x, y) for (x, y) in SIGNATURE]

    # Waits (bounded) until the screen has changed after a tour touch: on a loaded machine a
    # screen takes a while to come, and a touch before it would be dropped.
    def wait_for_change(self, before, timeout=2.5):
        end = time.monotonic() + timeout
        while time.monotonic() < end and self.looks() == before:
            time.sleep(0.05)

    def at_start_screen(self):
        return self.x.pixel(*START_MARK[0]) == START_MARK[1]

    # Back towards the start screen (Escape for a pop-up, Back, then the navigation bar's first
    # button) before a tour.
    def go_to_start(self):
        if not self.at_start_screen():
            self.history.append("key Escape (towards the start screen)")
            self.x.key("Escape")
            time.sleep(0.5)
        for rect in (BACK, OVERVIEW, BACK, OVERVIEW):
            if self.at_start_screen():
                return True
            # The rectangle's centre: the seeded stream does not depend on how far off the screen was.
            x, y = (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2
            self.history.append(f"touch {x} {y} (towards the start screen)")
            self.touch(x, y, 0.02)
            time.sleep(0.8)
        return self.at_start_screen()

    def touch(self, x, y, hold):
        self.x.move(x, y)
        self.x.button(True)
        time.sleep(hold)
        self.x.button(False)

    # Draws the next input from the seeded stream and plays it.
    def step(self):
        roll = self.rng.random()
        if roll < 0.25:
            tour = self.rng.choice(TOURS)
            if not self.go_to_start():
                return
            for rect in tour:
                x, y = self.point(aimed=True, places=[rect])
                self.history.append(f"tour touch {x} {y}")
                before = self.looks()
                self.touch(x, y, 0.02)
                self.wait_for_change(before)
                time.sleep(self.rng.uniform(0.2, 0.6))
        elif roll < 0.70:
            kind = self.rng.random()
            x, y = self.point(aimed=kind < 0.8, places=NAVIGATION if kind < 0.4 else BUTTONS)
            self.history.append(f"touch {x} {y}")
            self.touch(x, y, 0.02)
        elif roll < 0.74:
            x, y = self.point(aimed=True)
            hold = self.rng.uniform(0.6, 1.5)
            self.history.append(f"press {x} {y} for {hold:.1f} s")
            self.touch(x, y, hold)
        elif roll < 0.86:
            (x, y), (tx, ty) = self.point(aimed=False), self.point(aimed=False)
            self.history.append(f"drag {x} {y} -> {tx} {ty}")
            self.x.move(x, y)
            self.x.button(True)
            for i in range(1, 9):
                time.sleep(0.02)
                self.x.move(x + (tx - x) * i // 8, y + (ty - y) * i // 8)
            self.x.button(False)
        else:
            key = self.rng.choice(KEYS)
            self.history.append(f"key {key}")
            self.x.key(key)
        # Most inputs come at an operator's pace, some in quick bursts.
        time.sleep(self.rng.choice((0.01, 0.05, 0.1, 0.25)))


def start_display(size):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        xvfb.kill()
        raise Failure("Xvfb did not start")
    return xvfb, ":" + number


def sanitizer_report(text):
    return next((mark for mark in SANITIZER_MARKS if mark in text), None)


def run(args):
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="monkey-")
    xvfb = None
    vrn = None
    monkey = None
    stderr_path = os.path.join(work, "stderr")
    try:
        project = os.path.join(work, "project")
        shutil.copytree(args.project, project)
        shutil.rmtree(os.path.join(project, "data"), ignore_errors=True)
        for folder in ("run", "tmp", "device"):
            os.mkdir(os.path.join(work, folder), 0o700)
        xvfb, display = start_display(f"{WIDTH}x{HEIGHT}x24")
        monkey = Monkey(rng, display)
        env = dict(os.environ, DISPLAY=display, HMI_DISPLAY="x11", XDG_RUNTIME_DIR=os.path.join(work, "run"),
                   TMPDIR=os.path.join(work, "tmp"), VRN_DEVICE_ROOT=os.path.join(work, "device"))
        env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1")
        env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
        with open(stderr_path, "wb") as err, open(os.path.join(work, "stdout"), "wb") as out:
            vrn = subprocess.Popen([args.vrn, "-project", project], env=env, cwd=work, stdout=out, stderr=err)

        # The close request is safe once start-up has written its state.
        deadline = time.monotonic() + 120
        while not os.path.exists(os.path.join(project, "data", "AppState")):
            if vrn.poll() is not None:
                raise Failure(f"the runtime ended during start-up with {describe(vrn.returncode)}")
            if time.monotonic() > deadline:
                raise Failure("the runtime did not finish its start-up in 120 s")
            time.sleep(0.1)

        end = time.monotonic() + args.seconds
        count = 0
        while time.monotonic() < end:
            monkey.step()
            count += 1
            if vrn.poll() is not None:
                raise Failure(f"the runtime ended during the run with {describe(vrn.returncode)}")

        vrn.send_signal(signal.SIGTERM)
        try:
            code = vrn.wait(timeout=120)
        except subprocess.TimeoutExpired:
            raise Failure("the runtime did not end within 120 s of the close request")
        if code != 0:
            raise Failure(f"the runtime ended after the close request with {describe(code)}")
        report = sanitizer_report(read_text(stderr_path))
        if report:
            raise Failure(f"the runtime's error output holds a sanitizer report ({report})")
        print(f"monkey: seed {args.seed}, {count} inputs in {args.seconds} s, the runtime closed cleanly")
        return 0
    except Failure as failure:
        print(f"monkey: FAILED: {failure}", file=sys.stderr)
        print(f"monkey: seed {args.seed} (replay: MONKEY_SEED={args.seed} MONKEY_SECONDS={args.seconds})",
              file=sys.stderr)
        if monkey is not None:
            print(f"monkey: the last {len(monkey.history)} inputs, oldest first:", file=sys.stderr)
            for line in monkey.history:
                print("  " + line, file=sys.stderr)
        if vrn is not None and vrn.poll() is None:
            vrn.kill()
            vrn.wait()
        print("monkey: the end of the runtime's error output:", file=sys.stderr)
        print(read_text(stderr_path)[-12000:], file=sys.stderr)
        return 1
    finally:
        if vrn is not None and vrn.poll() is None:
            vrn.kill()
            vrn.wait()
        if monkey is not None:
            monkey.x.close()
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


def describe(code):
    return f"signal {-code}" if code < 0 else f"exit code {code}"


def read_text(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except OSError:
        return ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vrn", required=True, help="the runtime binary")
    parser.add_argument("--project", required=True, help="the demo project folder (copied before the run)")
    parser.add_argument("--seed", type=int, default=int(os.environ.get("MONKEY_SEED", "1")))
    parser.add_argument("--seconds", type=float, default=float(os.environ.get("MONKEY_SECONDS", "60")))
    args = parser.parse_args()
    args.vrn = os.path.abspath(args.vrn)
    args.project = os.path.abspath(args.project)
    for path, what in ((args.vrn, "runtime binary"), (args.project, "demo project")):
        if not os.path.exists(path):
            print(f"monkey: the {what} {path} does not exist (build it first)", file=sys.stderr)
            return 1
    for tool in ("Xvfb",):
        if shutil.which(tool) is None:
            print(f"monkey: {tool} is not installed (scripts/setup.sh installs it)", file=sys.stderr)
            return 1
    return run(args)


if __name__ == "__main__":
    sys.exit(main())
