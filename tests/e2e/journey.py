#!/usr/bin/env python3
"""The game played from the title menu to its exit as a player plays it.

Starts the game as the README's run command does (the build tree's
bin/pyrdon, from the checkout's root, with the caller's environment), but
from a folder of its own holding the program and a copy of its Resources,
on the current X display, and drives it with xdotool: the pointer moves to
the pixel of a button's world position, waits until the game has drawn its cursor
there, presses and releases; keys are pressed by name, each held for a few
of the game's frames. Screens are told apart by the dominant colour of a
region of the screen and by marks that must be present, never by exact
pixels; the play levels are played by what the screen shows (Drive). The whole
run is traced for socket calls: a single-player game opens no internet
socket.

Time is the game's own: the game runs with its frame trace on
(PYRDON_FRAME_TRACE), which writes a line per frame with its dt and the sum
of its dts to standard error. Every look at the screen is bracketed by the
frames traced before and after it, so what a look shows is known to come from
a frame within that bracket, and durations the game must keep (the logo's
first frame, the loading picture) are measured in the game's time. A look
that comes late widens its bracket but never makes the game late: a check
fails only where the brackets prove the game wrong; where a late look leaves
it undecided, the check is made again (the title legs restart the game, the
loading picture is shown again by the level's restart). Presses last a
number of the game's frames. Wall-clock limits guard only against a hang.

The journey is a table of legs, each a list of steps; a leg that waits on
behaviour not built yet names it in `waits`, and the journey stops before
it (the game is then ended by SIGTERM, which must still give exit code 0).

    journey.py --game <build>/bin/pyrdon --root <checkout> [--shots <folder>]
"""

import argparse
import ctypes
import ctypes.util
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

import numpy as np

WIDTH, HEIGHT = 1280, 720
FULL = (0, 0, WIDTH, HEIGHT)

# The dominant colours of the game's pictures (each picture is painted mostly
# in its own colour, shaded towards its edges), and the viewport's clear grey.
LOGO_FRAME_0 = (200, 40, 40)
LOGO_FRAME_1 = (240, 150, 30)
MENU_BACKGROUND = (30, 50, 150)
LEVEL_PANEL = (40, 140, 70)
EDITOR_PANEL = (60, 60, 70)
EDITOR_HELP = (230, 230, 230)
SKY = (120, 180, 240)
LOADING = (110, 40, 150)
END_SCREEN = (230, 200, 40)
WIN_TEXT = (40, 200, 40)
LOSE_TEXT = (200, 40, 40)
FILE_PANEL = (150, 90, 40)
CREDITS = (30, 150, 150)
CLEAR_GREY = (64, 64, 64)
PALETTE = {
    "logo frame 0 / lose text": LOGO_FRAME_0, "logo frame 1": LOGO_FRAME_1, "menu background": MENU_BACKGROUND,
    "level panel": LEVEL_PANEL, "editor panel": EDITOR_PANEL, "editor help": EDITOR_HELP, "sky": SKY,
    "loading": LOADING, "end screen": END_SCREEN, "win text": WIN_TEXT, "file panel": FILE_PANEL,
    "credits": CREDITS, "clear grey": CLEAR_GREY,
}

# How long a screen may take to show after the action that calls it, in the
# game's time: level changes take a frame or two.
SHOW_WITHIN = 10.0
# Limits against a hang, in seconds of the wall clock: a starved machine may
# space the game's frames by a second and more, so they are generous.
HANG = 300.0
# The game reads its devices once a frame: a key or button stays down for
# this many of its frames, and up as many before the next press; the mouse
# reads nothing after a level change until it has found itself at rest for a
# few frames.
PRESS_FRAMES = 3
REST_FRAMES = 4
# A pointer move is seen when the game has drawn its cursor at the new place
# (a frame or two); a move that changes no pixel is taken as seen after this
# many frames.
CURSOR_FRAMES = 30


