"""GUI skins and their nine-slice descriptions, the cursor, the particle
textures and the window icon."""
import struct

import numpy as np
from PIL import Image

import paint
import sprites
from paint import Canvas, box, circle, polygon

OUT = (20, 22, 30)


def gui_file(records):
    """.gui: uint32 count, then eight float32 per record (v counted upward)."""
    data = struct.pack("<I", len(records))
    for r in records:
        assert len(r) == 8
        data += struct.pack("<8f", *r)
    return data


def place(sheet, img, x, y_bottom, h):
    """Paste a piece whose area starts y_bottom pixels above the sheet's bottom."""
    sheet.alpha_composite(img, (x, sheet.height - y_bottom - h))


# ------------------------------------------------------------------ skins

FORM_RECORDS = [
    (0, 224, 256, 32, 8, 248, 4, 28),   # caption
    (0, 0, 8, 216, 2, 6, 8, 208),       # left border
    (8, 0, 8, 216, 2, 6, 8, 208),       # right border
    (0, 216, 256, 8, 8, 248, 2, 6),     # bottom border
    (16, 0, 20, 20, 4, 16, 4, 16),      # close button: normal, disabled, focused
    (36, 0, 20, 20, 4, 16, 4, 16),      # pressed
    (56, 0, 20, 20, 4, 16, 4, 16),      # hovered
]


def form_skin():
    sheet = Image.new("RGBA", (256, 256), (0, 0, 0, 0))
    cap = Canvas(256, 32)
    cap.gradient_v((70, 120, 200), (30, 60, 130), box(cap.X, cap.Y, 0, -4, 128, 20, 6))
    cap.over((255, 255, 255), np.clip(0.5 - box(cap.X, cap.Y, 0, 10, 124, 3, 2), 0, 1) * 0.2)
    place(sheet, cap.image(), 0, 224, 32)
    frame = (40, 64, 120)
    for x in (0, 8):
        side = Canvas(8, 216, fill=frame)
        side.multiply(1.15 if x == 0 else 0.85)
        place(sheet, side.image(), x, 0, 216)
    bottom = Canvas(256, 8, fill=frame)
    bottom.multiply(0.8)
    place(sheet, bottom.image(), 0, 216, 8)
    for k, col in enumerate(((200, 60, 50), (140, 30, 25), (240, 100, 80))):
        b = Canvas(20, 20)
        b.shape(box(b.X, b.Y, 0, 0, 9.5, 9.5, 3), col, OUT, ow=1.0, bevel=3, light=-0.5 if k == 1 else 0.5)
        b.line(-4, -4, 4, 4, 2.2, (255, 255, 255))
        b.line(-4, 4, 4, -4, 2.2, (255, 255, 255))
        place(sheet, b.image(), 16 + 20 * k, 0, 20)
    return sheet, gui_file(FORM_RECORDS)


BUTTON_RECORDS = [(0, 32 * k, 64, 32, 4, 60, 4, 28) for k in range(5)]


def button_skin():
    sheet = Image.new("RGBA", (64, 160), (0, 0, 0, 0))
    looks = [  # normal, pressed, hovered, focused, disabled
        ((200, 204, 214), 0.5, None),
        ((160, 166, 180), -0.5, None),
        ((226, 232, 244), 0.5, None),
        ((200, 204, 214), 0.5, (60, 120, 220)),
        ((150, 150, 154), 0.2, None),
    ]
    for k, (col, light, ring) in enumerate(looks):
        c = Canvas(64, 32)
        c.shape(box(c.X, c.Y, 0, 0, 31.5, 15.5, 4), col, ring or (70, 74, 86), ow=1.5 if ring else 1.0,
                bevel=3, light=light, grad=0.3)
        place(sheet, c.image(), 0, 32 * k, 32)
    return sheet, gui_file(BUTTON_RECORDS)


RADIO_RECORDS = [(13 * k, 0, 13, 13, 3, 10, 3, 10) for k in range(10)]


def radio_skin():
    sheet = Image.new("RGBA", (130, 13), (0, 0, 0, 0))
    # per state: face colour, rim colour
    states = [((250, 250, 252), (60, 120, 220)), ((250, 250, 252), (70, 74, 86)),
              ((200, 200, 204), (140, 140, 146)), ((255, 255, 255), (90, 150, 240)),
              ((210, 214, 224), (50, 54, 66))]
    for checked in (0, 1):
        for s, (face, rim) in enumerate(states):
            c = Canvas(13, 13)
            c.fill(circle(c.X, c.Y, 0, 0, 6.2), rim)
            c.fill(circle(c.X, c.Y, 0, 0, 5.0), face)
            if checked:
                c.fill(circle(c.X, c.Y, 0, 0, 2.6), (40, 44, 60) if s != 2 else (130, 130, 136))
            sheet.alpha_composite(c.image(), (13 * (checked * 5 + s), 0))
    return sheet, gui_file(RADIO_RECORDS)


