"""Game sprites: the agent, enemies, pick-ups, hazards, tiles and effects.

Each function returns the frames of one animation as PIL images; shapes are
placed with the numbers of the sprite's collision geometry (centred, y up).
"""
import math

import numpy as np
from PIL import Image

import paint
from paint import Canvas, box, capsule, circle, ellipse, polygon, subtract, union, intersect  # noqa: F401

OUT = (22, 24, 34)
SUIT = (52, 118, 205)
SUIT_DARK = (34, 78, 150)
HELMET = (232, 234, 240)
VISOR = (30, 52, 104)
METAL = (150, 156, 168)
DARK_METAL = (70, 74, 86)
JET_RED = (205, 58, 48)
STEEL = (168, 174, 186)
ORANGE = (236, 140, 32)
EYE_RED = (255, 50, 40)


def rotated(img, degrees):
    """Turn a frame about its centre (counter-clockwise for positive angles)."""
    return img.rotate(degrees, resample=Image.BICUBIC, center=(img.width / 2, img.height / 2))


def flame(c, x0, y0, ang, length, width, seed=0, strength=1.0):
    """A tapered flame from (x0, y0) along the angle (degrees), with a hot core."""
    dx, dy = math.cos(math.radians(ang)), math.sin(math.radians(ang))
    px, py = -dy, dx
    rs = np.random.RandomState(seed)
    for layer, col in enumerate(((255, 96, 24), (255, 190, 50), (255, 250, 210))):
        w = width * (1.0, 0.68, 0.36)[layer]
        ln = length * (1.0, 0.8, 0.55)[layer]
        pts = [(x0 + px * w / 2, y0 + py * w / 2)]
        steps = 5
        for i in range(1, steps):
            t = i / steps
            wob = (rs.rand() - 0.5) * w * 0.35
            half = w / 2 * (1 - t) ** 0.8
            pts.append((x0 + dx * ln * t + px * (half + wob), y0 + dy * ln * t + py * (half + wob)))
        pts.append((x0 + dx * ln, y0 + dy * ln))
        for i in range(steps - 1, 0, -1):
            t = i / steps
            wob = (rs.rand() - 0.5) * w * 0.35
            half = w / 2 * (1 - t) ** 0.8
            pts.append((x0 + dx * ln * t - px * (half + wob), y0 + dy * ln * t - py * (half + wob)))
        pts.append((x0 - px * w / 2, y0 - py * w / 2))
        c.over(col, np.clip(0.5 - polygon(c.X, c.Y, pts), 0, 1) * (0.9 if layer == 0 else 1.0) * strength)
    c.glow(x0 + dx * length * 0.3, y0 + dy * length * 0.3, length * 0.6, (255, 150, 40), 0.35 * strength,
           additive=True)


def spark(c, x, y, size, colour=(255, 230, 120)):
    c.line(x - size, y, x + size, y, 1.4, colour)
    c.line(x, y - size, x, y + size, 1.4, colour)
    c.glow(x, y, size * 1.2, colour, 0.7, additive=True)


def smoke(c, x, y, r, shade=90, alpha=0.75):
    c.over((shade, shade, shade + 6), np.clip(0.5 - circle(c.X, c.Y, x, y, r), 0, 1) * alpha)
    c.over((shade + 35, shade + 35, shade + 40), np.clip(0.5 - circle(c.X, c.Y, x - r * 0.3, y + r * 0.3, r * 0.55), 0, 1) * alpha * 0.8)


# ------------------------------------------------------------------ the agent