def region_at(x, y, width, height):
    """A region given by its centre in world units (camera at (0, 0))."""
    px, py = pixel(x, y)
    return (px - width // 2, py - height // 2, width, height)


def pixel(x, y):
    """The window pixel of a world position with the camera at (0, 0)."""
    return (int(round(x)) + 640, 359 - int(round(y)))


# ----------------------------------------------------------------- the screen

class Screen:
    """The X server's image of the screen, read through libX11."""

    class _Image(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                    ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                    ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                    ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]

    def __init__(self):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(self._Image)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("journey: cannot open the X display")
        self.root = self.x11.XDefaultRootWindow(self.display)
        self.lock = threading.Lock()
        self.x11.XAutoRepeatOff.argtypes = [ctypes.c_void_p]
        self.x11.XAutoRepeatOn.argtypes = [ctypes.c_void_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]

    def repeat_keys(self, on):
        """Turns the X server's key repeat on or off. The journey holds keys
        for as long as the game needs, which on a starved machine is many
        repeat delays: a repeated key comes as a release and a press, which
        the game may read a frame apart, so the journey turns repeat off
        while it runs (the game reads held keys, not repeats)."""
        (self.x11.XAutoRepeatOn if on else self.x11.XAutoRepeatOff)(self.display)
        self.x11.XFlush(self.display)

    def grab(self, region=FULL):
        """A region of the screen's top-left 1280 x 720 pixels as an RGB
        array of ints."""
        return self.grab_bytes(region).astype(np.int32)

    def grab_bytes(self, region=FULL):
        """A region of the screen's top-left 1280 x 720 pixels as an RGB
        array of bytes (only that region is read from the server). One grab
        at a time: the next waits until the last is done."""
        x, y, w, h = region
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(WIDTH, x + w), min(HEIGHT, y + h)
        if x1 <= x0 or y1 <= y0:
            return np.zeros((0, 0, 3), dtype=np.uint8)
        with self.lock:
            image = self.x11.XGetImage(self.display, self.root, x0, y0, x1 - x0, y1 - y0, 0xFFFFFFFF, 2)  # ZPixmap
            if not image:
                raise RuntimeError("XGetImage failed")
            try:
                im = image.contents
                if im.bits_per_pixel != 32 or im.red_mask != 0xFF0000 or im.blue_mask != 0xFF:
                    raise RuntimeError("unexpected screen format: %d bits" % im.bits_per_pixel)
                raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
            finally:
                # XDestroyImage is a macro: its routine frees the data and the
                # structure, as these two calls do.
                self.x11.XFree(ctypes.c_void_p(image.contents.data))
                self.x11.XFree(image)
        rows = np.frombuffer(raw, dtype=np.uint8).reshape(y1 - y0, -1)[:, :(x1 - x0) * 4]
        return rows.reshape(y1 - y0, x1 - x0, 4)[:, :, 2::-1]


def shade_share(pixels, colour):
    """The share of pixels that are the colour at some brightness: each
    channel the colour's times one factor, within a few steps."""
    c = np.array(colour, dtype=np.float64)
    strongest = int(np.argmax(c))
    k = pixels[..., strongest] / c[strongest]
    near = np.abs(pixels - k[..., None] * c) <= 12.0
    ok = (k > 0.4) & (k < 1.4) & near.all(axis=-1)
    return float(ok.mean()) if ok.size else 0.0


def crop(image, region):
    x, y, w, h = region
    return image[max(0, y):max(0, y + h), max(0, x):max(0, x + w)]


def describe(pixels):
    """The known colours a region shows most, for failure messages."""
    shares = sorted(((shade_share(pixels, c), name) for name, c in PALETTE.items()), reverse=True)
    mean = tuple(int(v) for v in pixels.reshape(-1, 3).mean(axis=0)) if pixels.size else ()
    top = ", ".join("%s %.0f%%" % (name, 100 * s) for s, name in shares[:3] if s > 0)
    return "mean %s; %s" % (mean, top or "no known colour")


# ------------------------------------------------------------ the game's time

class Trace:
    """The game's frame trace, read from its standard error: the game writes
    "frame <n> dt <s> time <s> level <index>" before it draws frame n. Other
    lines are passed on to the journey's standard error. A thread keeps the
    pipe drained; sync() reads everything written so far, so a frame not
    known after it had not begun its update when sync() was called."""

    LINE = re.compile(rb"^frame (\d+) dt (\S+) time (\S+) level (\d+)$")

    def __init__(self, pipe):
        self.fd = pipe.fileno()
        os.set_blocking(self.fd, False)
        self.lock = threading.Lock()
        self.pending = b""
        self.times = [0.0]  # the game's time at frame n; frame 0 is its start
        self.levels = [None]
        self.closed = False
        self.thread = threading.Thread(target=self._drain, daemon=True)
        self.thread.start()

    def _drain(self):
        while not self.closed:
            select.select([self.fd], [], [], 0.05)
            self.sync()

    def sync(self):
        """Reads what the game has written; returns its last frame number."""
        with self.lock:
            while not self.closed:
                try:
                    chunk = os.read(self.fd, 65536)
                except BlockingIOError:
                    break
                if not chunk:
                    self.closed = True
                    break
                self.pending += chunk
            *lines, self.pending = self.pending.split(b"\n")
            for line in lines:
                match = self.LINE.match(line)
                if match and int(match.group(1)) == len(self.times):
                    self.times.append(float(match.group(3)))
                    self.levels.append(int(match.group(4)))
                elif line:
                    sys.stderr.write(line.decode(errors="replace") + "\n")
                    sys.stderr.flush()
            return len(self.times) - 1

    def time(self, frame):
        """The game's time at a frame (its start before frame 1)."""
        with self.lock:
            return self.times[max(0, min(frame, len(self.times) - 1))]

    def now(self):
        return self.time(self.sync())

    def wait(self, frame, game):
        """Waits until the game has begun the given frame."""
        deadline = time.monotonic() + HANG
        while self.sync() < frame:
            if game.ended():
                raise GameEnded("the game ended with %s" % game.process.returncode)
            if time.monotonic() > deadline:
                raise StepFailed("the game ran no frame past %d in %.0f s" % (self.sync(), HANG))
            time.sleep(0.005)
        return self.sync()

    def wait_time(self, seconds, game):
        """Waits until the game's time has reached a value."""
        frame = self.sync()
        while self.time(frame) < seconds:
            frame = self.wait(frame + 1, game)
        return frame


class Look:
    """What a region of the screen showed, and the game's time of the frame it
    came from: between lo and hi. The frame traced last before the grab
    began had not been drawn yet; the one before it was drawn, and one more
    is allowed for the X server taking the picture in. Frames begun after
    the grab ended were not drawn then."""

    def __init__(self, ctx, region=FULL):
        before = ctx.trace.sync()
        self.region = region
        self.bytes = ctx.screen.grab_bytes(region)
        after = ctx.trace.sync()
        self.first, self.last = max(0, before - 2), after
        self.lo, self.hi = ctx.trace.time(self.first), ctx.trace.time(self.last)
        self._pixels = None

    @property
    def pixels(self):
        if self._pixels is None:
            self._pixels = self.bytes.astype(np.int32)
        return self._pixels

    def part(self, region):
        """What the look showed of a region within its own."""
        x, y, w, h = region
        ox, oy = max(0, self.region[0]), max(0, self.region[1])
        return crop(self.bytes, (x - ox, y - oy, w, h))

    def share(self, colour, step=1, region=None):
        part = self.bytes if region is None or region == self.region else self.part(region)
        return shade_share(part[::step, ::step].astype(np.int32), colour)


class LookedLate(Exception):
    """A check the journey's looks came too late to decide either way."""


def looking_while(ctx, frame):
    """Waits until the game has begun the frame, looking at the whole screen
    at each frame meanwhile: the looks are kept for the check after a press,
    so a screen the press called is seen from its first frames, while the
    press still lasts."""
    look = None
    while True:
        next_look(ctx, look)
        if ctx.trace.sync() >= frame:
            return
        look = Look(ctx)
        ctx.seen.append(look)


def next_look(ctx, last):
    """A look once the game has begun a frame after the last look's: looking
    again at the same frame tells nothing new, and the game gets the
    processor meanwhile."""
    if last is not None:
        ctx.trace.wait(last.last + 1, ctx.game)


# ------------------------------------------------------------------ the game

class Game:
    """The game as a process, traced for socket calls when strace is there."""

    def __init__(self, path, root, work):
        self.work = work
        self.trace = os.path.join(work, "sockets")
        self.pid_file = os.path.join(work, "pid")
        env = dict(os.environ)
        env.setdefault("ALSOFT_DRIVERS", "null")
        # The shell writes its id and becomes the game, so the id is the game's.
        # The game's frame trace, a diagnostic any user may turn on.
        env["PYRDON_FRAME_TRACE"] = "1"
        command = ["sh", "-c", 'echo $$ >"$1"; exec "$2"', "sh", self.pid_file, path]
        self.traced = subprocess.call(["sh", "-c", "command -v strace >/dev/null"]) == 0
        if self.traced:
            command = ["strace", "-f", "-qq", "-e", "trace=socket", "-o", self.trace] + command
        self.process = subprocess.Popen(command, cwd=root, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
        self.frames = Trace(self.process.stderr)
        self.pid = None
        deadline = time.monotonic() + HANG
        while time.monotonic() < deadline and self.process.poll() is None:
            if os.path.exists(self.pid_file) and open(self.pid_file).read().strip():
                self.pid = int(open(self.pid_file).read())
                break
            time.sleep(0.05)
        if self.pid is None:
            raise StepFailed("the game did not start")
        self.window = None

    def ended(self):
        return self.process.poll() is not None

    def kill(self):
        if not self.ended():
            try:
                os.kill(self.pid, signal.SIGKILL)
            except OSError:
                pass
            try:
                self.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.frames.sync()
        self.frames.closed = True

    def socket_calls(self):
        if not self.traced or not os.path.exists(self.trace):
            return []
        return [line.strip() for line in open(self.trace) if "socket(" in line]


class StepFailed(Exception):
    pass


def tree_state(top):
    """What a look at a folder tree can tell of writes into it: every
    folder's time of change (a file made or removed in it changes it) and
    every file's size and time of change."""
    state = {}
    for folder, _, files in os.walk(top):
        state[folder] = os.stat(folder).st_mtime_ns
        for name in files:
            path = os.path.join(folder, name)
            info = os.stat(path)
            state[path] = (info.st_size, info.st_mtime_ns)
    return state


def own_game_folder(program, folder):
    """A folder of the game's own: the program (linked where the file system
    allows, else copied: it finds its resources beside its own path) and a
    copy of the Resources tree beside it. Returns the program's path there."""
    os.makedirs(folder)
    own = os.path.join(folder, os.path.basename(program))
    try:
        os.link(program, own)
    except OSError:
        shutil.copy2(program, own)
    shutil.copytree(os.path.join(os.path.dirname(program), "Resources"), os.path.join(folder, "Resources"))
    return own


def changed_paths(before, after):
    return sorted(p for p in set(before) | set(after) if before.get(p) != after.get(p))


class GameEnded(StepFailed):
    pass


def xdotool(*args):
    """Runs one xdotool command; a stuck tool cannot stall the journey."""
    result = subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True, timeout=HANG)
    return result.stdout.strip()


def poll(limit, condition):
    deadline = time.monotonic() + limit
    while True:
        if condition():
            return True
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.05)


