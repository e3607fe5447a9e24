#!/usr/bin/env python3
"""Checks the generated Resources tree against the game's inventory and file
formats, independently of the generator's own tables.

    check_assets.py <folder holding Resources/> [--generator generate.py --oggsynth <exe>]

With the generator options it also regenerates everything into a scratch
folder and requires byte-identical files (the build must be deterministic).
"""
import ctypes
import math
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

failures = []


def check(cond, msg):
    if not cond:
        failures.append(msg)
    return cond


# ------------------------------------------------------------------ inventory
# Animation name: (columns, rows, frames used, collision rectangle top, left, right, bottom).
# The frame size is the rectangle's width by height unless FRAME_OVERRIDE says otherwise.
ANIMS = {
    "Animation9": (1, 1, 1, 360, -207, 208, -360), "textbox": (1, 1, 1, 16, -64, 64, -16),
    "setsize": (2, 1, 2, 32, -32, 32, -32), "Animation11": (1, 1, 1, 9, -19, 20, -10),
    "Animation10": (1, 1, 1, 9, -19, 19, -9), "Animation8": (1, 1, 1, 35, -35, 35, -35),
    "Animation12": (2, 1, 2, 360, -14, 14, -360), "Animation2": (1, 1, 1, 360, -640, 640, -360),
    "SPIKES4": (1, 1, 1, 32, -32, 32, -32), "SPIKES1": (1, 1, 1, 32, -32, 32, -32),
    "CHECKPOINT": (2, 1, 2, 32, -32, 32, -32), "REFILL": (1, 1, 1, 32, -32, 32, -32),
    "RIGHTWIN": (2, 1, 2, 64, -32, 32, -64), "TOPWIN": (2, 1, 2, 32, -64, 64, -32),
    "trap2": (1, 1, 1, 32, -32, 32, -32), "trap1": (1, 1, 1, 32, -32, 32, -32),
    "Animation5": (1, 1, 1, 32, -32, 32, -32), "WINDOW": (1, 1, 1, 32, -32, 32, -32),
    "WINDOWSHATTER": (3, 2, 6, 32, -32, 32, -32), "BARREL": (1, 1, 1, 32, -32, 32, -32),
    "RUN": (2, 2, 4, 32, -32, 32, -32), "DIE": (3, 2, 5, 32, -32, 32, -32),
    "CREATEBTN": (2, 1, 2, 32, -64, 64, -32), "BACK": (2, 1, 2, 32, -64, 64, -32),
    "BIRD": (1, 1, 1, 32, -32, 32, -32), "Animation0": (1, 1, 1, 32, -32, 32, -32),
    "LIVES": (1, 1, 1, 32, -32, 32, -32), "TRAP0": (1, 1, 1, 32, -32, 32, -32),
    "FLAMER": (1, 1, 1, 32, -32, 32, -32), "BACKGROUND": (1, 1, 1, 32, -32, 32, -32),
    "SPIKES2": (1, 1, 1, 32, -32, 32, -32), "SPIKES3": (1, 1, 1, 32, -32, 32, -32),
    "Animation4": (2, 1, 2, 32, -32, 32, -32), "AGENTSPAWN": (1, 1, 1, 32, -32, 32, -32),
    "Animation3": (2, 1, 2, 8, -8, 8, -8), "SKYBG": (1, 1, 1, 32, -32, 32, -32),
    "WALL": (1, 1, 1, 32, -32, 32, -32), "logo": (1, 2, 2, 360, -640, 640, -360),
    "MBACKGROUND": (1, 1, 1, 360, -640, 640, -360), "FULLSCREEN": (2, 1, 2, 16, -64, 64, -16),
    "START": (2, 1, 2, 32, -64, 64, -32), "EDIT_LEVEL": (2, 1, 2, 32, -64, 64, -32),
    "EXIT": (2, 1, 2, 32, -64, 64, -32), "OPTION": (2, 1, 2, 32, -64, 64, -32),
    "Choose": (1, 1, 1, 32, -32, 32, -32), "MUTE": (2, 1, 2, 16, -64, 64, -16),
    "CREDITS": (2, 1, 2, 32, -64, 64, -32), "DropDown": (1, 1, 1, 200, -400, 400, -200),
    "LEVELSEVEN ": (2, 1, 2, 32, -32, 32, -32), "CUSTOM2": (2, 1, 2, 32, -32, 32, -32),
    "CUSTOM3": (2, 1, 2, 32, -32, 32, -32), "CUSTOM4": (2, 1, 2, 32, -32, 32, -32),
    "CUSTOM5": (2, 1, 2, 32, -32, 32, -32), "CUSTOM6": (2, 1, 2, 32, -32, 32, -32),
    "CUSTOM7": (2, 1, 2, 32, -32, 32, -32), "CUSTOM8": (2, 1, 2, 32, -32, 32, -32),
    "CUSTOM9": (2, 1, 2, 32, -32, 32, -32), "CUSTOM10": (2, 1, 2, 32, -32, 32, -32),
    "LIFE": (1, 1, 1, 32, -32, 32, -32), "energyBar": (1, 1, 1, 32, -32, 32, -32),
    "energy": (1, 1, 1, 32, -32, 32, -32), "RESTART": (2, 1, 2, 32, -64, 64, -32),
    "LOADING": (1, 1, 1, 360, -640, 640, -360), "BURN": (2, 2, 4, 32, -32, 32, -32),
    "BIRDBURN": (2, 1, 2, 32, -32, 32, -32), "BIRDDIE": (2, 2, 4, 32, -32, 32, -32),
    "PROJECTILE": (1, 1, 1, 8, -16, 16, -8), "BOX": (1, 1, 1, 32, -32, 32, -32),
    "EXPLOSION": (2, 1, 2, 32, -32, 32, -32), "Blast": (1, 1, 1, 32, -32, 32, -32),
    "WALL0": (1, 1, 1, 30, -30, 30, -30), "STANDING": (1, 1, 1, 32, -32, 32, -32),
    "WALKING": (2, 1, 2, 32, -32, 32, -32), "FLYING": (2, 2, 4, 32, -32, 32, -32),
    "THRUSTING": (2, 2, 3, 32, -32, 32, -32), "FLAME": (1, 1, 1, 8, -64, 64, -8),
    "ARM": (1, 1, 1, 32, -32, 32, -32), "WINLEVEL": (1, 1, 1, 360, -640, 640, -360),
    "WIN": (1, 1, 1, 32, -128, 128, -32), "Animation7": (1, 1, 1, 200, -400, 400, -200),
    "DELETEBTN": (2, 1, 2, 32, -64, 64, -32), "EDITBTN": (2, 1, 2, 32, -64, 64, -32),
    "BACKBTN": (2, 1, 2, 32, -64, 64, -32), "CREDIT": (1, 1, 1, 360, -640, 640, -360),
    "LOSE": (1, 1, 1, 16, -64, 64, -16), "Animation1": (1, 1, 1, 64, -128, 128, -64),
    "flametut": (1, 1, 1, 64, -64, 64, -64), "glasstut": (1, 1, 1, 64, -128, 128, -64),
    "lifetut": (1, 1, 1, 64, -64, 64, -64), "poweruptut": (1, 1, 1, 64, -128, 128, -64),
    "refilltut": (1, 1, 1, 64, -64, 64, -64), "Animation13": (1, 1, 1, 64, -64, 64, -64),
    "shootut": (1, 1, 1, 64, -128, 128, -64), "controls": (1, 1, 1, 128, -128, 128, -128),
    "special": (1, 1, 1, 32, -32, 32, -32),  # no collision object; drawn as a 64 x 64 sprite
}
# Walls tile at the 64-unit pitch although their rectangle is 60 x 60; the
# palette arrow's 39 x 19 rectangle gets an even 40 x 20 frame.
FRAME_OVERRIDE = {"WALL0": (64, 64), "Animation11": (40, 20)}