def agent(pose="stand", frame=0, arm=False):
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    legs = {  # (back foot dx, front foot dx, back lift, front lift)
        "stand": (-3, 4, 0, 0),
        "walk0": (-8, 9, 0, 2),
        "walk1": (7, -6, 3, 0),
        "fly0": (-6, -2, 4, 6),
        "fly1": (-7, -3, 5, 7),
        "fly2": (-5, -1, 3, 5),
        "fly3": (-8, -4, 6, 8),
        "thrust": (-10, -6, 6, 4),
    }[pose if pose in ("stand", "thrust") else pose + (str(frame) if pose in ("walk", "fly") else "")]
    bdx, fdx, blift, flift = legs
    # Flame under the jet-pack while flying.
    if pose == "fly":
        ln = (13, 18, 15, 21)[frame]
        flame(c, -13, -13, -100, ln, 8 + frame % 2, seed=frame + 3)
    if pose == "thrust":
        ln = (20, 26, 23)[frame]
        flame(c, -19, -4, 195, ln, 11, seed=frame + 11)
        flame(c, -13, -13, -120, 10 + 2 * frame, 7, seed=frame + 21, strength=0.8)
    # Jet-pack behind the body.
    c.shape(box(X, Y, -13, 4, 6.5, 11, 3), METAL, OUT, bevel=3)
    c.shape(box(X, Y, -13, 12, 6.5, 3, 2), JET_RED, OUT, bevel=2)
    c.shape(box(X, Y, -13, -9, 4, 3, 1), DARK_METAL, OUT, bevel=1.5)
    c.line(-16, 2, -16, 8, 1.2, (230, 232, 240))
    # Back leg and back arm, darker.
    c.shape(capsule(X, Y, -2, -8, -2 + bdx * 0.6, -26 + blift, 3.2), SUIT_DARK, OUT, bevel=2)
    c.shape(box(X, Y, -2 + bdx * 0.6 + 2, -27.5 + blift, 4.5, 2.6, 1.5), (50, 50, 60), OUT, bevel=1.5)
    c.shape(capsule(X, Y, -3, 6, -5, -5, 2.6), SUIT_DARK, OUT, bevel=2)
    # Front leg.
    c.shape(capsule(X, Y, 2, -8, 2 + fdx * 0.6, -26 + flift, 3.4), SUIT, OUT, bevel=2)
    c.shape(box(X, Y, 2 + fdx * 0.6 + 2.5, -27.5 + flift, 5, 2.8, 1.5), (60, 60, 70), OUT, bevel=1.5)
    # Torso with belt and chest light.
    c.shape(box(X, Y, 0, 0, 8.5, 10.5, 4), SUIT, OUT, bevel=3.5)
    c.shape(box(X, Y, 0, -7, 8.5, 2, 1), (44, 44, 54), None, bevel=1)
    c.glow(4, 3, 2.5, (120, 240, 255), 0.9, additive=True)
    c.fill(circle(X, Y, 4, 3, 1.3), (200, 255, 255))
    # Helmet with visor.
    c.sphere(1, 18, 10.5, HELMET, OUT, spec=0.6)
    visor = intersect(ellipse(X, Y, 5.5, 18.5, 6.5, 5), -(X - 0.5))
    c.shape(visor, VISOR, OUT, ow=0.8, bevel=2, light=0.8, shine=0.4)
    c.line(4, 21, 8, 20, 1.1, (170, 210, 255))
    if arm:
        arm_layer(c, 0, 4, 0)
    return c.image()


def arm_layer(c, sx, sy, ang):
    """The weapon arm: shoulder pad at (sx, sy), pointing along `ang` degrees."""
    X, Y = c.X, c.Y
    d = math.radians(ang)
    ux, uy = math.cos(d), math.sin(d)

    def P(a, b):  # along, across
        return sx + ux * a - uy * b, sy + uy * a + ux * b

    c.shape(capsule(X, Y, *P(0, 0), *P(13, 0), 3.2), SUIT, OUT, bevel=2)
    gun = polygon(X, Y, [P(10, -4.5), P(27, -4.5), P(27, 4), P(10, 4)])
    c.shape(gun, (88, 94, 110), OUT, bevel=2.5, light=0.6)
    c.shape(polygon(X, Y, [P(27, -2), P(33, -2), P(33, 2.2), P(27, 2.2)]), (55, 58, 70), OUT, bevel=1.2)
    c.shape(polygon(X, Y, [P(13, -4), P(17, -4), P(15, -10), P(12, -10)]), (60, 62, 74), OUT, bevel=1.2)
    cx, cy = P(19, 0.5)
    c.glow(cx, cy, 4, (90, 230, 255), 0.9, additive=True)
    c.fill(box(X, Y, cx, cy, 3.5, 1.6, 0.8), (150, 245, 255))
    c.sphere(*P(0, 0), 5.5, SUIT, OUT, spec=0.3)


def STANDING():
    return [agent("stand")]


def WALKING():
    return [agent("walk", i) for i in range(2)]


def FLYING():
    return [agent("fly", i) for i in range(4)]


def THRUSTING():
    frames = [rotated(agent("thrust", i), -18 - 4 * i) for i in range(3)]
    return frames + [Image.new("RGBA", (64, 64), (0, 0, 0, 0))]


def ARM():
    c = Canvas(64, 64)
    arm_layer(c, 0, 0, 0)
    return [c.image()]


def special():
    # The hovering hero of the menus: flying pose with the weapon arm raised.
    img = agent("fly", 3, arm=False)
    c = Canvas(64, 64)
    c.paste_image(img)
    arm_layer(c, 0, 4, 20)
    return [c.image()]


def LIFE():
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    c.sphere(0, 0, 20, HELMET, OUT, ow=1.6, spec=0.7)
    c.shape(intersect(ellipse(X, Y, 6, 1, 13, 10), -(X + 2)), VISOR, OUT, ow=1.2, bevel=3, light=0.8, shine=0.5)
    c.line(6, 7, 14, 5, 2, (170, 210, 255))
    c.shape(box(X, Y, -14, -3, 4, 8, 2), JET_RED, OUT, bevel=2)
    return [c.image()]


# ------------------------------------------------------------------ robots