# ----------------------------------------------------------------- the steps
# Each step is a small object with a text for the log and a run(context).

class Step:
    text = ""

    def run(self, ctx):
        raise NotImplementedError


class WindowShows(Step):
    """The game's window shows under its title, full screen at (0, 0)."""

    def __init__(self, title):
        self.title = title
        self.text = 'the window shows, titled "%s"' % title

    def run(self, ctx):
        game = ctx.game
        pattern = "^%s$" % re.escape(self.title)

        def found():
            if game.ended():
                raise StepFailed("the game ended with %s before its window showed" % game.process.returncode)
            ids = xdotool("search", "--onlyvisible", "--pid", game.pid, "--name", pattern).split()
            game.window = ids[0] if ids else None
            return game.window is not None

        if not poll(HANG, found):
            raise StepFailed("no window of the game titled %r within %.0f s" % (self.title, HANG))
        geometry = xdotool("getwindowgeometry", game.window)
        if "Position: 0,0" not in geometry or "Geometry: %dx%d" % (WIDTH, HEIGHT) not in geometry:
            raise StepFailed("the window is not the whole screen: " + " ".join(geometry.split()))
        # Without a window manager the keyboard follows the pointer; the
        # focus is set anyway, so keys reach the game wherever the pointer is.
        xdotool("windowfocus", game.window)


class Title(Step):
    """The window's title is still the given one."""

    def __init__(self, title):
        self.title = title
        self.text = 'the title is "%s"' % title

    def run(self, ctx):
        name = xdotool("getwindowname", ctx.game.window)
        if name != self.title:
            raise StepFailed("the window is titled %r" % name)


def looks_at(ctx, region):
    """The looks at a region in turn: first those the journey took during
    the last press, then new ones, each at a later frame of the game's."""
    kept, ctx.seen = ctx.seen, []
    for look in kept:
        yield look
    look = kept[-1] if kept else None
    while True:
        next_look(ctx, look)
        look = Look(ctx, region)
        yield look


def shows_within(ctx, looks, region, colour, share, within, since_start=False, transient=False):
    """Looks until the region shows the colour; returns the first look that
    shows it and the last one before it. The colour must show within a
    time of the game's (from its first frame, or from now): a look that does
    not show it and comes from a frame later than that fails the step; of a
    screen that shows only for a while (transient) such a look proves
    nothing, the journey has looked too late."""
    bound = (0.0 if since_start else ctx.trace.now()) + within
    deadline = time.monotonic() + HANG
    step = 2 if region == FULL else 1
    previous = None
    for look in looks:
        if look.share(colour, step, region) >= share:
            return look, previous
        if look.lo > bound:
            ctx.keep()
            message = ("not seen within %.1f s of the game's time: at %.2f s (frames %d to %d) it shows %s"
                       % (within, look.lo, look.first, look.last, describe(look.part(region).astype(np.int32))))
            raise (LookedLate if transient else StepFailed)(message)
        if time.monotonic() > deadline:
            ctx.keep()
            raise StepFailed("not seen in %.0f s; last seen: %s"
                             % (HANG, describe(look.part(region).astype(np.int32))))
        previous = look


def shows_for(ctx, looks, region, colour, share, hold, first, before, since):
    """The region keeps showing the colour for a time of the game's, from the
    first look that showed it. Passes once two looks that show it lie that
    far apart; fails when a look shows it gone and it cannot have shown that
    long (it was not there at the look before the first, nor before the game
    time since); undecided otherwise (LookedLate)."""
    appeared_after = max(since, before.lo if before is not None else since)
    step = 2 if region == FULL else 1
    for look in looks:
        if look.lo - first.hi >= hold:
            return
        if look.share(colour, step, region) >= share:
            continue
        ctx.keep()
        longest = look.hi - appeared_after
        seen = "gone at %.2f s of the game's time, first seen at %.2f s: %s" % (
            look.lo, first.hi, describe(look.part(region).astype(np.int32)))
        if longest < hold:
            raise StepFailed("shown at most %.2f s of the game's time; %s" % (longest, seen))
        raise LookedLate("the journey's looks came too far apart to tell; " + seen)