DOMINANT = {
    "MBACKGROUND": (30, 50, 150), "DropDown": (40, 140, 70), "Animation9": (60, 60, 70),
    "Animation2": (230, 230, 230), "SKYBG": (120, 180, 240), "LOADING": (110, 40, 150),
    "WINLEVEL": (230, 200, 40), "WIN": (40, 200, 40), "LOSE": (200, 40, 40), "Animation7": (150, 90, 40),
    "CREDIT": (30, 150, 150),
}
LOGO = ((200, 40, 40), (240, 150, 30))

PARTICLES = ["Particle_Texture.png", "cloud0.png", "cloud00.png", "cloud.png", "ba.png", "ba1.png",
             "a.png", "a1.png", "Custom_Texture.png"]
SOUNDS = {  # name: (music, minimum seconds, maximum seconds)
    "74_-_Small_Flame_Thrower-_Short_Burst_Fire.ogg": (False, 0.05, 1.0),
    "62_-_Synth_Energy_Zap_9-_Short_Burst.ogg": (False, 0.05, 0.5),
    "explosion_sound.ogg": (False, 0.05, 1.5),
    "52_glass.ogg": (False, 0.05, 0.5),
    "37_-_By_the_Numbers.ogg": (True, 30.0, 600.0),
    "01_-_Summer_Spice.ogg": (True, 30.0, 600.0),
    "33 - Keeping Up.ogg": (True, 60.0, 600.0),
}
STREAM_THRESHOLD = 262144
FONTS = {"Font0": 32, "DefaultFont": 16}
GUI = {  # skin: (picture size, records)
    "DefaultFormSkin": ((256, 256), [(0, 224, 256, 32, 8, 248, 4, 28), (0, 0, 8, 216, 2, 6, 8, 208),
                                     (8, 0, 8, 216, 2, 6, 8, 208), (0, 216, 256, 8, 8, 248, 2, 6),
                                     (16, 0, 20, 20, 4, 16, 4, 16), (36, 0, 20, 20, 4, 16, 4, 16),
                                     (56, 0, 20, 20, 4, 16, 4, 16)]),
    "DefaultButtonSkin": ((64, 160), [(0, 32 * k, 64, 32, 4, 60, 4, 28) for k in range(5)]),
    "DefaultRadioButtonSkin": ((130, 13), [(13 * k, 0, 13, 13, 3, 10, 3, 10) for k in range(10)]),
}


