#!/usr/bin/env python3
"""Writes the game's Resources tree (everything but the sounds) and a contact
sheet of every picture.

    generate.py --out <folder beside the executable> [--sheet <png>]

Deterministic: fixed seeds, and PNGs without time stamps or other metadata.
"""
import argparse
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image, ImageDraw  # noqa: E402

import fonts  # noqa: E402
import gui  # noqa: E402
import levels  # noqa: E402
import paint  # noqa: E402
import screens  # noqa: E402
import sprites  # noqa: E402
from inventory import ANIMATIONS  # noqa: E402


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def save_png(path, img):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    img.save(tmp, format="PNG", optimize=False, compress_level=6)
    os.replace(tmp, path)


def animation(name):
    stem = name.strip()
    make = getattr(sprites, stem, None) or getattr(screens, stem, None)
    if make is None:
        raise SystemExit("no picture for animation %r" % name)
    cols, rows, used, fw, fh = ANIMATIONS[name]
    frames = make()
    blank = Image.new("RGBA", (fw, fh), (0, 0, 0, 0))
    frames = list(frames) + [blank] * (cols * rows - len(frames))
    if len(frames) != cols * rows or any(f.size != (fw, fh) for f in frames):
        raise SystemExit("animation %r: frames do not match its %dx%d grid of %dx%d" % (name, cols, rows, fw, fh))
    return paint.sheet(frames, cols, rows)


def level_map(grid, thumbs, cell=16):
    img = Image.new("RGBA", (grid.cols * cell, grid.rows * cell), (120, 180, 240, 255))
    for r in range(grid.rows):
        for c in range(grid.cols):
            code = grid.get(c, r)
            if code in thumbs:
                img.alpha_composite(thumbs[code], (c * cell, (grid.rows - 1 - r) * cell))
    return img


def contact_sheet(pictures, extra, path):
    """Every picture (full-screen ones at a quarter) with its name, on one page."""
    label = paint.font(11, paint.FONT_REGULAR)
    items = []
    for name, img in pictures:
        if img.width > 520 or img.height > 520:
            k = 4 if max(img.size) <= 1440 else 6
            img = img.resize((max(1, img.width // k), max(1, img.height // k)), Image.LANCZOS)
        items.append((name, img))
    items += extra
    width, x, y, rowh, pos = 1600, 8, 8, 0, []
    for name, img in items:
        w = max(img.width, int(label.getlength(name)) + 4)
        if x + w > width - 8:
            x, y, rowh = 8, y + rowh + 22, 0
        pos.append((name, img, x, y))
        x += w + 12
        rowh = max(rowh, img.height)
    sheet = Image.new("RGBA", (width, y + rowh + 30), (72, 84, 104, 255))
    draw = ImageDraw.Draw(sheet)
    for name, img, x, y in pos:
        # a checkerboard behind each picture shows its transparency
        tile = Image.new("RGBA", img.size, (96, 108, 128, 255))
        td = ImageDraw.Draw(tile)
        for ty in range(0, img.height, 8):
            for tx in range((ty // 8) % 2 * 8, img.width, 16):
                td.rectangle((tx, ty, tx + 7, ty + 7), fill=(110, 122, 142, 255))
        sheet.alpha_composite(tile, (x, y))
        sheet.alpha_composite(img, (x, y))
        draw.text((x, y + img.height + 3), name, font=label, fill=(235, 240, 250, 255))
    save_png(path, sheet.convert("RGB"))


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--out", required=True, help="folder that receives Resources/")
    ap.add_argument("--sheet", help="contact sheet to write")
    args = ap.parse_args()
    res = os.path.join(args.out, "Resources")

    pictures = []
    for name in ANIMATIONS:
        img = animation(name)
        save_png(os.path.join(res, "Animations", name + ".png"), img)
        pictures.append((name, img))

    for name, make in gui.PARTICLES.items():
        img = make()
        save_png(os.path.join(res, "ParticleSystems", name), img)
        pictures.append((name, img))

    for name, (font_path, cell, size) in fonts.FONTS.items():
        page, fbf = fonts.make_font(name, font_path, cell, size)
        save_png(os.path.join(res, "Fonts", name, name + ".png"), page)
        write(os.path.join(res, "Fonts", name, name + ".fbf"), fbf)
        pictures.append((name + ".png", page))

    skins = os.path.join(res, "Skins")
    for skin, make in (("DefaultFormSkin", gui.form_skin), ("DefaultButtonSkin", gui.button_skin),
                       ("DefaultRadioButtonSkin", gui.radio_skin)):
        img, desc = make()
        save_png(os.path.join(skins, skin, skin + ".png"), img)
        write(os.path.join(skins, skin, skin + ".gui"), desc)
        pictures.append((skin, img))
    save_png(os.path.join(skins, "White.png"), gui.flat(8, 8, (255, 255, 255)))
    save_png(os.path.join(skins, "Gray.png"), gui.flat(64, 64, (128, 128, 128)))
    for name, disabled in (("ComboDown.png", False), ("ComboDownDisabled.png", True)):
        img = gui.combo_down(disabled)
        save_png(os.path.join(skins, "Overlays", name), img)
        pictures.append((name, img))
    arrow = gui.arrow_cursor()
    save_png(os.path.join(res, "Cursors", "Arrow.png"), arrow)
    pictures.append(("Arrow.png", arrow))

    write(os.path.join(res, "GameIcon", "GameIcon.ico"), gui.ico())
    pictures.append(("GameIcon", gui.icon_image(32)))

    for name, data in levels.collision_files().items():
        write(os.path.join(res, "Layers Collisions", name), data)

    grids = {}
    for name, make in levels.LEVELS.items():
        grid = make()
        grids[name] = grid
        write(os.path.join(res, "levelfiles", name), grid.encode())

    if args.sheet:
        thumbs = {}
        by_code = {1: "AGENTSPAWN", 2: "RUN", 3: "BIRD", 4: "BARREL", 5: "Animation0", 6: "LIVES", 7: "FLAMER",
                   8: "TRAP0", 9: "WALL0", 11: "WINDOW", 12: "SPIKES1", 13: "SPIKES2", 14: "SPIKES3",
                   15: "SPIKES4", 16: "CHECKPOINT", 17: "REFILL", 18: "RIGHTWIN", 19: "TOPWIN", 20: "trap1",
                   21: "trap2", 22: "Animation5"}
        pics = dict(pictures)
        for code, name in by_code.items():
            cols, rows, _, fw, fh = ANIMATIONS[name]
            frame = pics[name].crop((0, 0, fw, fh))
            thumbs[code] = frame.resize((16 * fw // max(fw, fh), 16 * fh // max(fw, fh)), Image.LANCZOS)
        maps = [(name, level_map(g, thumbs)) for name, g in grids.items()]
        contact_sheet(pictures, maps, args.sheet)


if __name__ == "__main__":
    main()