class Colour(Step):
    """A region shows the colour over at least a share of its pixels, within
    a time of the game's (from now, or from its first frame), and keeps
    showing it for a time of the game's when asked."""

    def __init__(self, name, colour, region=FULL, share=0.5, within=SHOW_WITHIN, since_start=False, hold=0.0,
                 transient=False):
        self.colour, self.region, self.share, self.within = colour, region, share, within
        self.since_start, self.hold, self.transient = since_start, hold, transient
        where = "the screen" if region == FULL else "region %s" % (region,)
        self.text = "%s shows %s %s (%d%% or more) within %.1f s of the game's time%s%s" % (
            where, name, colour, round(share * 100), within, " from its first frame" if since_start else "",
            ", for %.1f s of it" % hold if hold else "")

    def run(self, ctx):
        # What shows for a while began no earlier than the last press.
        since = ctx.pressed_at
        looks = looks_at(ctx, self.region)
        first, before = shows_within(ctx, looks, self.region, self.colour, self.share, self.within,
                                     self.since_start, self.transient)
        if self.hold:
            # The looks of the screen that showed it continue from the first.
            shows_for(ctx, looks, self.region, self.colour, self.share, self.hold, first, before, since)


def wait_frames(ctx, count):
    """Waits until the game has begun `count` frames after the last it is
    known to have begun; returns that frame."""
    return ctx.trace.wait(ctx.trace.sync() + count, ctx.game)


def point_at(ctx, x, y):
    """Moves the pointer to a window pixel and waits until the game has
    drawn its cursor (or a button's hover picture) there: the game has then
    read the pointer at rest, which it needs after a level change before it
    reads any button."""
    if ctx.pointer != (x, y):
        box = (x - 24, y - 24, 48, 48)
        before = Look(ctx, box).pixels
        xdotool("mousemove", x, y)
        ctx.pointer = (x, y)
        # The move reached the server before this frame began; one later
        # frame has read it.
        moved = ctx.trace.sync() + 1
        look = None
        while True:
            next_look(ctx, look)
            look = Look(ctx, box)
            if np.abs(look.pixels - before).max() > 40:
                break
            if look.first > moved + CURSOR_FRAMES:
                print("journey:    no cursor drawn within %d frames of the move" % CURSOR_FRAMES, flush=True)
                break
    # A few frames more, so the collision pass has seen the cursor there.
    wait_frames(ctx, REST_FRAMES)


def press(ctx, down, up):
    """Holds a key or button down for a few of the game's frames, then
    leaves it up as long. A frame begun before the event was sent may have
    read the devices before it; the next one reads them after."""
    ctx.pressed_at = ctx.trace.now()
    ctx.seen = []
    xdotool(*down)
    try:
        looking_while(ctx, ctx.trace.sync() + PRESS_FRAMES + 2)
    except GameEnded:
        pass  # the game may act on the press itself
    finally:
        xdotool(*up)
    try:
        looking_while(ctx, ctx.trace.sync() + PRESS_FRAMES + 2)
    except GameEnded:
        pass  # a press may end the game: the next step judges that


class Click(Step):
    """Moves the pointer onto a world position, waits until the game has
    seen it there, clicks and rests."""

    def __init__(self, name, x, y, button=1):
        self.x, self.y, self.button = x, y, button
        self.text = 'click "%s" at world (%d, %d), pixel %s' % (name, x, y, pixel(x, y))

    def run(self, ctx):
        point_at(ctx, *pixel(self.x, self.y))
        press(ctx, ("mousedown", self.button), ("mouseup", self.button))


class Key(Step):
    """Presses and releases a key by its X name, held for a few frames."""

    def __init__(self, name):
        self.name = name
        self.text = "key %s" % name

    def run(self, ctx):
        press(ctx, ("keydown", self.name), ("keyup", self.name))


class Drag(Step):
    """Presses a button at the first world position, moves through the
    others with a few frames at each, and releases at the last."""

    def __init__(self, name, points, button=1):
        self.points, self.button = points, button
        self.text = "drag %s from %s to %s" % (name, points[0], points[-1])

    def run(self, ctx):
        point_at(ctx, *pixel(*self.points[0]))
        ctx.pressed_at = ctx.trace.now()
        xdotool("mousedown", self.button)
        for point in self.points:
            xdotool("mousemove", *pixel(*point))
            wait_frames(ctx, PRESS_FRAMES + 2)
        ctx.pointer = pixel(*self.points[-1])
        xdotool("mouseup", self.button)
        wait_frames(ctx, PRESS_FRAMES + 2)


class PanelRests(Step):
    """The level selection's panel has slid in and stands still. How far it
    slides depends on the frames' times (on a loaded machine it has been seen
    to stop 33 and even 246 pixels short of its 375 units), so its bottom
    edge, which stays on the screen all the way, is found and the slots are
    clicked where they stand."""

    # The panel's bottom edge, in pixel rows, after the nominal slide, found
    # along a strip of the panel clear of the slots.
    NOMINAL_BOTTOM = 635
    STRIP = (980, 0, 60, HEIGHT)
    # The slide lasts a second of the game's time; it has ended when the
    # edge keeps its row over this many looks a tenth of a second of the
    # game's time apart.
    SLIDE = 1.0
    STILL_LOOKS = 4
    APART = 0.1
    text = "the level panel has slid in and rests"

    def bottom(self, look):
        """The last row of the panel above a row that is not the panel."""
        panel = [shade_share(look.pixels[y:y + 1], LEVEL_PANEL) >= 0.9 for y in range(look.pixels.shape[0])]
        edges = [y for y in range(len(panel) - 1) if panel[y] and not panel[y + 1]]
        return edges[-1] if edges else None

    def run(self, ctx):
        ctx.trace.wait_time(ctx.pressed_at + self.SLIDE, ctx.game)
        seen = []
        look = None
        deadline = time.monotonic() + HANG
        while True:
            if look is not None:
                ctx.trace.wait_time(look.hi + self.APART, ctx.game)
            look = Look(ctx, self.STRIP)
            seen.append(self.bottom(look))
            last = seen[-self.STILL_LOOKS:]
            if len(last) == self.STILL_LOOKS and last[0] is not None and len(set(last)) == 1:
                break
            if time.monotonic() > deadline or look.lo > ctx.pressed_at + self.SLIDE + SHOW_WITHIN:
                ctx.keep()
                raise StepFailed("the panel's bottom edge was last seen at rows %s" % last)
        ctx.panel_shift = self.NOMINAL_BOTTOM - seen[-1]
        if ctx.panel_shift:
            print("journey:    the panel stopped %d pixels short of its slide" % ctx.panel_shift)