def expected_tree():
    files = {"Animations/%s.png" % n for n in ANIMS}
    files |= {"ParticleSystems/" + n for n in PARTICLES}
    files |= {"Fonts/%s/%s.%s" % (n, n, e) for n in FONTS for e in ("png", "fbf")}
    files |= {"Sounds/" + n for n in SOUNDS}
    files.add("GameIcon/GameIcon.ico")
    files |= {"Layers Collisions/level%d_layer%d.txt" % (l, m) for l in range(9) for m in range(3)}
    files |= {"levelfiles/custom%d.txt" % i for i in range(5)}
    files.add("Cursors/Arrow.png")
    files |= {"Skins/White.png", "Skins/Gray.png", "Skins/Overlays/ComboDown.png",
              "Skins/Overlays/ComboDownDisabled.png"}
    files |= {"Skins/%s/%s.%s" % (s, s, e) for s in GUI for e in ("gui", "png")}
    return files


def actual_tree(res):
    found = set()
    for root, _, names in os.walk(res):
        for n in names:
            found.add(os.path.relpath(os.path.join(root, n), res).replace(os.sep, "/"))
    return found


def rgba(path):
    img = Image.open(path)
    img.load()
    return img.convert("RGBA")


# ------------------------------------------------------------------ pictures

def frame_size(name):
    if name in FRAME_OVERRIDE:
        return FRAME_OVERRIDE[name]
    _, _, _, top, left, right, bottom = ANIMS[name]
    return right - left, top - bottom