def combo_down(disabled):
    c = Canvas(16, 16)
    col = (200, 200, 206) if disabled else (40, 44, 60)
    c.fill(polygon(c.X, c.Y, [(-5.5, 3), (5.5, 3), (0, -3.5)]), col)
    return c.image()


def arrow_cursor():
    # Tip on the top-left pixel: the hot spot is the picture's top-left corner.
    c = Canvas(32, 32)
    pts = [(-16, 16), (-16, -6), (-11, -1.5), (-7, -10), (-3.5, -8.5), (-7.5, 0), (-0.5, 0)]
    d = polygon(c.X, c.Y, pts)
    c.fill(d - 1.2, (0, 0, 0))
    c.shape(d, (255, 255, 255), (0, 0, 0), ow=1.0, bevel=2, light=0.2)
    img = c.image()
    img.putpixel((0, 0), (255, 255, 255, 255))
    return img


def flat(w, h, colour):
    return Image.new("RGBA", (w, h), tuple(colour) + (255,))


# ------------------------------------------------------------------ particles

def soft_dot(size, power=2.0, core=0.0):
    c = Canvas(size, size)
    r = np.hypot(c.X, c.Y) / (size / 2)
    a = np.clip(1 - r, 0, 1) ** power
    if core:
        a = np.maximum(a, core * np.clip(1 - r * 3, 0, 1))
    c.over((255, 255, 255), a)
    return c.image()


def cloud(seed):
    c = Canvas(128, 64)
    rs = np.random.RandomState(seed)
    a = np.zeros((64, 128), np.float32)
    for k in range(9):
        x, y = (rs.rand() - 0.5) * 70, (rs.rand() - 0.5) * 14 - 2
        r = 14 + rs.rand() * 10
        a = np.maximum(a, np.clip(1 - np.hypot(c.X - x, c.Y - y) / r, 0, 1) ** 0.8)
    n = paint.noise(128, 64, seed + 1, cell=10, octaves=3)
    a = np.clip(a * (0.75 + 0.5 * n), 0, 1)
    shade = 0.82 + 0.18 * np.clip(c.Y / 32 + 0.5, 0, 1)
    col = np.stack([shade, shade, np.minimum(shade * 1.02, 1)], axis=2)
    c.over(col, a * 0.95)
    return c.image()


def spark_tex(size, rays):
    c = Canvas(size, size)
    ang = np.arctan2(c.Y, c.X)
    r = np.hypot(c.X, c.Y) / (size / 2)
    star = np.clip(1 - r, 0, 1) * (0.35 + 0.65 * np.abs(np.cos(ang * rays / 2)) ** 6)
    a = np.maximum(star, np.clip(1 - r * 2.2, 0, 1))
    c.over((255, 255, 255), np.clip(a * 1.3, 0, 1))
    return c.image()


def glow_ring(size):
    c = Canvas(size, size)
    r = np.hypot(c.X, c.Y) / (size / 2)
    a = 0.55 * np.exp(-((r - 0.62) / 0.2) ** 2) + 0.45 * np.clip(1 - r, 0, 1) ** 2
    c.over((255, 255, 255), np.clip(a, 0, 1))
    return c.image()


PARTICLES = {
    "Particle_Texture.png": lambda: soft_dot(32, 1.6),
    "cloud0.png": lambda: cloud(300),
    "cloud00.png": lambda: cloud(800),
    "cloud.png": lambda: cloud(401),
    "ba.png": lambda: soft_dot(16, 1.2, core=1.0),
    "ba1.png": lambda: soft_dot(16, 1.4, core=0.8),
    "a.png": lambda: spark_tex(16, 4),
    "a1.png": lambda: spark_tex(16, 6),
    "Custom_Texture.png": lambda: glow_ring(32),
}


# ------------------------------------------------------------------ icon

def icon_image(size):
    img = sprites.agent("fly", 3)
    c = Canvas(64, 64)
    c.shape(box(c.X, c.Y, 0, 0, 31, 31, 12), (236, 140, 32), (60, 30, 10), ow=2, bevel=6)
    c.paste_image(img)
    return c.image().resize((size, size), Image.LANCZOS)


def ico(sizes=(32, 16)):
    """An ICO whose entries are 32-bit DIBs with an AND mask."""
    entries, blobs = [], []
    offset = 6 + 16 * len(sizes)
    for s in sizes:
        img = icon_image(s)
        px = np.asarray(img, np.uint8)
        bgra = px[::-1, :, [2, 1, 0, 3]].tobytes()  # bottom-up rows
        mask_row = ((s + 31) // 32) * 4
        mask = bytearray()
        for row in px[::-1]:
            bits = bytearray(mask_row)
            for x in range(s):
                if row[x, 3] == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        header = struct.pack("<IiiHHIIiiII", 40, s, 2 * s, 1, 32, 0, len(bgra) + len(mask), 0, 0, 0, 0)
        blob = header + bgra + bytes(mask)
        entries.append(struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(sizes)) + b"".join(entries) + b"".join(blobs)