class SlotClick(Click):
    """Clicks a slot of the level selection where the panel brought it."""

    def __init__(self, slot):
        Click.__init__(self, "custom%d" % slot, *SLOT[slot])
        self.nominal = SLOT[slot]
        self.text = 'click "custom%d" at world %s, moved with the panel' % (slot, SLOT[slot])

    def run(self, ctx):
        self.x, self.y = self.nominal[0], self.nominal[1] + ctx.panel_shift
        Click.run(self, ctx)


class LevelFile(Step):
    """A custom level file beside the game holds a grid of the given size
    with the given tile codes among its cells."""

    def __init__(self, name, rows, columns, codes):
        self.name, self.rows, self.columns, self.codes = name, rows, columns, codes
        self.text = "%s holds %d x %d cells with the codes %s" % (name, rows, columns, sorted(codes))

    def run(self, ctx):
        path = os.path.join(ctx.levels, self.name)
        if not poll(HANG, lambda: os.path.exists(path)):
            raise StepFailed("no file %s" % path)
        data = open(path, "rb").read()
        header, _, body = data.partition(b"\r\n")
        if header != b"%d %d" % (self.rows, self.columns) or not data.endswith(b"Z\r\n"):
            raise StepFailed("the file starts %r and ends %r" % (data[:12], data[-6:]))
        cells = [int(v) for v in body.replace(b"Z", b" ").split()]
        missing = set(self.codes) - set(cells)
        if len(cells) != self.rows * self.columns or missing:
            raise StepFailed("%d cells, codes %s missing" % (len(cells), sorted(missing)))


class Lit(Step):
    """A slot button shows lit (opaque) where a reference slot shows dimmed:
    its pixels stand at least half again as far from the panel's colour
    behind them as the dimmed one's do."""

    def __init__(self, slot, dimmed, size=48):
        self.slot, self.dimmed, self.size = slot, dimmed, size
        self.text = '"custom%d" is lit beside the dimmed "custom%d"' % (slot, dimmed)

    def run(self, ctx):
        shift = ctx.panel_shift
        self.region = region_at(SLOT[self.slot][0], SLOT[self.slot][1] + shift, self.size, self.size)
        self.reference = region_at(SLOT[self.dimmed][0], SLOT[self.dimmed][1] + shift, self.size, self.size)
        panel = np.array(LEVEL_PANEL)
        lit = float(np.abs(ctx.screen.grab(self.region) - panel).mean())
        dim = float(np.abs(ctx.screen.grab(self.reference) - panel).mean())
        if lit < 1.5 * dim:
            ctx.keep()
            raise StepFailed("distance from the panel's colour %.0f, the dimmed slot's %.0f" % (lit, dim))


class Mark(Step):
    """Something other than the given colour stands in a region: at most a
    share of its pixels show that colour."""

    def __init__(self, name, region, colour, share):
        self.region, self.colour, self.share = region, colour, share
        self.text = "%s shows in region %s over the %s" % (name, region, colour)

    def run(self, ctx):
        part = ctx.screen.grab(self.region)
        if shade_share(part, self.colour) > self.share:
            ctx.keep()
            raise StepFailed("nothing there: %s" % describe(part))


# ------------------------------------------------------------ the play level
# Played in real time, the game's frames take what the machine gives them, so
# where the agent stands after a held key, and where a robot's patrol has
# taken it, depend on the machine's load. The player's own way is steadier:
# look, then act. Drive holds keys by what the screen shows: the agent (its
# blue suit), the robot (its orange belt) and brick walls, seen on the play
# level's camera, which stands at its lowest while the agent is low.

# The pixel row of the agent's middle while it stands on a level's floor.
FLOOR_ROW = 625
# Rows above this one hold the heads-up display (lives, energy).
HUD_ROWS = 70


def agent_on_screen(image):
    """The middle (x, y) of the agent's suit, or None: the 48 pixels wide
    column band holding the most dark saturated blue below the heads-up
    display (pick-ups show a little of it too, never as much)."""
    part = image[HUD_ROWS:]
    r, g, b = part[..., 0], part[..., 1], part[..., 2]
    suit = (b > r + 60) & (b > g + 30) & (r < 90)
    return densest(suit, HUD_ROWS, 120)


def robot_on_screen(image, agent):
    """The middle of the orange belt of a robot about the agent's height (at
    it, or below it by up to a robot's height), or None. The agent's own jet
    flame is left out, and so is the orange flamer pick-up: a robot's belt
    has its grey body above it."""
    top = max(HUD_ROWS, agent[1] - 40)
    part = image[top:agent[1] + 90]
    r, g, b = part[..., 0], part[..., 1], part[..., 2]
    belt = (r > 200) & (g > 110) & (g < 190) & (b < 90)
    belt[:, max(0, agent[0] - 30):agent[0] + 30] = False
    found = densest(belt, top, 30)
    if found is None:
        return None
    x, y = found
    body = image[max(0, y - 50):max(0, y - 5), max(0, x - 30):x + 30]
    brightest, darkest = body.max(axis=-1), body.min(axis=-1)
    grey = (brightest - darkest < 20) & (brightest > 120) & (brightest < 235)
    return found if grey.sum() >= 80 else None


def energy_left(image):
    """The share of the heads-up energy bar that is filled (green)."""
    bar = image[30:39, 590:700]
    return float(((bar[..., 1] > 150) & (bar[..., 1] > bar[..., 0] + 60)).mean())


def exit_on_screen(image):
    """The middle of a level exit's green glow, or None."""
    part = image[HUD_ROWS:]
    r, g, b = part[..., 0], part[..., 1], part[..., 2]
    return densest((g > 150) & (g > r + 60) & (g > b + 40), HUD_ROWS, 300)


