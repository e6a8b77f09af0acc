"""Tiny anti-aliased rasteriser: signed-distance shapes on an RGBA canvas, PNG out.

Coordinates are pixels with the origin at the top-left corner and y pointing
down, so "up" in the game (the facing direction) is towards smaller y.
"""
import math
import struct
import zlib


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def hexc(text, alpha=1.0):
    text = text.lstrip("#")
    return (int(text[0:2], 16) / 255, int(text[2:4], 16) / 255,
            int(text[4:6], 16) / 255, alpha)


def mix(c1, c2, t):
    t = clamp(t)
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


# --- signed distance functions: negative inside, in pixels -----------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(cx, cy, hw, hh, r=0.0):
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        out = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return out + min(max(qx, qy), 0.0) - r
    return d


def segment(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9

    def d(x, y):
        t = clamp(((x - ax) * dx + (y - ay) * dy) / ll)
        return math.hypot(x - ax - dx * t, y - ay - dy * t) - r
    return d


def polygon(pts):
    n = len(pts)

    def d(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            t = clamp(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey))
            best = min(best, math.hypot(x - ax - ex * t, y - ay - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (ey or 1e-9):
                inside = not inside
        return -best if inside else best
    return d


def ring(sdf, width):
    return lambda x, y: abs(sdf(x, y)) - width / 2


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def grow(sdf, by):
    return lambda x, y: sdf(x, y) - by


def rotated(sdf, cx, cy, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))

    def d(x, y):
        dx, dy = x - cx, y - cy
        return sdf(cx + dx * c + dy * s, cy - dx * s + dy * c)
    return d


# --- value noise, periodic so that tiles wrap ------------------------------

class Noise:
    def __init__(self, rng, period):
        self.period = period
        self.grid = [rng.random() for _ in range(period * period)]

    def at(self, x, y):
        p = self.period
        x0, y0 = math.floor(x), math.floor(y)
        fx, fy = x - x0, y - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        g = self.grid

        def v(i, j):
            return g[(j % p) * p + (i % p)]
        top = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * fx
        bot = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * fx
        return top + (bot - top) * fy


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def blend(self, i, r, g, b, a):
        if a <= 0:
            return
        p = self.px[i]
        da = p[3] * (1 - a)
        oa = a + da
        p[0] = (r * a + p[0] * da) / oa
        p[1] = (g * a + p[1] * da) / oa
        p[2] = (b * a + p[2] * da) / oa
        p[3] = oa

    def fill(self, sdf, color, alpha=1.0, bbox=None, soft=1.0):
        """Paints where sdf < 0, with a `soft`-pixel anti-aliased edge.

        `color` is an RGBA tuple or a function (x, y) -> RGBA."""
        x0, y0, x1, y1 = bbox or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        fn = color if callable(color) else None
        for y in range(y0, y1):
            cy = y + 0.5
            for x in range(x0, x1):
                cx = x + 0.5
                cov = clamp(0.5 - sdf(cx, cy) / soft)
                if cov <= 0:
                    continue
                r, g, b, a = fn(cx, cy) if fn else color
                self.blend(y * self.w + x, r, g, b, a * alpha * cov)

    def paint(self, fn):
        """Blends fn(x, y) -> RGBA or None over every pixel."""
        for y in range(self.h):
            for x in range(self.w):
                c = fn(x + 0.5, y + 0.5)
                if c:
                    self.blend(y * self.w + x, *c)

    def draw(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                tx, ty = x + ox, y + oy
                if 0 <= tx < self.w and 0 <= ty < self.h:
                    self.blend(ty * self.w + tx, *other.px[y * other.w + x])

    def png(self):
        rows = bytearray()
        for y in range(self.h):
            rows.append(0)
            for p in self.px[y * self.w:(y + 1) * self.w]:
                a = p[3]
                if a < 1 / 510:
                    rows += b"\0\0\0\0"
                else:
                    rows += bytes(int(clamp(c) * 255 + 0.5) for c in p)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
        head = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head)
                + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