def robot(frame=0, burnt=0.0, walk=True):
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    phase = frame * math.pi / 2
    lift_b = max(0, math.sin(phase)) * 4 if walk else 0
    lift_f = max(0, -math.sin(phase)) * 4 if walk else 0
    sw = math.cos(phase) * 7 if walk else 0
    steel = paint.scale(STEEL, 1 - 0.55 * burnt)
    orange = paint.scale(ORANGE, 1 - 0.5 * burnt)
    bob = abs(math.sin(phase)) * 1.5 if walk else 0
    # Legs: back one darker.
    for fx, lift, col in ((-4 - sw, lift_b, paint.scale(steel, 0.7)), (4 + sw, lift_f, steel)):
        c.shape(capsule(X, Y, fx * 0.5, -10 + bob, fx, -24 + lift, 3.5), col, OUT, bevel=2)
        c.shape(box(X, Y, fx + 2, -26 + lift, 7, 3, 1.5), paint.scale(col, 0.6), OUT, bevel=1.5)
    # Body.
    c.shape(box(X, Y, 0, 2 + bob, 15, 12, 5), steel, OUT, bevel=4, shine=0.15)
    c.shape(box(X, Y, 0, -4 + bob, 15, 2.5, 1), orange, None, bevel=1.5)
    for k in (-8, -2, 4):
        c.fill(circle(X, Y, k, 8 + bob, 1.3), paint.scale(steel, 0.55))
    # Arm cannon in front.
    c.shape(capsule(X, Y, 6, 3 + bob, 20, 1 + bob, 4), paint.scale(steel, 0.85), OUT, bevel=2.5)
    c.shape(box(X, Y, 22, 1 + bob, 3, 3, 1), (50, 52, 60), OUT, bevel=1)
    # Head dome and eye visor.
    c.sphere(1, 18 + bob, 10, paint.scale(steel, 1.05), OUT, spec=0.5)
    c.shape(box(X, Y, 4, 18 + bob, 8, 3, 2), (40, 30, 36), OUT, ow=0.8, bevel=1)
    if burnt < 0.5:
        c.glow(9, 18 + bob, 4, EYE_RED, 1.0, additive=True)
    c.fill(circle(X, Y, 9, 18 + bob, 2.2), EYE_RED if burnt < 0.5 else (90, 30, 30))
    c.line(-3, 27 + bob, -6, 31, 1.5, (60, 60, 70))
    c.fill(circle(X, Y, -6, 31, 2), orange)
    return c


def RUN():
    return [robot(i).image() for i in range(4)]


def scrap(c, seed, spread, flat):
    rs = np.random.RandomState(seed)
    for i in range(7):
        x = (rs.rand() - 0.5) * spread
        y = -26 + rs.rand() * (12 - flat)
        w, h = 3 + rs.rand() * 6, 2 + rs.rand() * 4
        col = STEEL if i % 3 else ORANGE
        c.shape(box(c.X, c.Y, x, y, w, h, 1, angle=rs.rand() * 3), paint.scale(col, 0.8), OUT, bevel=1.5)