def densest(mask, top, least):
    columns = mask.sum(axis=0)
    band = np.convolve(columns, np.ones(48), mode="same")
    x = int(np.argmax(band))
    if band[x] < least:
        return None
    left = max(0, x - 24)
    ys, xs = np.nonzero(mask[:, left:x + 24])
    return (left + int(xs.mean()), top + int(ys.mean()))


def bricks_ahead(image, agent):
    """Whether a brick wall stands just right of the agent, at its height."""
    x, y = agent
    part = image[max(0, y - 20):y + 20, x + 18:x + 50]
    if not part.size:
        return False
    r, g, b = part[..., 0], part[..., 1], part[..., 2]
    brick = (r - g > 25) & (g - b > 8) & (r > 90) & (r < 210) & (b > 50)
    return float(brick.mean()) > 0.3


class Drive(Step):
    """Plays the level towards a screen by what the screen shows, until a
    region shows that screen's colour. Right is held; a wall just ahead of a
    resting agent is climbed with the jet. With goal "win" a robot close
    ahead on the floor is hopped over, and an exit flown over is walked back
    into. With goal "lose" the agent stops on the floor in a robot's sight
    (walking off the robot first when it landed on it, back when it landed
    past it) and waits for its shots."""

    # How close ahead a robot is hopped over, and the hop's length; how near
    # a robot the agent stops to be shot (its sight reaches 200 to each side).
    HOP_AT = 260
    HOP = 0.5
    SHOT_AT = 150
    # Looks lie this much of the game's time apart: the agent at rest keeps
    # its row from one to the next, and a falling one does not.
    APART = 0.05
    # Walking right without getting on for this long (against something
    # that is not a wall, such as a barrel, which long frames may leave
    # wedged): hop. The camera follows the agent, so getting on shows as the
    # agent moving on the screen or the floor below it scrolling.
    STUCK = 2.0
    REST = 3.0

    def __init__(self, goal, until, within, region=FULL, share=0.5):
        self.goal, self.until, self.within, self.region, self.share = goal, until, within, region, share
        self.text = "play to %s, until %s shows (at most %.0f s of the game's time)" % (goal, until[0], within)

    def run(self, ctx):
        held = set()

        def hold(keys):
            for key in sorted(held - keys):
                xdotool("keyup", key)
            for key in sorted(keys - held):
                xdotool("keydown", key)
            held.clear()
            held.update(keys)

        name, colour = self.until
        start = ctx.trace.now()
        deadline = start + self.within
        hang = time.monotonic() + HANG
        climbing = False
        hop_until = 0.0
        last_y = None
        look = None
        stuck_x, stuck_floor, stuck_since = None, None, 0.0
        rest_until = 0.0
        try:
            while True:
                if look is not None:
                    ctx.trace.wait_time(look.hi + self.APART, ctx.game)
                look = Look(ctx)
                image = look.pixels
                if shade_share(crop(image, self.region)[::4, ::4], colour) >= self.share:
                    return
                # The game's time of the frame seen: the keys chosen now act
                # from a later frame still.
                now = look.lo
                if now >= deadline or time.monotonic() > hang:
                    ctx.keep()
                    raise StepFailed("%s not seen within %.0f s of the game's time; last seen: %s"
                                     % (name, self.within, describe(crop(image, self.region))))
                agent = agent_on_screen(image)
                if agent is None:
                    # A level change under way, or the agent off the screen.
                    last_y = None
                    continue
                robot = robot_on_screen(image, agent)
                resting = last_y is not None and abs(agent[1] - last_y) <= 2
                on_floor = resting and agent[1] >= FLOOR_ROW - 12
                last_y = agent[1]
                ahead = bricks_ahead(image, agent)
                climbing = ahead and (climbing or resting)
                floor = image[FLOOR_ROW + 40:HEIGHT:2, ::4]
                if ("d" not in held or stuck_x is None or agent[0] > stuck_x + 8
                        or np.abs(floor - stuck_floor).mean() > 4):
                    stuck_x, stuck_floor, stuck_since = agent[0], floor, now
                elif now - stuck_since > self.STUCK and now >= hop_until and now >= rest_until:
                    if energy_left(image) > 0.15:
                        # Overshooting the exit does no harm: the agent
                        # comes down and walks back into it.
                        print("journey:    %.1fs no way on: hop" % (now - start), flush=True)
                        hop_until = now + self.HOP
                    else:
                        # No energy for the jet: down to the floor, which
                        # fills it again.
                        print("journey:    %.1fs no way on and no energy: rest" % (now - start), flush=True)
                        rest_until = now + self.REST
                    stuck_x, stuck_floor, stuck_since = agent[0], floor, now
                keys = {"d"}
                if now < rest_until:
                    keys = set()
                elif now < hop_until or climbing:
                    keys = {"d", "w"}
                elif self.goal == "win":
                    door = exit_on_screen(image)
                    if door is not None and door[0] < agent[0] - 20:
                        # Flown over the exit: down, then back into it.
                        keys = {"a"} if on_floor else set()
                    elif robot is not None and 0 < robot[0] - agent[0] < self.HOP_AT and on_floor:
                        hop_until = now + self.HOP
                        keys = {"d", "w"}
                elif robot is not None and abs(robot[0] - agent[0]) < self.SHOT_AT:
                    # Beside the robot on the floor: stand in its sight. In
                    # the air: fall. Resting higher (on the robot, out of its
                    # sight): walk off to the right.
                    keys = {"d"} if resting and not on_floor else set()
                elif robot is not None and robot[0] < agent[0] and on_floor:
                    # Past it, nearer the exit: back into its sight.
                    keys = {"a"}
                if keys != held:
                    print("journey:    %.1fs hold %s: agent %s, robot %s%s" % (
                        now - start, "+".join(sorted(keys)) or "nothing", agent, robot,
                        ", a wall ahead" if ahead else ""), flush=True)
                hold(keys)
        finally:
            hold(set())
            wait_frames(ctx, REST_FRAMES)


class Exits(Step):
    """The game ends by itself within a time, with the exit code."""

    def __init__(self, code):
        self.code = code
        self.text = "the game ends with exit code %d" % code

    def run(self, ctx):
        if not poll(HANG, ctx.game.ended):
            raise StepFailed("still running after %.0f s" % HANG)
        if ctx.game.process.returncode != self.code:
            raise StepFailed("exit code %s" % ctx.game.process.returncode)


