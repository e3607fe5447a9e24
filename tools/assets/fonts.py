"""Bitmap fonts: a square page of 10 x 10 cells holding characters 32..127 and
the .fbf glyph table the engine reads beside it."""
import struct

from PIL import Image, ImageDraw

import paint

FIRST, COUNT, PER_ROW = 32, 96, 10
RECORD = struct.Struct("<Hiiiiifii")  # code, width, advance, height, reserved A, B, offset, spacing, top
SPACING = 1


def _fit(path, cell):
    """Largest size whose line and every advance fit in a cell."""
    size = cell
    while size > 4:
        f = paint.font(size, path)
        ascent, descent = f.getmetrics()
        widest = max(f.getbbox(chr(ch), anchor="ls")[2] for ch in range(33, 127))
        lowest = max(f.getbbox(chr(ch), anchor="ls")[3] for ch in range(33, 127))
        if ascent + max(descent, lowest) <= cell and widest + SPACING + 1 <= cell:
            return f, size
        size -= 1
    raise RuntimeError("no size fits a %d-pixel cell" % cell)


def make_font(name, path, cell, page):
    """Returns (page picture, .fbf bytes)."""
    assert page >= PER_ROW * cell
    f, size = _fit(path, cell)
    ascent, descent = f.getmetrics()
    img = Image.new("RGBA", (page, page), (255, 255, 255, 0))
    alpha = Image.new("L", (page, page), 0)
    draw = ImageDraw.Draw(alpha)
    records = []
    space_adv = int(round(f.getlength(" ")))
    for i in range(COUNT):
        ch = FIRST + i
        x0, y0 = (i % PER_ROW) * cell, (i // PER_ROW) * cell
        if ch == 32 or ch == 127:
            records.append((ch, space_adv, space_adv, 0, 0, 0, 0.0, SPACING, 0))
            continue
        s = chr(ch)
        l, t, r, b = f.getbbox(s, anchor="ls")
        shift = max(0, -l)  # keep ink that hangs left of the pen inside the cell
        draw.text((x0 + shift, y0 + ascent), s, font=f, fill=255, anchor="ls")
        advance = int(round(f.getlength(s)))
        top = ascent + t
        records.append((ch, advance, advance, b - t, 0, 0, 0.0, SPACING, top))
    img.putalpha(alpha)
    header = "Pyrdon bitmap font %s: %s %dpx in %d-pixel cells" % (name, path.rsplit("/", 1)[-1], size, cell)
    units = header.encode("utf-16-le")
    data = bytearray(struct.pack("<I", len(units) // 2))
    data += units
    # metrics: 2 baseline, 4 cell size, 6 glyph top, 7 line height; 1, 3, 5, 8 unused
    data += struct.pack("<8i", 0, ascent, 0, cell, 0, cell - ascent, cell, 0)
    for rec in records:
        data += RECORD.pack(*rec)
    assert len(data) == 3300 + len(units)
    return img, bytes(data)


FONTS = {
    # name: (font file, cell size, page size)
    "Font0": (paint.FONT_BOLD, 32, 512),
    "DefaultFont": (paint.FONT_REGULAR, 16, 256),
}