def DIE():
    frames = []
    base = robot(0, walk=False).image()
    for i in range(5):
        c = Canvas(64, 64)
        if i < 3:
            tilt = (-12, -35, -70)[i]
            img = rotated(base, tilt)
            c.paste_image(img, (0, 3, 8)[i], (0, 2, 6)[i])
            c.multiply(0.92 - 0.12 * i)
        else:
            scrap(c, 40 + i, 44 if i == 3 else 50, 4 if i == 3 else 9)
        rs = np.random.RandomState(60 + i)
        for k in range(3 - i // 2):
            spark(c, (rs.rand() - 0.5) * 40, (rs.rand() - 0.3) * 40, 3 + rs.rand() * 3)
        if i >= 1:
            smoke(c, 6 - 4 * i, 14 + 4 * i, 6 + 2 * i, 80 + 10 * i, 0.65 - 0.08 * i)
        frames.append(c.image())
    frames.append(Image.new("RGBA", (64, 64), (0, 0, 0, 0)))
    return frames


def BURN():
    frames = []
    for i in range(4):
        c = robot(i, burnt=0.6, walk=False)
        rs = np.random.RandomState(80 + i)
        for k in range(5):
            x = -16 + k * 8 + (rs.rand() - 0.5) * 4
            flame(c, x, -12 + rs.rand() * 16, 90 + (rs.rand() - 0.5) * 30, 14 + rs.rand() * 12, 8, seed=90 + i * 7 + k)
        frames.append(c.image())
    return frames


def bird(frame=0, burnt=0.0, wing=0.0):
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    body = paint.scale((120, 150, 190), 1 - 0.55 * burnt)
    wingc = paint.scale((190, 205, 225), 1 - 0.55 * burnt)
    beak = paint.scale((250, 200, 40), 1 - 0.4 * burnt)
    wy = 14 - wing * 22
    c.shape(polygon(X, Y, [(-11, 1), (-21, 6), (-20, -4)]), paint.scale(body, 0.8), OUT, bevel=1.5)
    c.shape(polygon(X, Y, [(-6, 2), (-12, wy), (-2, wy - 3), (5, 3)]), paint.scale(wingc, 0.8), OUT, bevel=2)
    c.sphere(-1, 0, 13, body, OUT, spec=0.5, rx=13, ry=9.5)
    c.sphere(9, 5, 7, paint.scale(body, 1.08), OUT, spec=0.5)
    c.shape(polygon(X, Y, [(14, 7.5), (23, 4.5), (14, 2)]), beak, OUT, bevel=1.5)
    c.fill(circle(X, Y, 11, 7, 2.3), (255, 255, 255) if burnt < 0.5 else (100, 90, 90))
    c.fill(circle(X, Y, 11.6, 7, 1.3), EYE_RED if burnt < 0.5 else (60, 20, 20))
    c.shape(polygon(X, Y, [(-4, 3), (-16, wy + 2), (-8, wy - 2), (4, 4)]), wingc, OUT, bevel=2)
    c.line(-2, -9, -4, -14, 1.4, (60, 60, 70))
    c.line(3, -9, 3, -14, 1.4, (60, 60, 70))
    return c


def BIRD():
    return [bird().image()]


def BIRDBURN():
    frames = []
    for i in range(2):
        c = bird(burnt=0.7, wing=0.6 * i)
        for k in range(3):
            flame(c, -8 + k * 8, -2 + 3 * i, 80 + 15 * (k - 1), 12 + 5 * ((k + i) % 2), 7, seed=120 + 3 * i + k)
        frames.append(c.image())
    return frames


def BIRDDIE():
    frames = []
    base = bird(burnt=0.6, wing=0.5).image()
    for i in range(4):
        c = Canvas(64, 64)
        if i < 3:
            img = rotated(base, -30 - 40 * i)
            c.paste_image(img, 2 * i, 5 * i)
        rs = np.random.RandomState(140 + i)
        for k in range(3 + i):
            x, y = (rs.rand() - 0.5) * (20 + 10 * i), (rs.rand() - 0.5) * 20 - 4 * i
            c.shape(box(c.X, c.Y, x, y, 3, 1.6, 0.8, angle=rs.rand() * 3), (150, 165, 190), OUT, ow=0.8, bevel=1)
        smoke(c, -4 + 3 * i, 6 + 5 * i, 5 + 2 * i, 90 + 15 * i, 0.6 - 0.12 * i)
        if i < 2:
            spark(c, 8, -4 + 6 * i, 4)
        frames.append(c.image())
    return frames


# ------------------------------------------------------------------ objects

def BARREL():
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    red = (196, 52, 40)
    c.sphere(-1, 1, 19, red, OUT, ow=1.5, rx=19.5, ry=24, spec=0.35, cylinder=True, ambient=0.45)
    band = (80, 84, 96)
    for yy in (13, -11):
        d = intersect(ellipse(X, Y, -1, 1, 19.5, 24), np.abs(Y - yy) - 2.2)
        c.shape(d, band, None, bevel=1.5, light=0.3)
    c.sphere(-1, 22, 14, (150, 40, 34), OUT, ow=1.0, rx=15, ry=3.2, spec=0.2)
    c.shape(polygon(X, Y, [(-1, 9), (8, 1), (-1, -7), (-10, 1)]), (250, 210, 40), OUT, bevel=1.5)
    c.shape(polygon(X, Y, [(-1, 6), (2, 0), (0, 0), (1, -4), (-4, 2), (-2, 2)]), (40, 30, 20), None, bevel=0.5)
    return [c.image()]


def BOX():
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    tex = 0.85 + 0.3 * paint.noise(64, 64, 7, cell=3, octaves=2)
    wood = (176, 120, 64)
    c.shape(box(X, Y, 1, 0.5, 19.5, 18, 2), wood, OUT, ow=1.5, bevel=3, texture=tex)
    inner = box(X, Y, 1, 0.5, 14.5, 13, 1)
    c.shape(inner, paint.scale(wood, 0.78), (90, 55, 25), ow=1.0, bevel=2, light=-0.4, texture=tex)
    for yy in (-6, 0, 6):
        c.line(-13, yy + 0.5, 15, yy + 0.5, 0.8, (110, 70, 35))
    c.shape(capsule(X, Y, -12, -11, 14, 12, 2.6), wood, OUT, ow=1.0, bevel=2, texture=tex)
    for x, y in ((-15, 15), (17, 15), (-15, -14), (17, -14)):
        c.fill(circle(X, Y, x, y, 1.5), (60, 60, 70))
    return [c.image()]


def spikes_up():
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    c.shape(box(X, Y, 0, -28, 30, 4, 1.5), DARK_METAL, OUT, bevel=2)
    for i in range(5):
        x = -22 + i * 11
        c.shape(polygon(X, Y, [(x - 5.5, -24), (x, 4 - (i % 2) * 3), (x + 5.5, -24)]),
                (190, 196, 210), OUT, bevel=3, light=0.7, shine=0.2)
    for i in range(5):
        x = -22 + i * 11
        c.glow(x, -20, 3, (200, 40, 40), 0.35)
    return c.image()


def SPIKES1():
    return [spikes_up()]


def SPIKES2():
    return [spikes_up().transpose(Image.ROTATE_270)]


def SPIKES3():
    return [spikes_up().transpose(Image.ROTATE_180)]


def SPIKES4():
    return [spikes_up().transpose(Image.ROTATE_90)]


def CHECKPOINT():
    frames = []
    for reached in (0, 1):
        c = Canvas(64, 64)
        X, Y = c.X, c.Y
        c.shape(box(X, Y, 0, -26, 11, 3.5, 1.5), DARK_METAL, OUT, bevel=2)
        c.shape(box(X, Y, -8, -1, 2.2, 24, 1), METAL, OUT, bevel=1.5)
        col = (60, 220, 90) if reached else (220, 60, 50)
        if reached:
            flag = polygon(X, Y, [(-6, 24), (12, 19), (-6, 12)])
        else:
            flag = polygon(X, Y, [(-6, -2), (8, -8), (-6, -14)])
        c.shape(flag, col, OUT, bevel=2)
        c.glow(-8, 25, 5 if reached else 3.5, col, 0.9 if reached else 0.5, additive=True)
        c.sphere(-8, 24, 3, paint.mix(col, (255, 255, 255), 0.4 if reached else 0.1), OUT, ow=0.8)
        frames.append(c.image())
    return frames


def REFILL():
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    c.shape(box(X, Y, 0, 0.5, 24, 12.5, 3), (80, 88, 104), OUT, ow=1.4, bevel=3)
    c.shape(box(X, Y, 0, 11, 24, 2.5, 1.5), (250, 200, 40), OUT, ow=0.8, bevel=1)
    for i in range(4):
        x = -15 + i * 10
        c.shape(box(X, Y, x, -1, 3.2, 7, 1.2), (60, 220, 250), OUT, ow=0.8, bevel=1.5, shine=0.2)
        c.glow(x, -1, 5, (60, 220, 250), 0.35, additive=True)
    bolt = polygon(X, Y, [(1, 24), (-5, 15), (0, 15), (-3, 8), (5, 17), (0, 17), (4, 24)])
    c.shape(bolt, (255, 235, 80), OUT, ow=0.8, bevel=1)
    return [c.image()]


def exit_door(glow):
    c = Canvas(64, 128)
    X, Y = c.X, c.Y
    c.shape(box(X, Y, -2, -1, 17, 63, 3), (90, 96, 110), OUT, ow=1.5, bevel=3)
    c.shape(box(X, Y, -2, -6, 12, 52, 2), (36, 42, 52), OUT, ow=1.0, bevel=2, light=-0.5)
    g = (60, 255, 120)
    a = 0.55 + 0.4 * glow
    c.glow(-2, -6, 14, g, a, rx=12, ry=50, additive=True)
    for k in range(3):
        y = -30 + k * 20 + glow * 6
        c.fill(polygon(X, Y, [(-8, y - 5), (3, y), (-8, y + 5)]), paint.mix(g, (255, 255, 255), 0.3 * glow))
    c.shape(box(X, Y, -2, 54, 13, 5, 2), (30, 110, 50), OUT, ow=0.8, bevel=1.5)
    c.text(-2, 54, "EXIT", 9, paint.mix(g, (255, 255, 255), 0.5 + 0.5 * glow))
    return c.image()


def RIGHTWIN():
    return [exit_door(0.0), exit_door(1.0)]


def exit_hatch(glow):
    c = Canvas(128, 64)
    X, Y = c.X, c.Y
    c.shape(box(X, Y, 0, 1, 63, 27, 4), (90, 96, 110), OUT, ow=1.5, bevel=3)
    c.shape(box(X, Y, 0, 1, 52, 18, 3), (36, 42, 52), OUT, ow=1.0, bevel=2, light=-0.5)
    g = (60, 255, 120)
    c.glow(0, 1, 40, g, 0.5 + 0.4 * glow, rx=50, ry=16, additive=True)
    for k in range(-2, 3):
        x = k * 18 + (glow - 0.5) * 6
        c.fill(polygon(X, Y, [(x - 5, -6), (x, 6), (x + 5, -6)]), paint.mix(g, (255, 255, 255), 0.3 * glow))
    c.text(0, -12, "EXIT", 10, paint.mix(g, (255, 255, 255), 0.5 + 0.5 * glow))
    for x in (-58, 58):
        for y in (-21, 23):
            c.fill(circle(X, Y, x, y, 1.6), (50, 52, 60))
    return c.image()


def TOPWIN():
    return [exit_hatch(0.0), exit_hatch(1.0)]


def trap(direction, muzzle):
    """A flare turret bolted to its cell, its barrel through the muzzle point."""
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    ang = {"right": 0, "up": 90, "left": 180, "down": 270}[direction]
    dx, dy = round(math.cos(math.radians(ang))), round(math.sin(math.radians(ang)))
    mx, my = muzzle
    # base plate on the side opposite the barrel
    bx, by = -dx * 22, -dy * 22
    c.shape(box(X, Y, bx, by, 6 if dx else 24, 24 if dx else 6, 2), DARK_METAL, OUT, bevel=2)
    # barrel from the dome to just past the muzzle
    start = (mx - dx * 26, my - dy * 26)
    c.shape(capsule(X, Y, start[0], start[1], mx + dx * 3, my + dy * 3, 4.5), (110, 114, 128), OUT, bevel=2)
    c.shape(box(X, Y, mx + dx * 3, my + dy * 3, 3 if dx else 6, 6 if dx else 3, 1), (60, 62, 72), OUT, bevel=1)
    c.sphere(-dx * 6, -dy * 6, 14, (200, 80, 40), OUT, spec=0.5)
    c.glow(-dx * 6 + dx * 5, -dy * 6 + dy * 5, 4, (255, 220, 80), 0.9, additive=True)
    c.fill(circle(X, Y, -dx * 6 + dx * 5, -dy * 6 + dy * 5, 2), (255, 240, 150))
    for k in (-1, 1):
        c.fill(circle(X, Y, bx + (0 if dx else k * 16), by + (k * 16 if dx else 0), 1.6), (40, 40, 48))
    return c.image()


def TRAP0():
    return [trap("right", (20, 4))]


def trap1():
    return [trap("up", (0, 23))]


def trap2():
    return [trap("left", (-20, 15))]


def Animation5():
    return [trap("down", (0, -20))]


GLASS = (150, 210, 240)


def window_frame(c):
    X, Y = c.X, c.Y
    c.shape(box(X, Y, -1.5, 30, 9.5, 2, 1), (110, 116, 130), OUT, ow=0.8, bevel=1)
    c.shape(box(X, Y, -1.5, -30, 9.5, 2, 1), (110, 116, 130), OUT, ow=0.8, bevel=1)


def WINDOW():
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    pane = box(X, Y, -1.5, 0, 9.5, 31, 1)
    c.over(GLASS, np.clip(0.5 - pane, 0, 1) * 0.55)
    c.over((235, 250, 255), np.clip(0.5 - intersect(pane, np.abs((X + Y * 0.5) - 2) - 2), 0, 1) * 0.8)
    c.over((235, 250, 255), np.clip(0.5 - intersect(pane, np.abs((X + Y * 0.5) + 10) - 1), 0, 1) * 0.6)
    c.shape(box(X, Y, -11, 0, 1.2, 31.5, 0.5), (120, 126, 140), None, bevel=1)
    c.shape(box(X, Y, 8, 0, 1.2, 31.5, 0.5), (120, 126, 140), None, bevel=1)
    c.shape(box(X, Y, -1, 0, 3, 31.5, 0.5), (200, 230, 245), None, bevel=1, light=0.6)
    window_frame(c)
    return [c.image()]


def WINDOWSHATTER():
    frames = []
    rs = np.random.RandomState(52)
    # Shards: thin triangles cut from the pane, each with its own fall.
    shards = []
    for i in range(14):
        y0 = 28 - i * 4.2
        x0 = -10 + rs.rand() * 16
        shards.append(dict(x=x0, y=y0, vx=(rs.rand() - 0.5) * 10, rot=(rs.rand() - 0.5) * 2,
                           s=3 + rs.rand() * 3, seed=i))
    for f in range(6):
        c = Canvas(64, 64)
        X, Y = c.X, c.Y
        if f == 0:
            pane = box(X, Y, -1.5, 0, 9.5, 31, 1)
            c.over(GLASS, np.clip(0.5 - pane, 0, 1) * 0.55)
            for k in range(6):
                a = k * 1.05 + 0.3
                c.line(-1, 4, -1 + math.cos(a) * 14, 4 + math.sin(a) * 24, 1.0, (240, 250, 255))
        else:
            t = f / 5.0
            for sh in shards:
                if (sh["seed"] + f) % 7 == 0 and f >= 4:
                    continue
                x = sh["x"] + sh["vx"] * t * 1.6
                y = sh["y"] - 70 * t * t - 6 * t
                y = max(y, -28 + (sh["seed"] % 4))
                a = sh["rot"] * f
                s = sh["s"]
                pts = [(x + s * math.cos(a), y + s * math.sin(a)),
                       (x + s * math.cos(a + 2.3), y + s * math.sin(a + 2.3)),
                       (x + s * 0.6 * math.cos(a + 4.0), y + s * 0.6 * math.sin(a + 4.0))]
                alpha = 1.0 - 0.12 * f
                c.over(GLASS, np.clip(0.5 - polygon(X, Y, pts), 0, 1) * 0.8 * alpha)
                c.over((240, 250, 255), np.clip(1.0 - np.abs(polygon(X, Y, pts)), 0, 1) * 0.6 * alpha)
        window_frame(c)
        frames.append(c.image())
    return frames


# ------------------------------------------------------------------ pick-ups

def Animation0():
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    c.sphere(0, 0, 19, (60, 200, 110), OUT, ow=1.4, rx=19, ry=11, spec=0.8, cylinder=True)
    for x in (-14, 14):
        c.shape(box(X, Y, x, 0, 3, 11, 1.5), (110, 116, 130), OUT, ow=1.0, bevel=1.5)
    c.shape(box(X, Y, 0, 0, 2, 7, 0.5), (255, 255, 255), None, bevel=1)
    c.shape(box(X, Y, 0, 0, 7, 2, 0.5), (255, 255, 255), None, bevel=1)
    c.glow(0, 0, 18, (80, 255, 140), 0.3, additive=True)
    return [c.image()]


def LIVES():
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    heart = union(circle(X, Y, -7, 2, 8), circle(X, Y, 6, 2, 8),
                  polygon(X, Y, [(-14.6, -0.5), (-0.5, -14), (13.6, -0.5), (0, 4)]))
    c.shape(heart, (230, 40, 70), OUT, ow=1.4, bevel=4, light=0.8, shine=0.3)
    c.fill(ellipse(X, Y, -7, 5, 3, 2), (255, 190, 200))
    c.text(0, -1, "+1", 9, (255, 255, 255))
    return [c.image()]


def FLAMER():
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    c.sphere(-8, 2, 8, (230, 150, 30), OUT, ow=1.2, rx=8, ry=9, spec=0.6, cylinder=True)
    c.shape(box(X, Y, 6, 4, 10, 5, 2), (200, 70, 40), OUT, bevel=2)
    c.shape(box(X, Y, 17, 4, 2.5, 3.5, 1), (60, 62, 72), OUT, bevel=1)
    c.shape(box(X, Y, 2, -5, 3, 5, 1), (60, 62, 72), OUT, bevel=1)
    flame(c, 20, 4, 0, 9, 6, seed=7, strength=0.9)
    return [c.image()]


def AGENTSPAWN():
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    c.glow(0, 0, 16, (80, 200, 255), 0.5, additive=True)
    c.ring(0, -1, 8, 2.2, (90, 210, 255))
    c.shape(polygon(X, Y, [(-5, -4), (0, 6), (5, -4), (0, -1)]), (230, 245, 255), OUT, ow=0.8, bevel=1.5)
    return [c.image()]


# ------------------------------------------------------------------ shots and effects

def Blast():
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    c.over((60, 200, 255), np.clip(0.5 - capsule(X, Y, -14, 0, 16, 0, 3.5), 0, 1) * np.clip((X + 16) / 32, 0, 1) * 0.8)
    c.glow(16, 0, 11, (60, 200, 255), 0.8, additive=True)
    c.fill(circle(X, Y, 16, 0, 6), (140, 235, 255))
    c.fill(circle(X, Y, 16.5, 0.5, 3.5), (245, 255, 255))
    return [c.image()]


def FLAME():
    c = Canvas(128, 16)
    X, Y = c.X, c.Y
    n = paint.noise(128, 16, 71, cell=5, octaves=2)
    t = np.clip((X + 62) / 124, 0, 1)
    half = 3 + 4.5 * np.sin(np.clip(t, 0, 1) * math.pi * 0.9) * (0.75 + 0.5 * n)
    d = np.abs(Y - 0.5) - half
    d = np.maximum(d, np.abs(X) - 62)
    cov = np.clip(0.5 - d, 0, 1) * np.clip(1.4 - t * 1.0, 0, 1)
    heat = np.clip(1 - t * 1.1 + (n - 0.5) * 0.4, 0, 1)
    col = np.stack([np.ones_like(heat), 0.3 + 0.65 * heat, 0.08 + 0.7 * heat ** 3], axis=2)
    c.over(col, cov)
    c.glow(-40, 0, 20, (255, 240, 180), 0.5, ry=4, additive=True)
    return [c.image()]


def PROJECTILE():
    c = Canvas(32, 16)
    X, Y = c.X, c.Y
    c.over((255, 80, 30), np.clip(0.5 - capsule(X, Y, -12, 0.5, 6, 0.5, 3), 0, 1) * np.clip((X + 14) / 20, 0, 1))
    c.glow(6, 0.5, 7, (255, 90, 40), 0.8, additive=True)
    c.fill(ellipse(X, Y, 6, 0.5, 5, 4), (255, 150, 60))
    c.fill(ellipse(X, Y, 7, 1, 2.5, 2), (255, 240, 200))
    return [c.image()]


def EXPLOSION():
    frames = []
    for f in range(2):
        c = Canvas(64, 64)
        rs = np.random.RandomState(67 + f)
        r0 = 16 if f == 0 else 24
        if f == 1:
            for k in range(7):
                a = k / 7 * 2 * math.pi + rs.rand()
                smoke(c, math.cos(a) * 14, math.sin(a) * 14 + 3, 9 + rs.rand() * 4, 70, 0.7)
        for k in range(9):
            a = k / 9 * 2 * math.pi + rs.rand() * 0.5
            rr = r0 * (0.4 + 0.4 * rs.rand())
            col = (255, 120 + int(rs.rand() * 80), 30) if f == 0 else (230, 90, 30)
            c.fill(circle(c.X, c.Y, math.cos(a) * rr, math.sin(a) * rr, r0 * 0.45), col)
        c.glow(0, 0, r0 * 1.4, (255, 200, 80), 0.9 if f == 0 else 0.5, additive=True)
        c.fill(circle(c.X, c.Y, 0, 0, r0 * (0.5 if f == 0 else 0.3)), (255, 245, 200) if f == 0 else (255, 180, 80))
        for k in range(6 if f == 0 else 3):
            a = rs.rand() * 2 * math.pi
            spark(c, math.cos(a) * r0 * 1.3, math.sin(a) * r0 * 1.3, 3)
        frames.append(c.image())
    return frames


# ------------------------------------------------------------------ tiles

def bricks(base, seed, mortar=(40, 36, 44)):
    c = Canvas(64, 64, fill=mortar)
    X, Y = c.X, c.Y
    tex = 0.8 + 0.4 * paint.noise(64, 64, seed, cell=4, octaves=3)
    rs = np.random.RandomState(seed)
    for row in range(4):
        y = 24 - row * 16
        off = 0 if row % 2 == 0 else 16
        for k in range(-1, 3):
            x = -32 + off + k * 32 + 16
            shade = 0.88 + rs.rand() * 0.24
            # bricks cross the tile edges so neighbours continue the pattern
            for wrap in (0, 64, -64):
                if -48 <= x + wrap <= 48:
                    c.shape(box(X, Y, x + wrap, y, 15, 7, 1.5), paint.scale(base, shade), None,
                            bevel=2.5, light=0.5, texture=tex)
    return c


def WALL0():
    c = bricks((150, 104, 82), 69)
    X, Y = c.X, c.Y
    # A worn lighter cap marks the standing surface.
    c.shape(box(X, Y, 0, 29, 32, 3, 0), (190, 170, 140), None, bevel=2, light=0.4)
    return [c.image()]


def BACKGROUND():
    return [bricks((120, 112, 130), 28).image()]


def WALL():
    c = Canvas(64, 64, fill=(96, 102, 116))
    X, Y = c.X, c.Y
    tex = 0.88 + 0.24 * paint.noise(64, 64, 35, cell=6)
    c.shape(box(X, Y, 0, 0, 31, 31, 3), (112, 118, 134), (50, 54, 64), ow=1.0, bevel=4, texture=tex)
    c.shape(box(X, Y, 0, 0, 20, 20, 2), (100, 106, 120), (60, 64, 74), ow=1.0, bevel=3, light=-0.5, texture=tex)
    for x in (-26, 26):
        for y in (-26, 26):
            c.sphere(x, y, 2.2, (150, 156, 170), (40, 40, 48), ow=0.6)
    return [c.image()]


def SKYBG():
    c = Canvas(64, 64)
    c.gradient_v((100, 160, 236), (146, 200, 246))
    return [c.image()]


def Animation3():
    frames = []
    for f, col in enumerate(((255, 255, 255), (255, 210, 60))):
        c = Canvas(16, 16)
        c.ring(0, 0, 5, 1.6, (0, 0, 0))
        c.ring(0, 0, 5, 1.0, col)
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            c.line(dx * 3, dy * 3, dx * 7.5, dy * 7.5, 1.3, col)
        c.fill(circle(c.X, c.Y, 0, 0, 1.0), (255, 60, 60) if f == 0 else col)
        frames.append(c.image())
    return frames


# ------------------------------------------------------------------ heads-up display

def energyBar():
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    outer = box(X, Y, 0, 0, 31, 9, 3)
    c.shape(subtract(outer, box(X, Y, 0, 0, 28, 6, 2)), (200, 206, 220), OUT, ow=1.0, bevel=2)
    c.over((20, 24, 34), np.clip(0.5 - box(X, Y, 0, 0, 28, 6, 2), 0, 1) * 0.55)
    return [c.image()]


def energy():
    c = Canvas(64, 64)
    X, Y = c.X, c.Y
    d = box(X, Y, 0, 0, 28, 6, 2)
    c.gradient_v((120, 255, 200), (20, 150, 120), d)
    c.over((230, 255, 250), np.clip(0.5 - box(X, Y, 0, 3, 26, 1.2, 1), 0, 1) * 0.6)
    return [c.image()]
