"""Small procedural painting kit: signed-distance shapes with bevel and sphere
shading, glows, noise and text, composited in premultiplied RGBA.

Coordinates are centred on the canvas with y pointing up, the way the game
places a sprite's collision shapes, so a picture can be drawn straight from the
numbers of its collision actor.
"""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
FONT_BOLD = FONT_DIR + "DejaVuSans-Bold.ttf"
FONT_REGULAR = FONT_DIR + "DejaVuSans.ttf"
FONT_MONO_BOLD = FONT_DIR + "DejaVuSansMono-Bold.ttf"

_font_cache = {}


def font(size, path=FONT_BOLD):
    key = (path, int(size))
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, int(size))
    return _font_cache[key]


def rgb(c):
    return np.array(c[:3], dtype=np.float32) / 255.0


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def scale(c, f):
    return tuple(max(0, min(255, int(round(v * f)))) for v in c[:3])


# ---------------------------------------------------------------- distances

def circle(X, Y, cx, cy, r):
    return np.hypot(X - cx, Y - cy) - r


def ellipse(X, Y, cx, cy, rx, ry):
    k = np.sqrt(((X - cx) / rx) ** 2 + ((Y - cy) / ry) ** 2)
    return (k - 1.0) * min(rx, ry)


def box(X, Y, cx, cy, hw, hh, r=0.0, angle=0.0):
    px, py = X - cx, Y - cy
    if angle:
        c, s = math.cos(-angle), math.sin(-angle)
        px, py = px * c - py * s, px * s + py * c
    qx = np.abs(px) - (hw - r)
    qy = np.abs(py) - (hh - r)
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - r


def capsule(X, Y, x0, y0, x1, y1, r):
    px, py = X - x0, Y - y0
    bx, by = x1 - x0, y1 - y0
    bb = bx * bx + by * by
    h = np.clip((px * bx + py * by) / bb if bb else 0 * px, 0.0, 1.0)
    return np.hypot(px - bx * h, py - by * h) - r