def check_animations(res):
    for name, (cols, rows, used, *_rect) in ANIMS.items():
        path = os.path.join(res, "Animations", name + ".png")
        if not os.path.exists(path):
            continue
        img = rgba(path)
        fw, fh = frame_size(name)
        w, h = img.size
        check(w % cols == 0 and h % rows == 0, "%s: %dx%d does not divide into %dx%d" % (name, w, h, cols, rows))
        if not check((w, h) == (cols * fw, rows * fh),
                     "%s: frame %dx%d, the collision rectangle asks %dx%d" % (name, w / cols, h / rows, fw, fh)):
            continue
        a = np.asarray(img)
        frames = [a[(i // cols) * fh:(i // cols + 1) * fh, (i % cols) * fw:(i % cols + 1) * fw] for i in range(cols * rows)]
        for i in range(used):
            check(frames[i][..., 3].max() > 0, "%s: frame %d is empty" % (name, i))
        for i in range(used, cols * rows):
            check(frames[i][..., 3].max() == 0, "%s: unused cell %d is not empty" % (name, i))
        # Animation tests tell frames apart by their pixels.
        for i in range(used):
            for j in range(i + 1, used):
                diff = np.abs(frames[i].astype(int) - frames[j].astype(int)).max(axis=2)
                check((diff > 24).sum() >= 12, "%s: frames %d and %d look the same" % (name, i, j))


def share_near(pixels, colour, tol=60.0):
    d = np.sqrt(((pixels[..., :3].astype(float) - np.array(colour, float)) ** 2).sum(axis=-1))
    return (d <= tol).mean()


def check_dominant(res):
    for name, colour in DOMINANT.items():
        a = np.asarray(rgba(os.path.join(res, "Animations", name + ".png")))
        opaque = a[a[..., 3] > 200]
        share = share_near(opaque, colour)
        check(share >= 0.5, "%s: only %.0f%% of it is near its colour %s" % (name, share * 100, colour))
    a = np.asarray(rgba(os.path.join(res, "Animations", "logo.png")))
    for i, colour in enumerate(LOGO):
        half = a[i * 720:(i + 1) * 720]
        share = share_near(half[half[..., 3] > 200], colour)
        check(share >= 0.5, "logo frame %d: only %.0f%% near %s" % (i, share * 100, colour))


def check_particles(res):
    for name in PARTICLES:
        a = np.asarray(rgba(os.path.join(res, "ParticleSystems", name)))
        alpha = a[..., 3]
        check(alpha.max() > 128, "%s: nearly transparent" % name)
        edge = np.concatenate([alpha[0], alpha[-1], alpha[:, 0], alpha[:, -1]])
        check(edge.max() < 40, "%s: the edge is not faded out" % name)
        lit = a[alpha > 64][..., :3]
        check(lit.min() >= 150, "%s: not white or grey (the particle colour tints it)" % name)


# ------------------------------------------------------------------ fonts

GLYPH = struct.Struct("<Hiiiiifii")


def check_fonts(res):
    for name, cell in FONTS.items():
        data = open(os.path.join(res, "Fonts", name, name + ".fbf"), "rb").read()
        if not check(len(data) >= 4, "%s.fbf: empty" % name):
            continue
        n = struct.unpack_from("<I", data)[0]
        if not check(len(data) == 3300 + 2 * n, "%s.fbf: %d bytes, expected 3300 + 2 x %d" % (name, len(data), n)):
            continue
        m = struct.unpack_from("<8i", data, 4 + 2 * n)
        baseline, size, gtop, line = m[1], m[3], m[5], m[6]
        check(size == cell, "%s: cell size %d, expected %d" % (name, size, cell))
        check(line == cell, "%s: line height %d" % (name, line))
        check(0 < baseline <= cell and gtop + baseline == cell, "%s: baseline %d, glyph top %d" % (name, baseline, gtop))
        page = np.asarray(rgba(os.path.join(res, "Fonts", name, name + ".png")))
        ph, pw = page.shape[:2]
        check(pw == ph and pw >= 10 * cell, "%s.png: %dx%d is not square or under 10 cells" % (name, pw, ph))
        off = 36 + 2 * n
        for i in range(96):
            code, width, adv, height, ra, rb, offset, spacing, top = GLYPH.unpack_from(data, off + 34 * i)
            ch = 32 + i
            ok = (code == ch and 0 <= adv <= cell and 0 <= width <= cell and 0 <= top and top + height <= cell
                  and 0 <= spacing < cell and math.isfinite(offset))
            check(ok, "%s: glyph %d out of bounds" % (name, ch))
            x0, y0 = (i % 10) * cell, (i // 10) * cell
            ink = page[y0:y0 + cell, x0:x0 + cell, 3]
            if 33 <= ch <= 126:
                rows = np.where(ink.max(axis=1) > 0)[0]
                cols = np.where(ink.max(axis=0) > 0)[0]
                if check(len(rows) > 0, "%s: no ink for %r" % (name, chr(ch))):
                    check(rows[0] >= top - 1 and rows[-1] <= top + height, "%s: %r ink outside its box" % (name, chr(ch)))
                    check(cols[-1] + spacing < cell, "%s: %r ink reaches the next cell" % (name, chr(ch)))
            inked = page[y0:y0 + cell, x0:x0 + cell]
            check((inked[inked[..., 3] > 0][..., :3] >= 250).all(), "%s: glyph %d is not white" % (name, ch))


# ------------------------------------------------------------------ GUI files and icon

def check_gui(res):
    for skin, (size, records) in GUI.items():
        data = open(os.path.join(res, "Skins", skin, skin + ".gui"), "rb").read()
        n = struct.unpack_from("<I", data)[0] if len(data) >= 4 else -1
        if not check(n == len(records) and len(data) == 4 + 32 * n, "%s.gui: %d records in %d bytes" % (skin, n, len(data))):
            continue
        got = [struct.unpack_from("<8f", data, 4 + 32 * k) for k in range(n)]
        check([tuple(map(float, r)) for r in records] == got, "%s.gui: records differ from the layout" % skin)
        img = np.asarray(rgba(os.path.join(res, "Skins", skin, skin + ".png")))
        check(img.shape[1::-1] == size, "%s.png: %s, expected %s" % (skin, img.shape[1::-1], size))
        for k, (x, y, w, h, il, ir, ib, it) in enumerate(records):
            check(0 <= il <= ir <= w and 0 <= ib <= it <= h, "%s: record %d insets" % (skin, k))
            top = size[1] - y - h  # v counts upward from the picture's bottom
            area = img[top:top + h, x:x + w]
            check(area[..., 3].max() > 0, "%s: record %d shows nothing" % (skin, k))
    for path, size in (("Skins/White.png", (8, 8)), ("Skins/Gray.png", (64, 64))):
        img = rgba(os.path.join(res, path))
        check(img.size == size, "%s: size %s" % (path, img.size))
    gray = np.asarray(rgba(os.path.join(res, "Skins/Gray.png")))
    check((gray == (128, 128, 128, 255)).all(), "Gray.png is not flat grey")
    arrow = rgba(os.path.join(res, "Cursors/Arrow.png"))
    check(arrow.size == (32, 32) and arrow.getpixel((0, 0))[3] == 255 and arrow.getpixel((31, 31))[3] == 0,
          "Arrow.png: 32x32 with its tip at the top-left")
    for name in ("ComboDown.png", "ComboDownDisabled.png"):
        check(rgba(os.path.join(res, "Skins/Overlays", name)).size == (16, 16), name + ": not 16x16")


def check_icon(res):
    path = os.path.join(res, "GameIcon", "GameIcon.ico")
    data = open(path, "rb").read()
    reserved, kind, count = struct.unpack_from("<HHH", data)
    check(reserved == 0 and kind == 1 and count == 2, "GameIcon.ico: header %d %d %d" % (reserved, kind, count))
    sizes = []
    for k in range(count):
        w, h, _, _, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * k)
        check(offset + length <= len(data), "GameIcon.ico: entry %d past the end" % k)
        hdr = struct.unpack_from("<IiiHH", data, offset)
        check(hdr[0] == 40 and hdr[1] == w and hdr[2] == 2 * h and hdr[4] == 32, "GameIcon.ico: entry %d is no 32-bit DIB" % k)
        sizes.append(w)
    check(sorted(sizes) == [16, 32], "GameIcon.ico: sizes %s" % sizes)
    try:
        img_lib = ctypes.CDLL("libSDL2_image-2.0.so.0")
        sdl = ctypes.CDLL("libSDL2-2.0.so.0")
    except OSError as e:
        check(False, "SDL2_image not loadable: %s" % e)
        return

    class Surface(ctypes.Structure):
        _fields_ = [("flags", ctypes.c_uint32), ("format", ctypes.c_void_p), ("w", ctypes.c_int),
                    ("h", ctypes.c_int), ("pitch", ctypes.c_int), ("pixels", ctypes.c_void_p)]

    img_lib.IMG_Load.restype = ctypes.POINTER(Surface)
    img_lib.IMG_Load.argtypes = [ctypes.c_char_p]
    sdl.SDL_FreeSurface.argtypes = [ctypes.POINTER(Surface)]
    surf = img_lib.IMG_Load(path.encode())
    if check(bool(surf), "IMG_Load cannot read GameIcon.ico"):
        check((surf.contents.w, surf.contents.h) in ((32, 32), (16, 16)),
              "GameIcon.ico decodes to %dx%d" % (surf.contents.w, surf.contents.h))
        sdl.SDL_FreeSurface(surf)


# ------------------------------------------------------------------ sounds

class VorbisInfo(ctypes.Structure):
    _fields_ = [("version", ctypes.c_int), ("channels", ctypes.c_int), ("rate", ctypes.c_long)]


def check_sounds(res):
    try:
        vf_lib = ctypes.CDLL("libvorbisfile.so.3")
    except OSError as e:
        check(False, "libvorbisfile not loadable: %s" % e)
        return
    vf_lib.ov_fopen.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    vf_lib.ov_info.restype = ctypes.POINTER(VorbisInfo)
    vf_lib.ov_info.argtypes = [ctypes.c_void_p, ctypes.c_int]
    vf_lib.ov_pcm_total.restype = ctypes.c_int64
    vf_lib.ov_pcm_total.argtypes = [ctypes.c_void_p, ctypes.c_int]
    vf_lib.ov_read.restype = ctypes.c_long
    vf_lib.ov_read.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                               ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    vf_lib.ov_clear.argtypes = [ctypes.c_void_p]
    for name, (music, min_s, max_s) in SOUNDS.items():
        path = os.path.join(res, "Sounds", name)
        vf = ctypes.create_string_buffer(16384)  # larger than OggVorbis_File
        if not check(vf_lib.ov_fopen(path.encode(), vf) == 0, "%s: libvorbisfile cannot open it" % name):
            continue
        info = vf_lib.ov_info(vf, -1).contents
        frames = vf_lib.ov_pcm_total(vf, -1)
        pcm_bytes = frames * info.channels * 2
        seconds = frames / float(info.rate)
        check(info.channels in (1, 2), "%s: %d channels" % (name, info.channels))
        check(min_s <= seconds <= max_s, "%s: %.2f s, expected %.2f..%.2f" % (name, seconds, min_s, max_s))
        if music:
            check(pcm_bytes >= STREAM_THRESHOLD, "%s: %d PCM bytes would not stream" % (name, pcm_bytes))
        else:
            check(pcm_bytes < STREAM_THRESHOLD, "%s: %d PCM bytes would stream" % (name, pcm_bytes))
        # Decode it whole: it must decode cleanly and not be silent.
        buf = ctypes.create_string_buffer(65536)
        section = ctypes.c_int(0)
        total, peak = 0, 0
        while True:
            got = vf_lib.ov_read(vf, buf, len(buf), 0, 2, 1, ctypes.byref(section))
            if got <= 0:
                check(got == 0, "%s: decoding error %d" % (name, got))
                break
            pcm = np.frombuffer(buf.raw[:got], dtype="<i2")
            peak = max(peak, int(np.abs(pcm.astype(np.int32)).max()))
            total += got
        check(total == pcm_bytes, "%s: decoded %d bytes, the stream says %d" % (name, total, pcm_bytes))
        check(peak > 3000, "%s: nearly silent (peak %d)" % (name, peak))
        vf_lib.ov_clear(vf)


# ------------------------------------------------------------------ static collision files

class Tokens:
    """Formatted-stream extraction as the static collision loader does it."""

    def __init__(self, text):
        self.t, self.i = text, 0

    def skip(self):
        while self.i < len(self.t) and self.t[self.i] in " \t\r\n\v\f":
            self.i += 1

    def word(self):
        self.skip()
        j = self.i
        while self.i < len(self.t) and self.t[self.i] not in " \t\r\n\v\f":
            self.i += 1
        if j == self.i:
            raise ValueError("missing word")
        return self.t[j:self.i]

    def number(self, integer=False):
        self.skip()
        j = self.i
        if self.i < len(self.t) and self.t[self.i] in "+-":
            self.i += 1
        while self.i < len(self.t) and (self.t[self.i].isdigit() or (not integer and self.t[self.i] in ".eE")):
            self.i += 1
        s = self.t[j:self.i]
        if s in ("", "+", "-"):
            raise ValueError("number expected at %d" % j)
        return int(s) if integer else float(s)

    def separator(self):
        self.skip()
        if self.i >= len(self.t):
            raise ValueError("separator expected")
        self.i += 1

    def record(self, floats):
        vals = []
        for k in range(floats):
            vals.append(self.number())
            self.separator()
        vals.append(self.number(integer=True))
        return vals


def parse_collision(text):
    tk = Tokens(text)
    tk.word()
    segs = [tk.record(5) for _ in range(max(0, tk.number(integer=True)))]
    tk.word()
    circles = [tk.record(4) for _ in range(max(0, tk.number(integer=True)))]
    tk.skip()
    if tk.i != len(text):
        raise ValueError("text after the last circle record")
    return segs, circles


PROTOTYPE_ZONES = {  # (level, layer): x0, y0, x1, y1 that no static shape may reach
    (3, 1): (-920, -660, -10, 80), (8, 1): (-920, -660, -10, 80), (0, 1): (-3010, -480, -2510, 75),
}


def check_collision_files(res):
    for level in range(9):
        for layer in range(3):
            name = "level%d_layer%d.txt" % (level, layer)
            path = os.path.join(res, "Layers Collisions", name)
            if not os.path.exists(path):
                continue
            try:
                segs, circles = parse_collision(open(path, "r", newline="").read())
            except ValueError as e:
                check(False, "%s: %s" % (name, e))
                continue
            check(not circles, "%s: static circles are not used" % name)
            check(layer != 0 or not segs, "%s: the screen-space layer takes no geometry" % name)
            zone = PROTOTYPE_ZONES.get((level, layer))
            for x1, y1, x2, y2, z, uid in segs:
                check(uid in (0, 1), "%s: user id %d" % (name, uid))
                if zone:
                    x0, y0, xa, ya = zone
                    clear = max(x1, x2) < x0 or min(x1, x2) > xa or max(y1, y2) < y0 or min(y1, y2) > ya
                    check(clear, "%s: a segment reaches the hidden prototypes" % name)


# ------------------------------------------------------------------ custom level files

def play_reader(data):
    """The play levels' reader: returns rows, columns, grid, the value placed
    at once before "Z" (or None) and the incomplete flag."""
    i, value, rows, cols = 0, 0, 0, 0
    header_done = False
    while i < len(data):
        b = data[i]
        i += 1
        if b == 0:
            break
        if 48 <= b <= 57:
            value = value * 10 + b - 48
        elif b == 32:
            rows, value = value, 0
        elif b == 10:
            cols, value = value, 0
            header_done = True
            break
    if not header_done:
        return rows, 0, [], None, True
    grid = [[0] * cols for _ in range(rows)]
    r = c = value = 0
    last = None
    while i < len(data):
        b = data[i]
        i += 1
        if b == 0:
            return rows, cols, grid, last, True
        if 48 <= b <= 57:
            value = value * 10 + b - 48
        elif b == 32:
            if r < rows and c < cols:
                grid[r][c] = value
            c, value = c + 1, 0
        elif b == 10:
            if r < rows and c < cols:
                grid[r][c] = value
            r, c, value = r + 1, 0, 0
        elif b == ord("Z"):
            return rows, cols, grid, (r, c, value), False
    return rows, cols, grid, last, True


def editor_writer(rows, cols, grid):
    out = bytearray(b"%d %d\r\n" % (rows, cols))
    for r in range(rows):
        for c in range(cols):
            out += str(grid[r][c]).encode()
            if r == rows - 1 and c == cols - 1:
                out += b"Z"
            elif c != cols - 1:
                out += b" "
        out += b"\r\n"
    return bytes(out)


SPAWN, ROBOT, APPLIANCE, WALL, WINDOW, CHECKPOINT, EXITS = 1, 2, 4, 9, 11, 16, (18, 19)
TRAPS = {8: (1, 0), 20: (0, 1), 21: (-1, 0), 22: (0, -1)}
LEVEL_SIZES = {0: ((72, 72), (23, 23)), 1: ((26, 34), (12, 16)), 2: ((34, 46), (13, 19)),
               3: ((44, 56), (15, 21)), 4: ((34, 46), (13, 19))}
TUTORIAL_NEAR = [(5, (49, 4)), (6, (56, 2)), (11, (58, 21)), (7, (62, 2)), (17, (71, 12)), (1, (7, 4))]


def check_levels(res):
    for k in range(5):
        name = "custom%d.txt" % k
        path = os.path.join(res, "levelfiles", name)
        if not os.path.exists(path):
            continue
        data = open(path, "rb").read()
        check(data.endswith(b"Z\r\n"), "%s: does not end in Z CR LF" % name)
        lines = data.split(b"\r\n")
        check(lines[-1] == b"" and b"\n" not in b"".join(lines), "%s: line ends are not CR LF" % name)
        rows, cols, grid, last, incomplete = play_reader(data)
        if not check(not incomplete and last is not None, "%s: incomplete for the play reader" % name):
            continue
        check(len(lines) == rows + 2, "%s: %d row lines for %d rows" % (name, len(lines) - 2, rows))
        lr, lc, lv = last
        check((lr, lc) == (rows - 1, cols - 1), "%s: Z is not after the last cell" % name)
        grid[lr][lc] = lv  # the play reader places it at once; the editor stores it
        check(editor_writer(rows, cols, grid) == data, "%s: does not round-trip through the editor's writer" % name)
        (cmin, cmax), (rmin, rmax) = LEVEL_SIZES[k]
        check(cmin <= cols <= cmax and rmin <= rows <= rmax, "%s: %d x %d cells" % (name, cols, rows))
        check(cols >= 20 and rows >= 12, "%s: too small for the level camera" % name)
        cells = {(c, r): grid[r][c] for r in range(rows) for c in range(cols)}
        check(all(0 <= v <= 22 for v in cells.values()), "%s: codes outside 0..22" % name)
        spawns = [p for p, v in cells.items() if v == SPAWN]
        check(len(spawns) == 1, "%s: %d spawn markers" % (name, len(spawns)))
        check(any(v in EXITS for v in cells.values()), "%s: no exit" % name)
        if k == 4:
            check(CHECKPOINT in cells.values(), "custom4.txt: no checkpoint")

        def below(p):
            return cells.get((p[0], p[1] - 1))

        for p in spawns:
            check(below(p) == WALL, "%s: no floor under the spawn marker" % name)
        for p, v in cells.items():
            if v == APPLIANCE:
                check(below(p) == WALL, "%s: appliance at %s does not stand on a wall" % (name, p))
            if v == ROBOT:
                check(below(p) == WALL, "%s: robot at %s does not stand on a wall" % (name, p))
            if v in TRAPS:
                dx, dy = TRAPS[v]
                for s in range(1, 4):
                    q = (p[0] + dx * s, p[1] + dy * s)
                    check(cells.get(q, 0) not in (WALL, WINDOW), "%s: trap at %s fires into a wall" % (name, p))
        if k == 0:
            # The grid stays inside the tutorial layer's partition.
            check(64 * cols - 32 <= -920 + 5529 and 64 * rows - 32 <= -660 + 2127, "custom0: outside the layer")
            for code, (sc, sr) in TUTORIAL_NEAR:
                near = [p for p, v in cells.items() if v == code and abs(p[0] - sc) <= 4 and abs(p[1] - sr) <= 4]
                check(near, "custom0: nothing of code %d near its sign at (%d, %d)" % (code, sc, sr))
            far = max(p[0] for p, v in cells.items() if v in EXITS)
            check(far >= cols - 4, "custom0: the exit is not at the far end")


# ------------------------------------------------------------------ determinism

def check_reproducible(res, generator, oggsynth):
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([sys.executable, "-B", generator, "--out", tmp], check=True)
        sounds = os.path.join(tmp, "Resources", "Sounds")
        os.makedirs(sounds, exist_ok=True)
        subprocess.run([oggsynth, sounds], check=True)
        fresh = actual_tree(os.path.join(tmp, "Resources"))
        for rel in sorted(fresh):
            a = open(os.path.join(tmp, "Resources", rel), "rb").read()
            b_path = os.path.join(res, rel)
            b = open(b_path, "rb").read() if os.path.exists(b_path) else None
            check(a == b, "%s: a second run writes different bytes" % rel)


def main():
    args = sys.argv[1:]
    if not args:
        raise SystemExit(__doc__)
    res = os.path.join(args[0], "Resources")
    want, have = expected_tree(), actual_tree(res)
    for rel in sorted(want - have):
        check(False, "missing: " + rel)
    for rel in sorted(have - want):
        if not rel.startswith("levelfiles/"):  # the user's own saved levels may sit beside ours
            check(False, "not in the inventory: " + rel)
    steps = [check_animations, check_dominant, check_particles, check_fonts, check_gui, check_icon,
             check_sounds, check_collision_files, check_levels]
    for step in steps:
        try:
            step(res)
        except Exception as e:  # a file too broken to check is a failure, not a crash
            check(False, "%s: %s: %s" % (step.__name__, type(e).__name__, e))
    if "--generator" in args and "--oggsynth" in args:
        check_reproducible(res, args[args.index("--generator") + 1], args[args.index("--oggsynth") + 1])
    for f in failures:
        print("FAIL:", f)
    print("asset checks: %s" % ("%d failures" % len(failures) if failures else "all passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