class Terminate(Step):
    """Asks the game to end with SIGTERM, as the system does at shut-down."""

    text = "SIGTERM ends the game"

    def run(self, ctx):
        os.kill(ctx.game.pid, signal.SIGTERM)


class Loading(Step):
    """The loading picture shows for a time of the game's, then the map under
    its sky. When the journey's looks came too far apart to tell how long
    the picture showed, the level is restarted (Escape, "restart"), which
    shows the picture again, and it is measured again."""

    ATTEMPTS = 3

    def __init__(self, hold):
        self.picture = Colour("the loading picture", LOADING, hold=hold)
        self.sky = Colour("the sky", SKY, share=0.3, within=5.0)
        self.text = "%s; then %s" % (self.picture.text, self.sky.text)

    def run(self, ctx):
        for attempt in range(1, self.ATTEMPTS + 1):
            late = None
            try:
                self.picture.run(ctx)
            except LookedLate as error:
                if attempt == self.ATTEMPTS:
                    raise StepFailed("%s (%d times)" % (error, attempt))
                late = error
            self.sky.run(ctx)
            if late is None:
                return
            print("journey:    %s; the level is restarted to look again" % late, flush=True)
            Key("Escape").run(ctx)
            Click("restart", *PLAY_RESTART).run(ctx)


class Leg:
    """Steps from one state of the game to the next. A leg that waits on
    behaviour not built yet is passed over by its detour, which reaches the
    same end state by other means; without a detour the journey stops. The
    journey starts the game again when a step of a leg marked `restarts`
    could not be judged because the journey looked too late."""

    def __init__(self, name, steps, waits=None, detour=None, restarts=False):
        self.name, self.steps, self.waits, self.detour = name, steps, waits, detour
        self.restarts = restarts


# ----------------------------------------------------------------- the table
# World positions of the buttons, from the levels' object tables.
MENU_START, MENU_EDIT, MENU_OPTION, MENU_CREDIT, MENU_EXIT = (-78, 87), (-79, -3), (-80, -89), (-79, -179), (-78, -297)
SELECTION_BACK = (-508, -65)
CREDITS_BACK = (-447, -209)
# The level selection's slots after their slide (375 units down).
SLOT = {0: (-249, -25), 1: (-118, -25), 2: (10, -25), 3: (147, -26), 4: (288, -26),
        5: (-253, -162), 6: (-124, -163), 7: (7, -161), 8: (142, -162), 9: (284, -164)}
# The play level's and the tutorial's buttons, shown by Escape.
PLAY_BACK, PLAY_RESTART = (88, -10), (-76, -10)
WIN_BACK = (0, 0)
LOSE_BACK, LOSE_RESET = (122, 4), (-147, 1)


def play(slot):
    """From the title menu into a play level by its slot: the loading
    picture for 2.5 s, then the map under its sky."""
    return [
        Click("start", *MENU_START),
        PanelRests(),
        SlotClick(slot),
        Loading(1.5),
    ]


# The file choice and the editor.
FILE_SLOT5, FILE_EDIT = (-280, 13), (240, -117)
EDITOR_WIDTH, EDITOR_HEIGHT, EDITOR_SETSIZE, EDITOR_SAVE = (462, -222), (462, -259), (582, -244), (552, -317)
EDITOR_NEXT_PAGE = (609, 120)
EDITOR_TILE = {"wall": (307, 236), "agentspawn": (551, 237), "rightwin": (430, 237)}
EDITED_SLOT_FILE = "custom5.txt"


def cell(column, row):
    """Where the editor's cell lies in the journey's world terms: the editor's
    camera rests at (608, 328), so cell (c, r) at world (64c, 64r) shows at
    the pixel (64c + 32, 687 - 64r)."""
    return (64 * column - 608, 64 * row - 328)


# Leaves a play level for the title menu: Escape shows "back".
LEAVE_PLAY = [Key("Escape"), Click("back", *PLAY_BACK), Colour("the menu background", MENU_BACKGROUND),
              Title("Pyrdon")]

JOURNEY = [
    Leg("title menu", [
        WindowShows("Pyrdon"),
        # The logo's first frame, the top of its two-row picture, for 1.5 s
        # of the game's time from its first frame.
        Colour("the logo's first frame", LOGO_FRAME_0, within=1.5, since_start=True, transient=True),
        Title("Pyrdon"),
    ], restarts=True),
    Leg("Space skips the logo", [
        # Left alone the logo shows for 3 s and then fades.
        Key("space"),
        Colour("the menu background", MENU_BACKGROUND, within=2.0),
    ], restarts=True),
    Leg("start, then back", [
        Click("start", *MENU_START),
        PanelRests(),
        Click("back", *SELECTION_BACK),
        Colour("the menu background", MENU_BACKGROUND),
    ]),
    # Played in real time: the keys follow what the screen shows (see
    # Drive), so the route holds however the machine's load spaces the
    # frames and wherever the robot's patrol stands.
    Leg("the tutorial", play(0) + [
        Drive("win", ("the end screen", END_SCREEN), 120.0),
        Colour("the win text", WIN_TEXT, region=region_at(0, 212, 256, 64), share=0.3),
        Click("back", *WIN_BACK),
        Colour("the menu background", MENU_BACKGROUND),
        Title("Pyrdon"),
    ]),
    Leg("custom1 lost, reset, left", play(1) + [
        # Over the step, then in the robot's sight until every life is lost.
        Drive("lose", ("the end screen", END_SCREEN), 90.0),
        Colour("the lose text", LOSE_TEXT, region=region_at(0, 252, 128, 32), share=0.3),
        Click("resetlevel", *LOSE_RESET),
        Loading(1.5),
    ] + LEAVE_PLAY),
    Leg("credits, then back", [
        Click("credit", *MENU_CREDIT),
        Colour("the credits", CREDITS),
        Title("Pyrdon"),
        Click("back", *CREDITS_BACK),
        Colour("the menu background", MENU_BACKGROUND),
    ]),
    Leg("a level made in the editor", [
        Click("editlevel", *MENU_EDIT),
        Colour("the file choice", FILE_PANEL, region=region_at(21, 120, 600, 60)),
        Click("custom5", *FILE_SLOT5),
        Click("editmap", *FILE_EDIT),
        Colour("the editor's panel", EDITOR_PANEL, region=region_at(431, -100, 200, 100), share=0.6),
        # The size boxes take digits while the pointer stays on them.
        Click("textwidth", *EDITOR_WIDTH), Key("1"), Key("2"),
        Click("textheight", *EDITOR_HEIGHT), Key("1"), Key("0"),
        Click("setsize", *EDITOR_SETSIZE),
        # A floor of walls along the bottom row, then the spawn marker and
        # the exit from the third page of the palette.
        Drag("a floor", [cell(c, 0) for c in range(12)]),
        Click("next page", *EDITOR_NEXT_PAGE), Click("next page", *EDITOR_NEXT_PAGE),
        Click("agentspawn", *EDITOR_TILE["agentspawn"]), Click("cell (1, 1)", *cell(1, 1)),
        Click("rightwin", *EDITOR_TILE["rightwin"]), Click("cell (10, 1)", *cell(10, 1)),
        Click("createtmc (save)", *EDITOR_SAVE),
        Colour("the menu background", MENU_BACKGROUND),
        LevelFile(EDITED_SLOT_FILE, 10, 12, {1, 9, 18}),
        Title("Pyrdon"),
    ]),
    Leg("the edited level played", [
        Click("start", *MENU_START),
        PanelRests(),
        Lit(5, 6),
    ] + play(5)[2:] + [
        # A map under 20 x 12 cells pins the camera at its lower bounds, as
        # in the editor: the agent stands on the marker's cell, in open sky.
        Mark("the agent", region_at(*cell(1, 1), 40, 40), SKY, 0.5),
        Colour("open sky", SKY, region=region_at(*cell(5, 5), 120, 120), share=0.9),
    ] + LEAVE_PLAY),
    Leg("exit", [
        Title("Pyrdon"),
        Click("exit", *MENU_EXIT),
        Exits(0),
    ]),
]