def polygon(X, Y, pts):
    """Exact signed distance to a simple polygon."""
    n = len(pts)
    d = (X - pts[0][0]) ** 2 + (Y - pts[0][1]) ** 2
    s = np.ones_like(X)
    j = n - 1
    for i in range(n):
        vi, vj = pts[i], pts[j]
        ex, ey = vj[0] - vi[0], vj[1] - vi[1]
        wx, wy = X - vi[0], Y - vi[1]
        t = np.clip((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0, 1.0)
        bx, by = wx - ex * t, wy - ey * t
        d = np.minimum(d, bx * bx + by * by)
        c1 = Y >= vi[1]
        c2 = Y < vj[1]
        c3 = ex * wy > ey * wx
        flip = (c1 & c2 & c3) | (~c1 & ~c2 & ~c3)
        s = np.where(flip, -s, s)
        j = i
    return s * np.sqrt(d)


def union(*ds):
    out = ds[0]
    for d in ds[1:]:
        out = np.minimum(out, d)
    return out


def subtract(a, b):
    return np.maximum(a, -b)


def intersect(a, b):
    return np.maximum(a, b)


# ---------------------------------------------------------------- canvas

class Canvas:
    """Premultiplied RGBA float picture with centred, y-up coordinates."""

    def __init__(self, w, h, fill=None):
        self.w, self.h = w, h
        self.px = np.zeros((h, w, 4), dtype=np.float32)
        xs = np.arange(w, dtype=np.float32) + 0.5 - w / 2.0
        ys = h / 2.0 - (np.arange(h, dtype=np.float32) + 0.5)
        self.X, self.Y = np.meshgrid(xs, ys)
        if fill is not None:
            self.px[..., :3] = rgb(fill)
            self.px[..., 3] = 1.0

    def view(self, x0, y0, x1, y1):
        """A window onto part of the canvas (centred coordinates, y up) that draws
        into the same pixels, so small shapes on big pictures stay cheap."""
        c0 = max(0, int(math.floor(x0 + self.w / 2.0)))
        c1 = min(self.w, int(math.ceil(x1 + self.w / 2.0)))
        r0 = max(0, int(math.floor(self.h / 2.0 - y1)))
        r1 = min(self.h, int(math.ceil(self.h / 2.0 - y0)))
        v = Canvas.__new__(Canvas)
        v.px = self.px[r0:r1, c0:c1]
        v.X = self.X[r0:r1, c0:c1]
        v.Y = self.Y[r0:r1, c0:c1]
        v.h, v.w = v.px.shape[:2]
        return v

    # -- compositing
    def over(self, colour, alpha):
        """Composite a colour (tuple or HxWx3 array, straight) with coverage."""
        a = np.clip(alpha, 0.0, 1.0)[..., None]
        col = rgb(colour) if isinstance(colour, tuple) else colour
        self.px[..., :3] = col * a + self.px[..., :3] * (1.0 - a)
        self.px[..., 3:] = a + self.px[..., 3:] * (1.0 - a)

    def add_light(self, colour, alpha):
        """Additive glow: brightens what is there and adds coverage."""
        a = np.clip(alpha, 0.0, 1.0)[..., None]
        col = rgb(colour) if isinstance(colour, tuple) else colour
        self.px[..., :3] = np.minimum(self.px[..., :3] + col * a, 1.0)
        self.px[..., 3:] = np.maximum(self.px[..., 3:], np.minimum(a * 1.2, 1.0))

    def fill(self, d, colour, soft=0.5):
        self.over(colour, np.clip(soft - d, 0.0, 1.0) if soft > 0 else (d <= 0).astype(np.float32))

    def shape(self, d, base, outline=None, ow=1.2, bevel=4.0, light=0.45,
              grad=0.25, shine=0.0, texture=None):
        """A filled shape with a bevelled rim lit from the top-left, a top-to-bottom
        gradient, an optional dark outline and an optional noise texture."""
        cov = np.clip(0.5 - d, 0.0, 1.0)
        if not cov.any():
            return
        gy, gx = np.gradient(d)
        norm = np.hypot(gx, gy) + 1e-6
        nx, ny = gx / norm, gy / norm  # outward normal, rows pointing down
        lit = nx * -0.6 + ny * -0.8
        edge = np.clip(1.0 + d / bevel, 0.0, 1.0)
        rows = np.where(cov.any(axis=1))[0]
        top, bot = rows[0], rows[-1] + 1
        v = (np.arange(self.h, dtype=np.float32) - top) / max(1, bot - top)
        shade = 1.0 + grad * (0.5 - v)[:, None] + light * edge * lit
        col = rgb(base)[None, None, :] * shade[..., None]
        if texture is not None:
            col = col * texture[..., None]
        if shine:
            col = col + shine * np.clip(edge * lit, 0, 1)[..., None] ** 2
        if outline is not None:
            o = np.clip(ow + 0.5 + d, 0.0, 1.0)[..., None]
            col = col * (1 - o) + rgb(outline) * o
        self.over(np.clip(col, 0.0, 1.0), cov)

    def sphere(self, cx, cy, r, base, outline=None, ow=1.2, spec=0.5, rx=None, ry=None,
               ambient=0.35, cylinder=False):
        rx = rx or r
        ry = ry or r
        dx = (self.X - cx) / rx
        dy = (self.Y - cy) / ry
        rr = dx * dx + (0 if cylinder else dy * dy)
        d = ellipse(self.X, self.Y, cx, cy, rx, ry)
        cov = np.clip(0.5 - d, 0.0, 1.0)
        nz = np.sqrt(np.clip(1.0 - rr, 0.0, 1.0))
        nxy = (dx, 0 * dy if cylinder else dy)
        L = np.array([-0.45, 0.55, 0.7])
        L = L / np.linalg.norm(L)
        diff = np.clip(nxy[0] * L[0] + nxy[1] * L[1] + nz * L[2], 0.0, 1.0)
        # Blinn highlight with the viewer on +z.
        H = L + np.array([0, 0, 1.0])
        H = H / np.linalg.norm(H)
        sp = np.clip(nxy[0] * H[0] + nxy[1] * H[1] + nz * H[2], 0.0, 1.0) ** 24
        col = rgb(base)[None, None, :] * (ambient + (1.0 - ambient) * 1.1 * diff)[..., None]
        col = col + spec * sp[..., None]
        if outline is not None:
            o = np.clip(ow + 0.5 + d, 0.0, 1.0)[..., None]
            col = col * (1 - o) + rgb(outline) * o
        self.over(np.clip(col, 0.0, 1.0), cov)

    def glow(self, cx, cy, r, colour, strength=1.0, rx=None, ry=None, additive=False):
        rx = rx or r
        ry = ry or r
        k = ((self.X - cx) / rx) ** 2 + ((self.Y - cy) / ry) ** 2
        a = strength * np.exp(-k * 2.2)
        if additive:
            self.add_light(colour, a)
        else:
            self.over(colour, a)

    def line(self, x0, y0, x1, y1, width, colour):
        self.fill(capsule(self.X, self.Y, x0, y0, x1, y1, width / 2.0), colour)

    def ring(self, cx, cy, r, width, colour):
        d = np.abs(circle(self.X, self.Y, cx, cy, r)) - width / 2.0
        self.fill(d, colour)

    def gradient_v(self, top, bottom, d=None):
        t = (np.arange(self.h, dtype=np.float32) / max(1, self.h - 1))[:, None, None]
        col = rgb(top)[None, None, :] * (1 - t) + rgb(bottom)[None, None, :] * t
        col = np.broadcast_to(col, (self.h, self.w, 3))
        self.over(col, np.ones((self.h, self.w)) if d is None else np.clip(0.5 - d, 0, 1))

    def multiply(self, factor, d=None):
        """Darken or brighten colour by a per-pixel factor inside a shape."""
        f = factor if isinstance(factor, np.ndarray) else np.full((self.h, self.w), factor, np.float32)
        if d is not None:
            m = np.clip(0.5 - d, 0, 1)
            f = 1 + (f - 1) * m
        self.px[..., :3] = np.clip(self.px[..., :3] * f[..., None], 0, self.px[..., 3:])

    # -- text
    def to_pixel(self, x, y):
        return x + self.w / 2.0, self.h / 2.0 - y

    def text(self, x, y, s, size, colour, anchor="mm", path=FONT_BOLD, stroke=0,
             stroke_colour=(0, 0, 0), shadow=None, spacing=4, align="center"):
        f = font(size, path)
        px, py = self.to_pixel(x, y)
        probe = ImageDraw.Draw(Image.new("L", (1, 1)))
        l, t, r, b = probe.multiline_textbbox((px, py), s, font=f, anchor=anchor, stroke_width=stroke,
                                              spacing=spacing, align=align)
        sx, sy = (shadow[0], shadow[1]) if shadow else (0, 0)
        ox, oy = int(math.floor(l)) - 2 - max(0, -sx), int(math.floor(t)) - 2 - max(0, -sy)
        lw = int(math.ceil(r)) + 3 + max(0, sx) - ox
        lh = int(math.ceil(b)) + 3 + max(0, sy) - oy
        layer = Image.new("RGBA", (lw, lh), (0, 0, 0, 0))
        draw = ImageDraw.Draw(layer)
        if shadow:
            sc = shadow[2]
            draw.multiline_text((px - ox + sx, py - oy + sy), s, font=f, fill=tuple(sc) + (170,), anchor=anchor,
                                stroke_width=stroke, stroke_fill=tuple(sc) + (170,),
                                spacing=spacing, align=align)
        draw.multiline_text((px - ox, py - oy), s, font=f, fill=tuple(colour[:3]) + (255,), anchor=anchor,
                            stroke_width=stroke, stroke_fill=tuple(stroke_colour[:3]) + (255,),
                            spacing=spacing, align=align)
        self.paste_image(layer, ox, oy)

    def text_width(self, s, size, path=FONT_BOLD):
        return font(size, path).getlength(s)

    def paste_image(self, img, x=0, y=0):
        """Composite a straight-alpha PIL image at pixel (x, y) from the top-left."""
        a = np.asarray(img.convert("RGBA"), dtype=np.float32) / 255.0
        h, w = a.shape[:2]
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.w, x + w), min(self.h, y + h)
        if x0 >= x1 or y0 >= y1:
            return
        src = a[y0 - y:y1 - y, x0 - x:x1 - x]
        dst = self.px[y0:y1, x0:x1]
        sa = src[..., 3:]
        dst[..., :3] = src[..., :3] * sa + dst[..., :3] * (1 - sa)
        dst[..., 3:] = sa + dst[..., 3:] * (1 - sa)

    def paste(self, other, x=0, y=0):
        self.paste_image(other.image(), x, y)

    # -- output
    def image(self):
        a = self.px[..., 3:]
        col = np.where(a > 1e-6, self.px[..., :3] / np.maximum(a, 1e-6), 0.0)
        out = np.concatenate([np.clip(col, 0, 1), np.clip(a, 0, 1)], axis=2)
        out = np.round(out * 255.0).astype(np.uint8)
        out[out[..., 3] == 0] = 0
        return Image.fromarray(out, "RGBA")


