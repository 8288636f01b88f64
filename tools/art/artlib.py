"""Small drawing kit for the delivered pictures: anti-aliased shapes from
signed distance functions, gradients, text masks rendered by ImageMagick,
and writers for 24-bit BMP and 32-bit ICO files.  Standard library only."""

import math
import os
import struct
import subprocess

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_SANS = os.path.join(FONT_DIR, "DejaVuSans.ttf")
FONT_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
FONT_COND_BOLD = os.path.join(FONT_DIR, "DejaVuSansCondensed-Bold.ttf")
FONT_MONO_BOLD = os.path.join(FONT_DIR, "DejaVuSansMono-Bold.ttf")


def hexc(s):
    """'#rrggbb' -> (r, g, b) floats 0..1."""
    s = s.lstrip("#")
    return tuple(int(s[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def clamp01(v):
    return 0.0 if v < 0.0 else (1.0 if v > 1.0 else v)


def smooth(t):
    t = clamp01(t)
    return t * t * (3 - 2 * t)


# ---------------------------------------------------------------------------
# Signed distance functions: f(x, y) -> distance (negative inside), plus a
# bounding box so that filling only visits the pixels that can change.

class Shape:
    def __init__(self, f, box):
        self.f = f
        self.box = box  # (x0, y0, x1, y1) in pixels, inclusive-exclusive

    def __or__(self, other):
        a, b = self.f, other.f
        return Shape(lambda x, y: min(a(x, y), b(x, y)), _box_union(self.box, other.box))

    def __sub__(self, other):
        a, b = self.f, other.f
        return Shape(lambda x, y: max(a(x, y), -b(x, y)), self.box)

    def __and__(self, other):
        a, b = self.f, other.f
        return Shape(lambda x, y: max(a(x, y), b(x, y)), self.box)

    def grow(self, r):
        f = self.f
        x0, y0, x1, y1 = self.box
        return Shape(lambda x, y: f(x, y) - r, (x0 - r, y0 - r, x1 + r, y1 + r))

    def ring(self, w):
        """Band of width w centred on the outline."""
        f = self.f
        x0, y0, x1, y1 = self.box
        return Shape(lambda x, y: abs(f(x, y)) - w / 2.0, (x0 - w, y0 - w, x1 + w, y1 + w))

    def moved(self, dx, dy):
        f = self.f
        x0, y0, x1, y1 = self.box
        return Shape(lambda x, y: f(x - dx, y - dy), (x0 + dx, y0 + dy, x1 + dx, y1 + dy))


def _box_union(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def rrect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0, (y1 - y0) / 2.0
    r = min(r, hx, hy)

    def f(x, y):
        qx = abs(x - cx) - hx + r
        qy = abs(y - cy) - hy + r
        out = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return out + min(max(qx, qy), 0.0) - r
    return Shape(f, (x0, y0, x1, y1))


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def segment(ax, ay, bx, by, w):
    """Capsule of width w from a to b."""
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9
    h = w / 2.0

    def f(x, y):
        t = ((x - ax) * dx + (y - ay) * dy) / ll
        t = 0.0 if t < 0 else (1.0 if t > 1 else t)
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - h
    return Shape(f, (min(ax, bx) - h, min(ay, by) - h, max(ax, bx) + h, max(ay, by) + h))


def polyline(points, w):
    s = None
    for a, b in zip(points, points[1:]):
        seg = segment(a[0], a[1], b[0], b[1], w)
        s = seg if s is None else s | seg
    return s


def polygon(points, round_r=0.0):
    """Filled polygon; round_r rounds it by shrinking then growing."""
    pts = list(points)
    n = len(pts)

    def f(x, y):
        d = float("inf")
        inside = False
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            ll = ex * ex + ey * ey or 1e-9
            t = (wx * ex + wy * ey) / ll
            t = 0.0 if t < 0 else (1.0 if t > 1 else t)
            dd = math.hypot(wx - ex * t, wy - ey * t)
            if dd < d:
                d = dd
            if (ay > y) != (by > y):
                xc = ax + (y - ay) * ex / ey
                if x < xc:
                    inside = not inside
        return (-d if inside else d) - round_r
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    r = round_r
    return Shape(f, (min(xs) - r, min(ys) - r, max(xs) + r, max(ys) + r))


def arc(cx, cy, radius, a0, a1, w):
    """Arc of a circle from angle a0 to a1 (degrees, clockwise on screen,
    0 = east), stroke width w, round caps."""
    r0, r1 = math.radians(a0), math.radians(a1)
    p0 = (cx + radius * math.cos(r0), cy + radius * math.sin(r0))
    p1 = (cx + radius * math.cos(r1), cy + radius * math.sin(r1))
    span = (r1 - r0) % (2 * math.pi)
    h = w / 2.0

    def f(x, y):
        ang = (math.atan2(y - cy, x - cx) - r0) % (2 * math.pi)
        if ang <= span:
            return abs(math.hypot(x - cx, y - cy) - radius) - h
        return min(math.hypot(x - p0[0], y - p0[1]), math.hypot(x - p1[0], y - p1[1])) - h
    R = radius + h
    return Shape(f, (cx - R, cy - R, cx + R, cy + R))


# ---------------------------------------------------------------------------
# Paints: a colour, or a function (x, y) -> colour.

def vgrad(y0, y1, stops):
    """Vertical gradient; stops = [(t, colour), ...] with t in 0..1."""
    def p(x, y):
        t = clamp01((y - y0) / float(y1 - y0 or 1))
        for (ta, ca), (tb, cb) in zip(stops, stops[1:]):
            if t <= tb:
                return mix(ca, cb, (t - ta) / ((tb - ta) or 1))
        return stops[-1][1]
    return p


def hgrad(x0, x1, stops):
    g = vgrad(x0, x1, stops)
    return lambda x, y: g(y, x)


def radial(cx, cy, r, inner, outer):
    def p(x, y):
        return mix(inner, outer, smooth(math.hypot(x - cx, y - cy) / r))
    return p


# ---------------------------------------------------------------------------

class Canvas:
    """RGBA picture with straight alpha, values 0..1."""

    def __init__(self, w, h, colour=(0, 0, 0), alpha=1.0):
        self.w, self.h = w, h
        self.px = [[colour[0], colour[1], colour[2], alpha] for _ in range(w * h)]

    def copy(self):
        c = Canvas.__new__(Canvas)
        c.w, c.h = self.w, self.h
        c.px = [p[:] for p in self.px]
        return c

    def crop(self, x, y, w, h):
        c = Canvas(w, h)
        for j in range(h):
            for i in range(w):
                c.px[j * w + i] = self.px[(y + j) * self.w + x + i][:]
        return c

    def paste(self, other, x, y, over=True):
        for j in range(other.h):
            yy = y + j
            if not 0 <= yy < self.h:
                continue
            for i in range(other.w):
                xx = x + i
                if not 0 <= xx < self.w:
                    continue
                s = other.px[j * other.w + i]
                if over:
                    self.blend(xx, yy, s[:3], s[3])
                else:
                    self.px[yy * self.w + xx] = s[:]

    def blend(self, x, y, c, a):
        if a <= 0.0:
            return
        d = self.px[y * self.w + x]
        da = d[3]
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for k in range(3):
            d[k] = (c[k] * a + d[k] * da * (1 - a)) / oa
        d[3] = oa

    def fill(self, shape, paint, alpha=1.0, soft=1.0):
        """Fill a shape; soft is the width of the anti-aliased edge
        (1 pixel for crisp edges, more for glows and shadows)."""
        x0, y0, x1, y1 = shape.box
        pad = int(math.ceil(soft)) + 1
        xa, ya = max(0, int(math.floor(x0)) - pad), max(0, int(math.floor(y0)) - pad)
        xb, yb = min(self.w, int(math.ceil(x1)) + pad), min(self.h, int(math.ceil(y1)) + pad)
        f = shape.f
        solid = not callable(paint)
        for y in range(ya, yb):
            fy = y + 0.5
            for x in range(xa, xb):
                d = f(x + 0.5, fy)
                cov = 0.5 - d / soft
                if cov <= 0.0:
                    continue
                if cov > 1.0:
                    cov = 1.0
                self.blend(x, y, paint if solid else paint(x + 0.5, fy), cov * alpha)

    def noise(self, amount, seed=1, box=None):
        """Fine horizontal brushing: a deterministic brightness jitter."""
        state = seed
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(y0, y1):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            row = ((state >> 8) % 1000) / 1000.0 - 0.5
            for x in range(x0, x1):
                state = (state * 1103515245 + 12345) & 0x7FFFFFFF
                v = (row * 0.7 + (((state >> 8) % 1000) / 1000.0 - 0.5) * 0.3) * amount
                p = self.px[y * self.w + x]
                for k in range(3):
                    p[k] = clamp01(p[k] + v)

    def text(self, x, y, s, size, colour, font=FONT_BOLD, alpha=1.0, spacing=0, anchor="lt"):
        """Draws text whose ink box is placed by anchor (l/c/r, t/m/b)."""
        mw, mh, mask = text_mask(s, size, font, spacing)
        if anchor[0] == "c":
            x -= mw / 2.0
        elif anchor[0] == "r":
            x -= mw
        if anchor[1] == "m":
            y -= mh / 2.0
        elif anchor[1] == "b":
            y -= mh
        x, y = int(round(x)), int(round(y))
        for j in range(mh):
            for i in range(mw):
                a = mask[j * mw + i]
                if a and 0 <= x + i < self.w and 0 <= y + j < self.h:
                    self.blend(x + i, y + j, colour, a * alpha)
        return mw, mh

    def rgb_rows(self, key=None):
        """Rows top-down of (r, g, b) bytes; pixels with alpha below one
        half become the key colour when one is given."""
        rows = []
        for y in range(self.h):
            row = []
            for x in range(self.w):
                p = self.px[y * self.w + x]
                if key is not None and p[3] < 0.5:
                    row.append(key)
                    continue
                row.append(tuple(int(round(clamp01(p[k]) * 255)) for k in range(3)))
            rows.append(row)
        return rows


_text_cache = {}


def text_mask(s, size, font, spacing=0):
    """Anti-aliased coverage mask of a text, trimmed to its ink."""
    key = (s, size, font, spacing)
    if key in _text_cache:
        return _text_cache[key]
    cmd = ["convert", "-background", "black", "-fill", "white", "-font", font,
           "-pointsize", str(size), "-density", "72", "-kerning", str(spacing),
           "label:" + s, "-trim", "+repage", "-depth", "8", "pgm:-"]
    data = subprocess.run(cmd, check=True, stdout=subprocess.PIPE).stdout
    w, h, mask = _parse_pgm(data)
    _text_cache[key] = (w, h, mask)
    return w, h, mask


def _parse_pgm(data):
    fields = []
    i = 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            while data[i:i + 1] != b"\n":
                i += 1
            continue
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(data[i:j])
        i = j
    i += 1
    if fields[0] != b"P5":
        raise ValueError("not a binary PGM")
    w, h, mx = int(fields[1]), int(fields[2]), int(fields[3])
    raw = data[i:i + w * h]
    return w, h, [v / float(mx) for v in raw]


# ---------------------------------------------------------------------------
# File writers

def bmp24(rows):
    """24-bit bottom-up BMP from top-down rows of (r, g, b)."""
    h = len(rows)
    w = len(rows[0])
    stride = (w * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - w * 3)
        body += line
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + bytes(body)


def save_bmp(path, canvas, key=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(bmp24(canvas.rgb_rows(key)))


def load_bmp(path):
    """A 24-bit bottom-up BMP written by save_bmp, as an opaque canvas."""
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    w, h = struct.unpack_from("<ii", data, 18)
    stride = (w * 3 + 3) & ~3
    c = Canvas(w, h)
    for y in range(h):
        row = offset + (h - 1 - y) * stride
        for x in range(w):
            b, g, r = data[row + 3 * x: row + 3 * x + 3]
            c.px[y * w + x] = [r / 255.0, g / 255.0, b / 255.0, 1.0]
    return c


def ico32(canvases):
    """Icon file with one 32-bit BGRA image (plus AND mask) per canvas."""
    images = []
    for c in canvases:
        w, h = c.w, c.h
        xor = bytearray()
        for y in reversed(range(h)):
            for x in range(w):
                p = c.px[y * w + x]
                xor += bytes((int(round(clamp01(p[2]) * 255)), int(round(clamp01(p[1]) * 255)),
                              int(round(clamp01(p[0]) * 255)), int(round(clamp01(p[3]) * 255))))
        mstride = ((w + 31) // 32) * 4
        andm = bytearray()
        for y in reversed(range(h)):
            line = bytearray(mstride)
            for x in range(w):
                if c.px[y * w + x][3] < 0.5:
                    line[x // 8] |= 0x80 >> (x % 8)
            andm += line
        hdr = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(andm), 0, 0, 0, 0)
        images.append((w, h, hdr + bytes(xor) + bytes(andm)))
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for w, h, data in images:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, _, data in images:
        out += data
    return bytes(out)
