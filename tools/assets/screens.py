"""Menus, buttons, tutorial signs, editor panels and the full-screen pictures."""
import numpy as np
from PIL import Image

import paint
import sprites
from inventory import DOMINANT, LOGO_COLOURS
from paint import Canvas, box, circle, polygon, subtract, intersect

OUT = (18, 20, 28)
WHITE = (255, 255, 255)


# ------------------------------------------------------------------ buttons

def button(w, h, label, hover, size=None, colour=(44, 92, 170), hover_colour=(236, 140, 32), icon=None):
    c = Canvas(w, h)
    X, Y = c.X, c.Y
    col = hover_colour if hover else colour
    pad = 3 if h > 32 else 2
    d = box(X, Y, 0, 0, w / 2 - pad, h / 2 - pad, min(10, h / 4))
    if hover:
        c.glow(0, 0, w / 2, (255, 220, 120), 0.35, rx=w / 2, ry=h / 2, additive=True)
    c.shape(d, col, OUT, ow=1.5, bevel=min(6, h / 6), light=0.55, grad=0.35, shine=0.15)
    inner = box(X, Y, 0, h * 0.12, w / 2 - pad - 4, h * 0.2, 4)
    c.over((255, 255, 255), np.clip(0.5 - inner, 0, 1) * 0.12)
    size = size or int(h * 0.42)
    tx = 0
    if icon is not None:
        icon(c, hover)
        tx = 12
    while max(c.text_width(s, size) for s in label.split("\n")) > w - 2 * pad - 12 - 2 * abs(tx) and size > 7:
        size -= 1
    c.text(tx, -1, label, size, WHITE, stroke=max(1, size // 12), stroke_colour=paint.scale(col, 0.4),
           shadow=(1, 2, (0, 0, 0)))
    return c.image()


def two_state(w, h, label, **kw):
    return [button(w, h, label, False, **kw), button(w, h, label, True, **kw)]


def START():
    return two_state(128, 64, "Start")


def EDIT_LEVEL():
    return two_state(128, 64, "Edit level")


def OPTION():
    return two_state(128, 64, "Options")


def CREDITS():
    return two_state(128, 64, "Credits")


def EXIT():
    return two_state(128, 64, "Exit", colour=(160, 48, 48))


def RESTART():
    return two_state(128, 64, "Restart")


def BACK():
    return two_state(128, 64, "Back", colour=(90, 96, 112))


def BACKBTN():
    return two_state(128, 64, "Back", colour=(90, 96, 112))


def CREATEBTN():
    return two_state(128, 64, "Save map", colour=(40, 140, 70))


def DELETEBTN():
    return two_state(128, 64, "Delete", colour=(160, 48, 48))


def EDITBTN():
    return two_state(128, 64, "Edit", colour=(40, 140, 70))


def setsize():
    return [button(64, 64, "Set\nsize", h, size=15) for h in (False, True)]


def Animation4():
    return [button(64, 64, "?", h, size=34, colour=(60, 110, 190)) for h in (False, True)]


def check_box(c, checked, mark):
    """The tick box at the left of the option buttons (x -58..-38)."""
    X, Y = c.X, c.Y
    c.shape(box(X, Y, -48, 2, 10, 9, 2), (240, 240, 245), OUT, ow=1.2, bevel=2, light=-0.4)
    mark(c, checked)


def FULLSCREEN():
    frames = []
    for f, label in enumerate(("Full screen", "Windowed")):
        def tick(c, checked):
            if checked:
                c.line(-54, 2, -49, -3, 2.6, (30, 150, 50))
                c.line(-49, -3, -41, 8, 2.6, (30, 150, 50))
        def icon(c, hover, f=f):
            check_box(c, f == 0, tick)
        frames.append(button(128, 32, label, f == 1, size=13, icon=icon, colour=(44, 92, 170)))
    return frames


def MUTE():
    frames = []
    for f, label in enumerate(("Sound on", "Muted")):
        def icon(c, hover, f=f):
            def speaker(c, muted):
                X, Y = c.X, c.Y
                ink = (40, 44, 60)
                c.fill(box(X, Y, -53.5, 2, 1.8, 2.5), ink)
                c.fill(polygon(X, Y, [(-52, 4.5), (-47.5, 8), (-47.5, -4), (-52, -0.5)]), ink)
                if muted:
                    c.line(-45.5, 5.5, -41.5, -1.5, 1.5, (210, 40, 40))
                    c.line(-45.5, -1.5, -41.5, 5.5, 1.5, (210, 40, 40))
                else:
                    for r in (3.5, 6.5):
                        arc = intersect(np.abs(circle(X, Y, -47.5, 2, r)) - 0.7, -(X + 46.5))
                        c.fill(arc, ink)
            check_box(c, f == 1, speaker)
        frames.append(button(128, 32, label, f == 1, size=13, icon=icon,
                             colour=(44, 92, 170), hover_colour=(160, 60, 60)))
    return frames


def slot(label, small, hover, colour):
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    col = (236, 140, 32) if hover else colour
    if hover:
        c.glow(0, 0, 32, (255, 220, 120), 0.4, additive=True)
    c.shape(box(X, Y, 0, 0, 29, 29, 8), col, OUT, ow=1.5, bevel=5, light=0.6, grad=0.35)
    c.text(0, 5 if small else 0, label, 30 if len(label) < 2 else 24, WHITE, stroke=2,
           stroke_colour=paint.scale(col, 0.4), shadow=(1, 2, (0, 0, 0)))
    if small:
        c.text(0, -17, small, 9, (255, 250, 220))
    return c.image()


def _slot_frames(label, small, colour):
    return [slot(label, small, h, colour) for h in (False, True)]


def _make_slot(n):
    user = n >= 6
    return lambda: _slot_frames(str(n), "USER" if user else "LEVEL", (130, 70, 170) if user else (40, 130, 120))


def LEVELSEVEN():
    return _slot_frames("1", "TUTORIAL", (40, 110, 190))


for _n in range(2, 11):
    globals()["CUSTOM%d" % _n] = _make_slot(_n)


def Choose():
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    c.glow(4, 0, 24, (255, 200, 80), 0.45, additive=True)
    c.shape(polygon(X, Y, [(-20, 18), (22, 0), (-20, -18), (-10, 0)]), (250, 170, 40), OUT, ow=1.6,
            bevel=5, light=0.7, shine=0.3)
    return [c.image()]


# ------------------------------------------------------------------ editor widgets

def textbox():
    c = Canvas(128, 32)
    X, Y = c.X, c.Y
    c.shape(box(X, Y, 0, 0, 62, 14, 4), (248, 248, 250), (40, 44, 60), ow=1.6, bevel=4, light=-0.5, grad=-0.1)
    return [c.image()]


def arrow(w, h, right):
    c = Canvas(w, h)
    X, Y = c.X, c.Y
    s = 1 if right else -1
    hw, hh = w / 2 - 1, h / 2 - 1
    pts = [(-s * hw, hh * 0.45), (s * hw * 0.15, hh * 0.45), (s * hw * 0.15, hh), (s * hw, 0),
           (s * hw * 0.15, -hh), (s * hw * 0.15, -hh * 0.45), (-s * hw, -hh * 0.45)]
    if not right:
        pts = pts[::-1]
    c.shape(polygon(X, Y, pts), (250, 200, 50), OUT, ow=1.2, bevel=3, light=0.6)
    return [c.image()]


def Animation11():
    return arrow(40, 20, True)


def Animation10():
    return arrow(38, 18, False)


def Animation8():
    c = Canvas(70, 70)
    X, Y = c.X, c.Y
    ring = subtract(box(X, Y, 0, 0, 35, 35, 4), box(X, Y, 0, 0, 31, 31, 2))
    c.shape(ring, (255, 220, 40), OUT, ow=1.0, bevel=2, light=0.6)
    for sx in (-1, 1):
        for sy in (-1, 1):
            c.fill(box(X, Y, sx * 30, sy * 30, 5, 5, 1), (255, 250, 200))
    return [c.image()]


def Animation12():
    frames = []
    for f in range(2):
        c = Canvas(28, 720)
        X, Y = c.X, c.Y
        c.shape(box(X, Y, 0, 0, 13, 359, 3), (84, 86, 100), OUT, ow=1.2, bevel=3, grad=0.1)
        for k in range(-6, 7):
            if abs(k) > 1:
                c.line(-5, k * 12, 5, k * 12, 1.6, (120, 124, 140))
        s = -1 if f == 0 else 1  # frame 0 folds the panel, frame 1 opens it
        c.shape(polygon(X, Y, [(-s * 6, 10), (s * 7, 0), (-s * 6, -10)][::s]), (250, 200, 50), OUT, ow=1.0, bevel=2)
        frames.append(c.image())
    return frames


# ------------------------------------------------------------------ signs

def sign(w, h, title, lines, board=(84, 62, 40), size=None):
    c = Canvas(w, h)
    X, Y = c.X, c.Y
    tex = 0.86 + 0.22 * paint.noise(w, h, w * 7 + h, cell=6, octaves=2)
    c.shape(box(X, Y, 0, 0, w / 2 - 3, h / 2 - 3, 8), board, OUT, ow=2, bevel=5, texture=tex)
    c.shape(box(X, Y, 0, 0, w / 2 - 9, h / 2 - 9, 5), (236, 226, 196), paint.scale(board, 0.6), ow=1.2,
            bevel=3, light=-0.3)
    for sx in (-1, 1):
        for sy in (-1, 1):
            c.sphere(sx * (w / 2 - 6), sy * (h / 2 - 6), 2.2, (170, 170, 180), OUT, ow=0.5)
    top = h / 2 - 20
    c.text(0, top, title, 16 if w > 128 else 13, (170, 50, 30))
    body = "\n".join(lines)
    size = size or (12 if w > 128 else 11)
    c.text(0, -10 if h > 128 else -8, body, size, (40, 36, 40), path=paint.FONT_BOLD, spacing=3)
    return [c.image()]


def controls():
    c = Canvas(256, 256)
    X, Y = c.X, c.Y
    tex = 0.86 + 0.22 * paint.noise(256, 256, 89, cell=6, octaves=2)
    board = (84, 62, 40)
    c.shape(box(X, Y, 0, 0, 125, 125, 10), board, OUT, ow=2, bevel=6, texture=tex)
    c.shape(box(X, Y, 0, 0, 118, 118, 6), (236, 226, 196), paint.scale(board, 0.6), ow=1.2, bevel=3, light=-0.3)
    c.text(0, 101, "CONTROLS", 20, (170, 50, 30))
    rows = [("A / D", "walk"), ("W", "fly (jet-pack)"), ("SPACE", "thrust dash"), ("MOUSE", "aim"),
            ("LEFT BUTTON", "blast"), ("RIGHT BUTTON", "flame")]
    for i, (key, what) in enumerate(rows):
        y = 70 - i * 30
        kw = c.text_width(key, 11) + 12
        c.shape(box(X, Y, -108 + kw / 2, y, kw / 2, 10, 3), (70, 74, 90), OUT, ow=1.0, bevel=2)
        c.text(-108 + kw / 2, y, key, 11, WHITE)
        c.text(-108 + kw + 8, y, what, 14, (40, 36, 40), anchor="lm")
    c.text(0, -104, "Esc: menu buttons", 11, (110, 90, 70))
    return [c.image()]


def Animation1():
    return sign(256, 128, "FLY HIGH", ["Hold W to fire the jet-pack", "and fly up. It drains energy:",
                                        "land to refill it."])


def shootut():
    return sign(256, 128, "SHOOT", ["Aim with the mouse.", "Left button: energy blast.",
                                    "Blasts destroy robots and birds."])


def poweruptut():
    return sign(256, 128, "ENERGY TANK", ["Pick up the green tank:", "it raises your maximum", "energy for longer flights."])


def Animation13():
    return sign(128, 128, "CHECKPOINT", ["Touch the flag", "to restart here", "after a fall."], size=11)


def lifetut():
    return sign(128, 128, "EXTRA LIFE", ["Grab the heart", "for one more", "life."], size=11)


def glasstut():
    return sign(256, 128, "WINDOWS", ["Glass blocks your way.", "Dash into it with SPACE", "to smash it."])


def flametut():
    return sign(128, 128, "FLAMER", ["Take the flamer,", "then burn foes", "with the right", "button."], size=10)


def refilltut():
    return sign(128, 128, "REFILL", ["Stand on the", "station to fill", "up your energy."], size=11)


# ------------------------------------------------------------------ panels and screens

def panel(w, h, colour, title, seed):
    c = Canvas(w, h, fill=colour)
    X, Y = c.X, c.Y
    tex = 0.94 + 0.12 * paint.noise(w, h, seed, cell=24, octaves=3)
    c.multiply(tex)
    border = subtract(box(X, Y, 0, 0, w / 2, h / 2, 0), box(X, Y, 0, 0, w / 2 - 10, h / 2 - 10, 12))
    c.shape(border, paint.scale(colour, 0.7), OUT, ow=1.5, bevel=6, light=0.6)
    c.shape(box(X, Y, 0, 0, w / 2 - 10, h / 2 - 10, 12), colour, None, bevel=8, light=-0.4, grad=0.0, texture=tex)
    for sx in (-1, 1):
        for sy in (-1, 1):
            c.sphere(sx * (w / 2 - 5), sy * (h / 2 - 5), 3, paint.scale(colour, 1.3), OUT, ow=0.6)
    if title:
        c.text(0, h / 2 - 36, title, 28, WHITE, stroke=2, stroke_colour=paint.scale(colour, 0.45),
               shadow=(2, 3, (0, 0, 0)))
    return c


def DropDown():
    return [panel(800, 400, DOMINANT["DropDown"], "SELECT A LEVEL", 46).image()]


def Animation7():
    return [panel(800, 400, DOMINANT["Animation7"], "CHOOSE A FILE TO EDIT", 75).image()]


def Animation9():
    c = panel(415, 720, DOMINANT["Animation9"], "LEVEL EDITOR", 1)
    c.text(0, 300, "Pick a tile, paint the map", 14, (200, 200, 215), path=paint.FONT_REGULAR)
    return [c.image()]


def rays(c, colour, count, strength, cx=0, cy=0, turn=0.0):
    ang = np.arctan2(c.Y - cy, c.X - cx) + turn
    wave = 0.5 + 0.5 * np.cos(ang * count)
    c.multiply(1.0 + strength * (wave - 0.5))


def vignette(c, strength):
    r = np.hypot(c.X / (c.w / 2), c.Y / (c.h / 2))
    c.multiply(1.0 - strength * np.clip(r - 0.7, 0, 1))


def big_agent(scale_px, frame=3):
    img = sprites.agent("fly", frame)
    c = Canvas(64, 64)
    c.paste_image(img)
    sprites.arm_layer(c, 0, 4, 25)
    return c.image().resize((scale_px, scale_px), Image.LANCZOS)


def logo_frame(f):
    colour = LOGO_COLOURS[f]
    c = Canvas(1280, 720, fill=colour)
    rays(c, colour, 18, 0.16, 0, -60, turn=0.1 * f)
    vignette(c, 0.35)
    if f == 0:
        c.text(0, 120, "A PYRDON PROJECT", 40, (255, 230, 220), stroke=2, stroke_colour=(110, 20, 20))
        c.text(0, 20, "presents", 30, (255, 220, 210), path=paint.FONT_REGULAR)
        hero = big_agent(220, 1)
        c.paste_image(hero, 640 - 110, 400)
        c.text(0, -300, "Press Space to skip", 18, (255, 210, 200), path=paint.FONT_REGULAR)
    else:
        c.text(0, 170, "PYRDON", 150, (255, 250, 230), stroke=6, stroke_colour=(120, 50, 10),
               shadow=(6, 8, (90, 40, 0)))
        c.text(0, 60, "JET-PACK ACTION", 34, (110, 40, 10))
        hero = big_agent(260, 3)
        c.paste_image(hero, 640 - 130, 380)
    return c.image()


def logo():
    return [logo_frame(0), logo_frame(1)]


def stars(c, seed, count, ymin=-1.0):
    rs = np.random.RandomState(seed)
    img = Image.new("RGBA", (c.w, c.h), (0, 0, 0, 0))
    px = img.load()
    for _ in range(count):
        x, y = int(rs.rand() * c.w), int(rs.rand() * c.h * (1 - ymin) / 2)
        b = int(150 + rs.rand() * 105)
        px[x, y] = (b, b, 255, 255)
        if rs.rand() > 0.85 and 0 < x < c.w - 1 and 0 < y < c.h - 1:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                px[x + dx, y + dy] = (b, b, 255, 130)
    c.paste_image(img)


def skyline(c, seed, colour, base, height, width):
    rs = np.random.RandomState(seed)
    x = -c.w / 2
    pts = [(x, -c.h / 2 - 2)]
    while x < c.w / 2:
        h = base + rs.rand() * height
        w = width * (0.5 + rs.rand())
        pts += [(x, h), (x + w, h)]
        x += w
    pts += [(c.w / 2 + 1, pts[-1][1]), (c.w / 2 + 1, -c.h / 2 - 2)]
    img = Image.new("L", (c.w, c.h), 0)
    from PIL import ImageDraw
    ImageDraw.Draw(img).polygon([c.to_pixel(a, b) for a, b in pts], fill=255)
    c.over(colour, np.asarray(img, np.float32) / 255.0)


def MBACKGROUND():
    col = DOMINANT["MBACKGROUND"]
    c = Canvas(1280, 720, fill=col)
    c.multiply(0.92 + 0.18 * (c.Y / 720 + 0.5))
    stars(c, 37, 260, ymin=0.0)
    v = c.view(230, 50, 530, 350)
    v.glow(380, 200, 70, (250, 250, 230), 0.9, additive=False)
    v.sphere(380, 200, 48, (236, 236, 220), None, spec=0.1, ambient=0.7)
    skyline(c, 371, paint.scale(col, 0.75), -250, 120, 70)
    skyline(c, 372, paint.scale(col, 0.55), -330, 60, 50)
    return [c.image()]


def LOADING():
    col = DOMINANT["LOADING"]
    c = Canvas(1280, 720, fill=col)
    rays(c, col, 12, 0.12)
    vignette(c, 0.3)
    c.text(0, 60, "LOADING", 90, (245, 230, 255), stroke=4, stroke_colour=(60, 15, 90), shadow=(5, 6, (40, 0, 60)))
    for i in range(5):
        v = c.view(-95 + i * 40, -55, -65 + i * 40, -25)
        v.fill(circle(v.X, v.Y, -80 + i * 40, -40, 10), paint.mix((245, 230, 255), col, i * 0.18))
    c.text(0, -250, "Tip: land on the ground to refill the jet-pack.", 24, (225, 200, 240),
           path=paint.FONT_REGULAR)
    return [c.image()]


def Animation2():
    col = DOMINANT["Animation2"]
    c = Canvas(1280, 720, fill=col)
    border = subtract(box(c.X, c.Y, 0, 0, 640, 360), box(c.X, c.Y, 0, 0, 628, 348, 10))
    c.shape(border, (150, 156, 170), OUT, ow=1.0, bevel=5)
    c.text(0, 300, "LEVEL EDITOR - HOW TO", 44, (40, 60, 110))
    lines = [
        "Pick a tile in the panel on the right; the arrows turn the palette's pages.",
        "Left mouse button: paint the selected tile on the map (hold to paint a row).",
        "Right mouse button: erase tiles.",
        "Move the mouse to the window's edges to scroll; Space turns edge scrolling on or off.",
        "Numeric keypad + and -: zoom out and in.",
        "Type the width and height in the two boxes (digits, Backspace) and press Set size.",
        "Every map needs one spawn marker, floors of wall under the player and an exit.",
        "Save map writes the file and returns to the title menu; Back leaves without saving.",
        "The handle at the panel's edge folds the panel away. Press ? again to close this page.",
    ]
    for i, s in enumerate(lines):
        y = 200 - i * 52
        v = c.view(-570, y - 10, -550, y + 10)
        v.fill(circle(v.X, v.Y, -560, y, 7), (236, 140, 32))
        c.text(-535, y, s, 24, (30, 30, 40), anchor="lm", path=paint.FONT_REGULAR)
    return [c.image()]


def WINLEVEL():
    col = DOMINANT["WINLEVEL"]
    c = Canvas(1280, 720, fill=col)
    rays(c, col, 16, 0.14, 0, 60)
    vignette(c, 0.25)
    rs = np.random.RandomState(73)
    for k in range(60):
        x, y = (rs.rand() - 0.5) * 1240, (rs.rand() - 0.5) * 680
        cc = [(230, 60, 60), (60, 160, 230), (60, 200, 90), (250, 250, 250)][k % 4]
        v = c.view(x - 8, y - 8, x + 8, y + 8)
        v.fill(box(v.X, v.Y, x, y, 5, 2.5, 1, angle=rs.rand() * 3), cc)
    return [c.image()]


def plate_text(w, h, text, colour, size, stroke=2):
    c = Canvas(w, h)
    c.shape(box(c.X, c.Y, 0, 0, w / 2 - 1, h / 2 - 1, h / 4), colour, OUT, ow=1.5, bevel=h / 8, grad=0.2)
    c.text(0, -1, text, size, (255, 255, 255), stroke=stroke, stroke_colour=paint.scale(colour, 0.6))
    return [c.image()]


def WIN():
    return plate_text(256, 64, "YOU WIN!", DOMINANT["WIN"], 34)


def LOSE():
    return plate_text(128, 32, "YOU LOSE", DOMINANT["LOSE"], 15, stroke=0)


def CREDIT():
    col = DOMINANT["CREDIT"]
    c = Canvas(1280, 720, fill=col)
    c.multiply(0.94 + 0.12 * (c.Y / 720 + 0.5))
    vignette(c, 0.25)
    c.text(0, 280, "CREDITS", 64, (240, 255, 255), stroke=3, stroke_colour=(10, 70, 70), shadow=(3, 4, (0, 40, 40)))
    lines = [
        ("PYRDON", "a jet-pack game and the 2D engine it runs on"),
        ("Game, engine and tools", "the Pyrdon project"),
        ("Pictures, sounds and music", "generated by the project's own tools"),
        ("Bitmap fonts", "rasterised from the free DejaVu fonts"),
        ("Built with", "SDL2, OpenGL, OpenAL Soft, Lua 5.1, Ogg Vorbis"),
        ("", "Thank you for playing!"),
    ]
    for i, (head, body) in enumerate(lines):
        y = 170 - i * 70
        if head:
            c.text(0, y + 14, head, 22, (170, 240, 235))
        c.text(0, y - 14, body, 28, (255, 255, 255), path=paint.FONT_REGULAR)
    hero = big_agent(160, 2)
    c.paste_image(hero, 1050, 470)
    return [c.image()]