def noise(w, h, seed, cell=8.0, octaves=3):
    """Deterministic value noise in 0..1, smooth at the scale of `cell` pixels."""
    rs = np.random.RandomState(seed)
    out = np.zeros((h, w), np.float32)
    amp, total = 1.0, 0.0
    for o in range(octaves):
        c = cell / (2 ** o)
        gw, gh = int(w / c) + 3, int(h / c) + 3
        grid = rs.rand(gh, gw).astype(np.float32)
        ys = np.arange(h, dtype=np.float32) / c
        xs = np.arange(w, dtype=np.float32) / c
        y0 = np.floor(ys).astype(int)
        x0 = np.floor(xs).astype(int)
        ty = ys - y0
        tx = xs - x0
        ty = ty * ty * (3 - 2 * ty)
        tx = tx * tx * (3 - 2 * tx)
        a = grid[y0][:, x0]
        b = grid[y0][:, x0 + 1]
        c_ = grid[y0 + 1][:, x0]
        d = grid[y0 + 1][:, x0 + 1]
        top = a + (b - a) * tx[None, :]
        bot = c_ + (d - c_) * tx[None, :]
        out += amp * (top + (bot - top) * ty[:, None])
        total += amp
        amp *= 0.5
    return out / total


def sheet(frames, cols, rows):
    """Lay frames (PIL images of one size) out row by row from the top-left."""
    fw, fh = frames[0].size
    img = Image.new("RGBA", (fw * cols, fh * rows), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        assert f.size == (fw, fh)
        img.paste(f, ((i % cols) * fw, (i // cols) * fh))
    return img