# Run when the journey stops before its end: the game still ends cleanly.
END_EARLY = [Title("Pyrdon"), Terminate(), Exits(0)]
# How many times the game may be started for the legs that restart it.
RESTARTS = 3


class Context:
    def __init__(self, game, screen, shots, levels):
        self.game, self.trace, self.screen, self.shots, self.levels = game, game.frames, screen, shots, levels
        self.panel_shift = 0
        self.count = 0
        # Where the pointer was sent last; the game's time just before the
        # last press began (nothing it calls can show earlier).
        self.pointer = None
        self.pressed_at = 0.0
        # The looks taken during the last press, for the check after it.
        self.seen = []

    def keep(self):
        """Keeps the screen of a failed check, for the reader of the log."""
        if not self.shots:
            return
        try:
            from PIL import Image
            os.makedirs(self.shots, exist_ok=True)
            self.count += 1
            path = os.path.join(self.shots, "journey-failure-%d.png" % self.count)
            Image.fromarray(self.screen.grab().astype(np.uint8)).save(path)
            print("journey: the screen is kept in %s" % path)
        except Exception as error:  # the picture is a help, not the test
            print("journey: could not keep the screen: %s" % error)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--shots", default="")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("journey: no display")
        return 1

    screen = Screen()
    screen.repeat_keys(False)
    failed = None
    # The game plays from a folder of its own, a copy of the build's bin/
    # folder, so what it writes beside itself (the editor's level files)
    # never lands in the build's shared Resources tree; that tree must be
    # as it was when the journey ends.
    shared = os.path.join(os.path.dirname(os.path.abspath(args.game)), "Resources")
    shared_before = tree_state(shared)
    started = time.monotonic()
    steps = []
    waiting = []
    stopped = False
    for leg in JOURNEY:
        if stopped or leg.waits:
            waiting.append(leg)
            if not stopped and leg.detour is not None:
                steps += [(leg.name + ", detour", s, False) for s in leg.detour]
            else:
                stopped = True
            continue
        steps += [(leg.name, s, leg.restarts) for s in leg.steps]
    if stopped:
        steps += [("end early", s, False) for s in END_EARLY]
    with tempfile.TemporaryDirectory() as work:
        game = None
        try:
            number, leg, step = 0, "start", None
            for start in range(1, RESTARTS + 1):
                if game is not None:
                    game.kill()
                run = os.path.join(work, "run%d" % start)
                os.makedirs(run)
                program = own_game_folder(os.path.abspath(args.game), os.path.join(run, "bin"))
                game = Game(program, os.path.abspath(args.root), run)
                ctx = Context(game, screen, args.shots,
                              os.path.join(os.path.dirname(program), "Resources", "levelfiles"))
                try:
                    for number, (leg, step, restarts) in enumerate(steps, 1):
                        print("journey: %2d %.1fs, %.1fs of the game's [%s] %s"
                              % (number, time.monotonic() - started, ctx.trace.now(), leg, step.text), flush=True)
                        try:
                            step.run(ctx)
                        except LookedLate as error:
                            if not restarts or start == RESTARTS:
                                raise StepFailed("%s (in %d starts of the game)" % (error, start))
                            raise
                    break
                except LookedLate as error:
                    print("journey: %s; the game is started again" % error, flush=True)
            calls = game.socket_calls()
            internet = [c for c in calls if re.search(r"AF_INET6?,", c)]
            if internet:
                raise StepFailed("a single-player run opened an internet socket: " + "; ".join(internet[:3]))
            if game.traced:
                print("journey: no internet socket among %d socket calls" % len(calls))
        except StepFailed as error:
            failed = "journey: step %d [%s] %s: %s" % (number, leg, step.text if step else "", error)
        except Exception as error:
            failed = "journey: step %d [%s] %s: %r" % (number, leg, step.text if step else "", error)
        finally:
            if game is not None:
                game.kill()
        screen.repeat_keys(True)
        for leg in waiting:
            print("journey: waiting: [%s] on %s%s" % (leg.name, leg.waits or "the legs before it",
                                                       ", passed by its detour" if leg.detour and leg.waits else ""))
        if game is not None and not game.traced:
            print("journey: strace is missing, sockets were not traced")
    written = changed_paths(shared_before, tree_state(shared))
    if written and not failed:
        failed = "journey: the game wrote into the build's shared Resources tree: " + ", ".join(written[:5])
    if failed:
        print(failed, file=sys.stderr)
        return 1
    print("journey: passed in %.1f s" % (time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
