#!/usr/bin/env python3
"""Makes the game's models and their textures.

Writes glTF 2.0 binary models (content/assets/models/<name>.glb) and PNG textures
(content/assets/textures/<name>.png): each fruit with its skin texture and the flesh texture its
cut face shows, the swords of the shop, and the enemy figures (two bodies and an arm, with a
picture per look); and the slow-motion vignette (content/assets/ui). Everything is generated
here from a few numbers, so a shape is changed in one place and the files are made again:

    python3 tools/make_models.py

Models are written in glTF's own convention (right-handed, +Y up, counter-clockwise front faces,
texture rows from the top); the engine's loader turns them into its left-handed space. Each model
is one mesh with one texture: the parts of a fruit (body, stem, leaf) read their colours from
separate regions of the same skin picture, so the slicer sees one sub-mesh and adds the cut face
as the second. The parts of a fruit are closed solids that touch or nearly touch but never
overlap: the slicer treats a loop inside another as a hole in the cut face.
"""
import json
import math
import os
import random
import struct
import zlib

from make_items import SWORD_GUARDS, SWORDS

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
MODELS = os.path.join(ROOT, "content", "assets", "models")
TEXTURES = os.path.join(ROOT, "content", "assets", "textures")

# Skin texture layout: the body takes u in [0, BODY_U]; small parts sample fixed spots on the right.
BODY_U = 0.75
STEM_UV = (0.875, 0.25)
LEAF_UV = (0.875, 0.75)
SKIN_SIZE = 64
FLESH_SIZE = 128


# ---------------------------------------------------------------------------------------------
# Geometry

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def normalize(a):
    length = math.sqrt(dot(a, a))
    return (a[0] / length, a[1] / length, a[2] / length) if length > 1e-12 else (0.0, 1.0, 0.0)


class Builder:
    """Vertices and triangles of one closed mesh, wound counter-clockwise seen from outside."""

    def __init__(self):
        self.positions = []
        self.uvs = []
        self.hints = []
        self.triangles = []

    def vertex(self, p, uv, outward=None):
        """Adds a vertex; `outward`, where given, is a direction away from the solid there, which
        orients the triangles of bent shapes whose centre is not inside every part."""
        self.positions.append(tuple(float(c) for c in p))
        self.uvs.append((float(uv[0]), float(uv[1])))
        self.hints.append(outward)
        return len(self.positions) - 1

    def grid(self, rows, uv_of=None):
        """Joins rings of vertex indices (each ring closed by a repeated seam vertex) with quads.
        The outward side is found per part from its centre, so callers need not mind the order."""
        start = len(self.triangles)
        # A ring shrunk to a point (a pole) becomes one vertex with a fan round it: no triangle
        # without area, no corner shared by many coincident vertices.
        rows = [[r[0]] * len(r) if self.collapsed(r) else r for r in rows]
        for i in range(len(rows) - 1):
            a, b = rows[i], rows[i + 1]
            for j in range(len(a) - 1):
                for t in ((a[j], b[j], a[j + 1]), (a[j + 1], b[j], b[j + 1])):
                    if len(set(t)) == 3:
                        self.triangles.append(t)
        self.orient(start)

    def collapsed(self, ring):
        first = self.positions[ring[0]]
        return all(max(abs(self.positions[i][k] - first[k]) for k in range(3)) < 1e-9 for i in ring)

    def orient(self, start):
        """Turns the triangles from `start` on so each faces away from the part's centre."""
        used = {i for t in self.triangles[start:] for i in t}
        if not used:
            return
        centre = [sum(self.positions[i][k] for i in used) / len(used) for k in range(3)]
        for n in range(start, len(self.triangles)):
            a, b, c = self.triangles[n]
            pa, pb, pc = self.positions[a], self.positions[b], self.positions[c]
            normal = cross(sub(pb, pa), sub(pc, pa))
            hints = [self.hints[i] for i in (a, b, c)]
            if all(h is not None for h in hints):
                away = tuple(sum(h[k] for h in hints) for k in range(3))
            else:
                away = sub([(pa[k] + pb[k] + pc[k]) / 3 for k in range(3)], centre)
            if dot(normal, away) < 0:
                self.triangles[n] = (a, c, b)

    def normals(self):
        """Smooth normals: face normals summed over every vertex at the same spot (across UV
        seams too), so a seam shows no crease."""
        sums = {}
        key = [tuple(round(c, 5) for c in p) for p in self.positions]
        for a, b, c in self.triangles:
            pa, pb, pc = self.positions[a], self.positions[b], self.positions[c]
            n = cross(sub(pb, pa), sub(pc, pa))
            for i in (a, b, c):
                s = sums.setdefault(key[i], [0.0, 0.0, 0.0])
                s[0] += n[0]
                s[1] += n[1]
                s[2] += n[2]
        return [normalize(sums[k]) for k in key]


def catmull(points, steps):
    """A smooth curve through 2D points (Catmull-Rom), `steps` samples per span, ends included."""
    out = []
    for i in range(len(points) - 1):
        p0 = points[max(i - 1, 0)]
        p1, p2 = points[i], points[i + 1]
        p3 = points[min(i + 2, len(points) - 1)]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[k]) + (-p0[k] + p2[k]) * t + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2 +
                                    (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3) for k in range(2)))
    out.append(points[-1])
    return out


def revolve(b, profile, segments=24, radial=None, u_span=(0.0, BODY_U), v_span=(0.0, 1.0), frame=None):
    """A surface of revolution about Y from (radius, height) points, bottom pole to top pole.
    `radial(angle, t)` scales the radius around the ring (creases, lobes); `frame(p)` moves each
    point afterwards (bends, turns). The texture wraps once round in u; v runs bottom to top."""
    rows = []
    n = len(profile)
    for i, (r, y) in enumerate(profile):
        t = i / (n - 1)
        ring = []
        for j in range(segments + 1):
            angle = 2 * math.pi * j / segments
            scale = radial(angle, t) if radial else 1.0
            p = (r * scale * math.cos(angle), y, r * scale * math.sin(angle))
            if frame:
                p = frame(p)
            uv = (u_span[0] + (u_span[1] - u_span[0]) * j / segments, v_span[1] - (v_span[1] - v_span[0]) * t)
            ring.append(b.vertex(p, uv))
        rows.append(ring)
    b.grid(rows)


def ellipsoid(b, centre, radii, segments=10, rings=7, uv=(0.5, 0.5), turn=None):
    """A small closed blob (stems, leaves, nubs) of one texture colour."""
    rows = []
    for i in range(rings + 1):
        phi = math.pi * i / rings
        ring = []
        for j in range(segments + 1):
            theta = 2 * math.pi * j / segments
            p = (radii[0] * math.sin(phi) * math.cos(theta), -radii[1] * math.cos(phi), radii[2] * math.sin(phi) * math.sin(theta))
            if turn:
                p = turn(p)
            ring.append(b.vertex((p[0] + centre[0], p[1] + centre[1], p[2] + centre[2]), uv))
        rows.append(ring)
    b.grid(rows)


def rotate_z(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return lambda p: (p[0] * c - p[1] * s, p[0] * s + p[1] * c, p[2])


def rotate_x(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return lambda p: (p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c)


def stem(b, base, height, radius, lean, uv=STEM_UV, segments=8):
    """A thin closed stalk from `base` leaning by `lean` degrees toward +X."""
    turn = rotate_z(-lean)
    rows = []
    for i, (r, y) in enumerate([(0.0, 0.0), (radius, 0.0), (radius * 0.8, height), (0.0, height)]):
        ring = []
        for j in range(segments + 1):
            a = 2 * math.pi * j / segments
            p = turn((r * math.cos(a), y, r * math.sin(a)))
            ring.append(b.vertex((p[0] + base[0], p[1] + base[1], p[2] + base[2]), uv))
        rows.append(ring)
    b.grid(rows)


def leaf(b, base, length, width, angle, uv=LEAF_UV, segments=12, rings=6):
    """A flattened almond-shaped leaf pointing away from `base` at `angle` degrees from +X."""
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def turn(p):
        x, y, z = p[0] + length / 2, p[1], p[2]
        return (x * c - z * s, y + x * 0.35, x * s + z * c)

    ellipsoid(b, base, (length / 2, width * 0.12, width / 2), segments, rings, uv, turn)


def apple():
    b = Builder()
    profile = catmull([(0.0, -0.36), (0.14, -0.43), (0.3, -0.45), (0.44, -0.36), (0.51, -0.16), (0.52, 0.05),
                       (0.47, 0.25), (0.36, 0.38), (0.2, 0.43), (0.08, 0.37), (0.0, 0.32)], 3)
    revolve(b, profile, 28, radial=lambda a, t: 1.0 + 0.025 * math.cos(5 * a) * math.sin(math.pi * t))
    stem(b, (0.0, 0.33, 0.0), 0.22, 0.04, 12)
    leaf(b, (0.1, 0.47, 0.0), 0.26, 0.14, 30)
    return b


def pear():
    b = Builder()
    profile = catmull([(0.0, -0.48), (0.22, -0.5), (0.4, -0.4), (0.46, -0.22), (0.43, -0.03), (0.35, 0.13),
                       (0.28, 0.28), (0.23, 0.41), (0.12, 0.51), (0.0, 0.53)], 3)
    revolve(b, profile, 26)
    stem(b, (0.0, 0.545, 0.0), 0.15, 0.025, 20)
    return b


def peach():
    b = Builder()
    profile = catmull([(0.0, -0.46), (0.3, -0.42), (0.48, -0.2), (0.51, 0.05), (0.43, 0.3), (0.24, 0.45),
                       (0.06, 0.52), (0.0, 0.54)], 3)
    # The crease down one side.
    revolve(b, profile, 28, radial=lambda a, t: 1.0 - 0.07 * math.exp(-((a - math.pi / 2) ** 2) / 0.03) * math.sin(math.pi * t))
    leaf(b, (0.02, 0.57, 0.0), 0.22, 0.12, 200)
    return b


def orange():
    b = Builder()
    profile = [(0.5 * math.sin(math.pi * i / 14), -0.47 * math.cos(math.pi * i / 14)) for i in range(15)]
    revolve(b, profile, 28)
    ellipsoid(b, (0.0, 0.5, 0.0), (0.06, 0.025, 0.06), 8, 4, STEM_UV)
    return b


def lemon():
    b = Builder()
    profile = catmull([(0.0, -0.56), (0.07, -0.5), (0.28, -0.33), (0.37, 0.0), (0.28, 0.33), (0.07, 0.5),
                       (0.0, 0.56)], 3)
    revolve(b, profile, 24, frame=rotate_z(90))
    return b


def watermelon():
    b = Builder()
    profile = [(0.5 * math.sin(math.pi * i / 16), -0.62 * math.cos(math.pi * i / 16)) for i in range(17)]
    revolve(b, profile, 28, frame=rotate_z(90))
    ellipsoid(b, (0.655, 0.0, 0.0), (0.03, 0.03, 0.03), 6, 4, STEM_UV)
    return b


def banana():
    """A bent, slightly five-sided fruit swept along an arc, with dark tips."""
    b = Builder()
    rows = []
    steps, segments = 24, 20
    arc = math.radians(80)
    bend = 0.78
    for i in range(steps + 1):
        t = i / steps
        a = -arc / 2 + arc * t
        centre = (bend * math.sin(a), bend * (1 - math.cos(a)) - 0.1, 0.0)
        tangent = (math.cos(a), math.sin(a), 0.0)
        side = (-tangent[1], tangent[0], 0.0)
        r = 0.12 * math.sin(math.pi * t) ** 0.45
        ring = []
        for j in range(segments + 1):
            phi = 2 * math.pi * j / segments
            ridge = 1.0 + 0.06 * math.cos(5 * phi)
            radial = (side[0] * math.cos(phi), side[1] * math.cos(phi), math.sin(phi))
            p = tuple(centre[k] + radial[k] * r * ridge for k in range(3))
            end = -1.0 if i == 0 else (1.0 if i == steps else 0.0)
            out = tuple(radial[k] + tangent[k] * end * 2.0 for k in range(3))
            ring.append(b.vertex(p, (BODY_U * j / segments, 1.0 - t), out))
        rows.append(ring)
    b.grid(rows)
    return b


def sword(blade_length, blade_width, guard=0.13):
    """A straight sword along +X: a pointed blade with a central ridge, a cross guard, a wrapped
    grip and a round pommel; `guard` is half the guard's width. Texture spots: blade, guard, grip,
    pommel."""
    b = Builder()
    w, thick, guard_x = blade_width / 2, 0.012, 0.0
    # Blade: a diamond cross-section that narrows to the tip.
    start = len(b.triangles)
    rows = []
    for i, x in enumerate([0.03, 0.03 + blade_length * 0.8, 0.03 + blade_length]):
        s = 1.0 if i < 2 else 0.0
        ring = [b.vertex((x, 0.0, w * s), (0.2, 0.2)), b.vertex((x, thick * s + 0.0005 * s, 0.0), (0.2, 0.2)),
                b.vertex((x, 0.0, -w * s), (0.2, 0.2)), b.vertex((x, -thick * s - 0.0005 * s, 0.0), (0.2, 0.2))]
        ring.append(ring[0])
        rows.append(ring)
    base = b.vertex((0.03, 0.0, 0.0), (0.2, 0.2))
    b.grid(rows)
    for j in range(4):
        b.triangles.append((base, rows[0][j], rows[0][j + 1]))
    b.orient(start)
    # Guard, grip and pommel.
    ellipsoid(b, (guard_x, 0.0, 0.0), (0.022, 0.03, guard), 8, 5, (0.7, 0.2))
    start = len(b.triangles)
    rows = []
    for r, x in [(0.0, -0.02), (0.026, -0.02), (0.022, -0.1), (0.026, -0.18), (0.0, -0.18)]:
        ring = []
        for j in range(11):
            a = 2 * math.pi * j / 10
            ring.append(b.vertex((x, r * math.cos(a), r * math.sin(a)), (0.2, 0.7)))
        rows.append(ring)
    b.grid(rows)
    ellipsoid(b, (-0.2, 0.0, 0.0), (0.035, 0.035, 0.035), 8, 5, (0.7, 0.7))
    return b


# ---------------------------------------------------------------------------------------------
# Figures: the friendly enemies that hold the fruit and throw it
#
# Built in the engine's own axes (x to the figure's right, y up, z out of its face) with the feet
# at the origin; write_figure mirrors them into glTF's. The body and head are one surface of
# revolution whose picture (FIGURE_TEX) wraps once round it: the face and the belly are painted
# where they fall on the surface, so the picture needs no more than two triangles per feature.
# The small parts (feet, mittens, leaf, hat) sample flat spots along the picture's bottom row.
# The arms are models of their own, hung from the shoulder (their origin) along -y, so a
# template can swing them.

FIGURE_TEX = 128
FIGURE_SPOT_V = 0.9375          # the spots' row: v in [0.875, 1]
FIGURE_NECK_V = 0.625           # the head takes v in [0, 0.625], the body [0.625, 0.875]
SPOTS = ("body", "mitten", "feet", "accent", "stem", "accent_dark", "body", "body")

# The two shapes: a round one with a leaf sprout and a gnome with a pointed hat. Profiles are
# (radius, height) from the bottom pole to the top pole; `neck` splits the picture's rows.
FIGURE_SHAPES = {
    "round": dict(neck=1.34, top=2.44, profile=[
        (0.0, 0.1), (0.44, 0.16), (0.58, 0.56), (0.49, 1.02), (0.34, 1.3), (0.42, 1.46),
        (0.53, 1.84), (0.42, 2.24), (0.0, 2.44)]),
    "gnome": dict(neck=1.3, top=2.36, profile=[
        (0.0, 0.1), (0.48, 0.16), (0.57, 0.56), (0.43, 1.06), (0.32, 1.28), (0.4, 1.42),
        (0.51, 1.78), (0.42, 2.16), (0.0, 2.36)]),
}

# Where the face sits (front view: x across, y up) and how big its parts are.
EYE_X, EYE_Y = 0.17, 1.98
FIGURE_ARM_LENGTH = 0.58        # shoulder to the start of the mitten

# Each look: its shape and colours (body, accent: the leaf or the hat). The course generator
# finds a figure's look by its body colour.
FIGURES = {
    "plum": dict(shape="round", body="#9B6BD6", accent="#5DBB3F"),
    "cherry": dict(shape="gnome", body="#E0605A", accent="#3E6FD8"),
    "sky": dict(shape="round", body="#5AA9E6", accent="#F2A93B"),
    "apricot": dict(shape="gnome", body="#E68A5A", accent="#7A4FC9"),
    "lime": dict(shape="round", body="#8FD46A", accent="#E8577D"),
}


def spot_uv(name):
    return ((SPOTS.index(name) + 0.5) / len(SPOTS), FIGURE_SPOT_V)


def figure_v(y, shape):
    """The picture row of height `y` on the body: the head gets most of the rows."""
    neck, top = shape["neck"], shape["top"]
    if y >= neck:
        return FIGURE_NECK_V * (top - y) / (top - neck)
    return FIGURE_NECK_V + (FIGURE_SPOT_V - 0.0625 - FIGURE_NECK_V) * (neck - y) / neck


def figure_profile(shape):
    return catmull(shape["profile"], 2)


def figure_radius(profile, y):
    """The body's radius at height `y` (the profile is sampled bottom to top)."""
    for (r0, y0), (r1, y1) in zip(profile, profile[1:]):
        if y0 <= y <= y1 and y1 > y0:
            return r0 + (r1 - r0) * (y - y0) / (y1 - y0)
    return 0.0


def figure_body(look):
    shape = FIGURE_SHAPES[look["shape"]]
    b = Builder()
    profile = figure_profile(shape)
    segments = 14
    rows = []
    for r, y in profile:
        ring = []
        for j in range(segments + 1):
            a = 2 * math.pi * j / segments
            ring.append(b.vertex((r * math.cos(a), y, r * math.sin(a)), (j / segments, figure_v(y, shape))))
        rows.append(ring)
    b.grid(rows)
    # Feet peeking out in front.
    for side in (-1, 1):
        ellipsoid(b, (side * 0.22, 0.09, 0.14), (0.17, 0.1, 0.24), 7, 4, spot_uv("feet"))
    top = shape["top"]
    if look["shape"] == "round":
        stem(b, (0.0, top - 0.03, 0.0), 0.16, 0.04, 14, spot_uv("stem"), segments=5)
        leaf(b, (0.05, top + 0.08, 0.0), 0.3, 0.16, 25, spot_uv("accent"), segments=8, rings=4)
    else:
        # A pointed hat with a rolled brim, its tip bent back.
        def bend(p):
            lift = max(0.0, p[1] - (top - 0.2))
            return (p[0], p[1], p[2] - 0.35 * lift * lift)

        hat = [(0.0, top - 0.24), (0.5, top - 0.22), (0.53, top - 0.14), (0.42, top - 0.06), (0.42, top - 0.06),
               (0.3, top + 0.17), (0.18, top + 0.38), (0.07, top + 0.58), (0.0, top + 0.68)]
        rows = []
        for i, (r, y) in enumerate(hat):
            uv = spot_uv("accent_dark" if i < 4 else "accent")
            ring = [b.vertex(bend((r * math.cos(2 * math.pi * j / 12), y, r * math.sin(2 * math.pi * j / 12))), uv)
                    for j in range(13)]
            rows.append(ring)
        b.grid(rows)
    return b


def figure_arm():
    """An arm hanging from the shoulder along -y, ending in a round mitten with a thumb."""
    b = Builder()
    length = FIGURE_ARM_LENGTH
    rows = []
    for r, y in [(0.0, 0.1), (0.09, 0.08), (0.12, 0.0), (0.1, -length * 0.5), (0.085, -length),
                 (0.0, -length - 0.02)]:
        rows.append([b.vertex((r * math.cos(2 * math.pi * j / 8), y, r * math.sin(2 * math.pi * j / 8)),
                              spot_uv("body")) for j in range(9)])
    b.grid(rows)
    ellipsoid(b, (0.0, -length - 0.1, 0.0), (0.14, 0.13, 0.12), 8, 5, spot_uv("mitten"))
    ellipsoid(b, (-0.11, -length - 0.04, 0.05), (0.05, 0.07, 0.05), 5, 3, spot_uv("mitten"))
    return b


def write_figure(path, b):
    """Writes a figure part built in the engine's axes: z is mirrored into glTF's and each
    triangle's turn swapped, which the loader undoes."""
    b.positions = [(p[0], p[1], -p[2]) for p in b.positions]
    b.hints = [None if h is None else (h[0], h[1], -h[2]) for h in b.hints]
    b.triangles = [(t[0], t[2], t[1]) for t in b.triangles]
    write_glb(path, b)


# ---------------------------------------------------------------------------------------------
# Pictures

def png(path, width, height, pixel):
    """Writes an RGBA PNG; `pixel(x, y)` gives (r, g, b, a) in 0..255, row 0 at the top."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y)))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(a[k] + (b[k] - a[k]) * t for k in range(3))


def shade(c, f):
    return tuple(min(255, c[k] * f) for k in range(3))


def skin_texture(path, body, stem="#5B3A1E", leaf="#3F8F2F", look=None):
    """The skin picture: the body pattern left of BODY_U, stem and leaf colours to the right.
    `look(u, v, base)` paints the body; u runs round the fruit, v from top (0) to bottom (1)."""
    rng = random.Random(os.path.basename(path))  # the same grain in every checkout
    grain = [[rng.random() for _ in range(SKIN_SIZE)] for _ in range(SKIN_SIZE)]
    base, stem_c, leaf_c = hex_rgb(body), hex_rgb(stem), hex_rgb(leaf)

    def pixel(x, y):
        u, v = (x + 0.5) / SKIN_SIZE, (y + 0.5) / SKIN_SIZE
        if 0.8 < u < 0.95 and 0.05 < v < 0.95 and abs(v - 0.5) > 0.05:
            return stem_c + (255,) if v < 0.5 else leaf_c + (255,)
        # Margins round the small parts' spots carry the body's edge, so filtering across the
        # body's seam (and the wrap at u = 0) picks up no stem or leaf colour.
        body_u = min(u / BODY_U, 1.0) if u <= 0.875 else 0.0
        c = look(body_u, v, base, grain[y][x]) if look else base
        return tuple(c) + (255,)

    png(path, SKIN_SIZE, SKIN_SIZE, pixel)


def flesh_texture(path, flesh, rind, rind_width=0.08, inner=None, paint=None):
    """The cut face: flesh inside, the skin's rind at the edge of the inscribed circle, then
    whatever `paint(dx, dy, r, colour)` adds (seeds, segments, a stone). The slicer maps the cut
    outline's extent to the whole picture, so the circle follows the fruit's own section."""
    flesh_c, rind_c = hex_rgb(flesh), hex_rgb(rind)
    inner_c = hex_rgb(inner) if inner else None

    def pixel(x, y):
        dx, dy = (x + 0.5) / FLESH_SIZE * 2 - 1, (y + 0.5) / FLESH_SIZE * 2 - 1
        r = math.sqrt(dx * dx + dy * dy)
        if r > 1.0 - rind_width:
            c = rind_c
        elif inner_c and r > 1.0 - rind_width * 2.2:
            c = inner_c
        else:
            c = mix(flesh_c, shade(flesh_c, 0.9), r * 0.6)
        if paint:
            c = paint(dx, dy, r, c)
        return tuple(c) + (255,)

    png(path, FLESH_SIZE, FLESH_SIZE, pixel)


def seeds(count, ring, size, colour, elongate=1.8):
    """Teardrop seeds set round a ring, pointing at the centre."""
    c = hex_rgb(colour)

    def paint(dx, dy, r, base):
        for k in range(count):
            a = 2 * math.pi * k / count
            sx, sy = ring * math.cos(a), ring * math.sin(a)
            # Seed frame: along the radius, across it.
            px, py = dx - sx, dy - sy
            along = px * math.cos(a) + py * math.sin(a)
            across = -px * math.sin(a) + py * math.cos(a)
            if (along / (size * elongate)) ** 2 + (across / size) ** 2 < 1.0:
                return c
        return base

    return paint


def segments(count, line, colour):
    """Radial segment walls of citrus, with a pale centre."""
    c = hex_rgb(colour)

    def paint(dx, dy, r, base):
        if r < 0.08:
            return c
        a = math.atan2(dy, dx) % (2 * math.pi / count)
        d = min(a, 2 * math.pi / count - a) * r
        if d < line and r < 0.86:
            return c
        # Juice sacs: a faint radial grain.
        return shade(base, 0.96 + 0.05 * math.sin(r * 60.0))

    return paint


def stone(radius, colour):
    c = hex_rgb(colour)

    def paint(dx, dy, r, base):
        if math.sqrt((dx / 0.8) ** 2 + dy * dy) < radius:
            return shade(c, 0.85 + 0.2 * math.sin(dx * 40) * math.sin(dy * 40))
        return base

    return paint


# ---------------------------------------------------------------------------------------------
# Files

def centre_on_volume(b):
    """Moves the mesh so the centre of its enclosed volume is the origin: the collider's centre,
    and where a cut through the fruit's middle passes, so both halves are a real share."""
    volume, c = 0.0, [0.0, 0.0, 0.0]
    for a, b2, c2 in b.triangles:
        pa, pb, pc = b.positions[a], b.positions[b2], b.positions[c2]
        v = dot(pa, cross(pb, pc)) / 6.0
        volume += v
        for k in range(3):
            c[k] += v * (pa[k] + pb[k] + pc[k]) / 4.0
    if abs(volume) < 1e-12:
        return
    shift = [ck / volume for ck in c]
    b.positions = [tuple(p[k] - shift[k] for k in range(3)) for p in b.positions]


def write_glb(path, b):
    normals = b.normals()
    vertex_count = len(b.positions)
    pos = b"".join(struct.pack("<3f", *p) for p in b.positions)
    nor = b"".join(struct.pack("<3f", *n) for n in normals)
    uvs = b"".join(struct.pack("<2f", *t) for t in b.uvs)
    index_format = "<H" if vertex_count < 65536 else "<I"
    idx = b"".join(struct.pack(index_format, i) for t in b.triangles for i in t)
    while len(idx) % 4:
        idx += b"\x00"
    blob = pos + nor + uvs + idx
    lo = [min(p[k] for p in b.positions) for k in range(3)]
    hi = [max(p[k] for p in b.positions) for k in range(3)]
    views, offset = [], 0
    for data, target in ((pos, 34962), (nor, 34962), (uvs, 34962), (idx, 34963)):
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(data), "target": target})
        offset += len(data)
    gltf = {
        "asset": {"version": "2.0", "generator": "tools/make_models.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"mesh": 0, "name": os.path.splitext(os.path.basename(path))[0]}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3,
                                    "mode": 4}]}],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": vertex_count, "type": "VEC3", "min": lo, "max": hi},
            {"bufferView": 1, "componentType": 5126, "count": vertex_count, "type": "VEC3"},
            {"bufferView": 2, "componentType": 5126, "count": vertex_count, "type": "VEC2"},
            {"bufferView": 3, "componentType": 5123 if index_format == "<H" else 5125,
             "count": len(b.triangles) * 3, "type": "SCALAR"},
        ],
        "bufferViews": views,
        "buffers": [{"byteLength": len(blob)}],
    }
    text = json.dumps(gltf, separators=(",", ":")).encode()
    while len(text) % 4:
        text += b" "
    body = struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(blob), 0x004E4942) + blob
    with open(path, "wb") as f:
        f.write(struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body)


def speckle(amount, dark=0.85):
    return lambda u, v, base, g: shade(base, dark) if g > 1 - amount else shade(base, 0.97 + 0.06 * g)


def fruits():
    """Name -> (model, skin look, flesh look)."""
    def apple_skin(u, v, base, g):
        # A yellow-green blush near the top, streaks downward, pale speckles.
        c = mix(base, hex_rgb("#E8A33A"), max(0.0, 0.45 - v) * 0.8 * (0.6 + 0.4 * math.sin(u * 40)))
        return mix(c, (255, 240, 200), 0.5) if g > 0.97 else shade(c, 0.95 + 0.08 * g)

    def watermelon_skin(u, v, base, g):
        stripe = 0.5 + 0.5 * math.sin(u * 2 * math.pi * 9 + 0.8 * math.sin(v * 9.0))
        return mix(hex_rgb("#9CCC65"), base, 0.35 + 0.65 * (stripe > 0.45))

    def orange_skin(u, v, base, g):
        return shade(base, 0.86) if g > 0.82 else shade(base, 1.0 + 0.05 * g)

    def banana_skin(u, v, base, g):
        tip = min(v, 1 - v)
        c = base if tip > 0.06 else mix(hex_rgb("#5B3A1E"), base, tip / 0.06)
        return shade(c, 0.8) if g > 0.985 else shade(c, 0.96 + 0.05 * math.cos(u * 2 * math.pi * 5))

    def peach_skin(u, v, base, g):
        blush = max(0.0, math.cos(u * 2 * math.pi) * 0.5 + 0.1) * (1 - v * 0.6) * 0.7
        return shade(mix(base, hex_rgb("#E2553E"), blush), 0.97 + 0.05 * g)

    def lemon_skin(u, v, base, g):
        return shade(base, 0.9) if g > 0.9 else shade(base, 1.0 + 0.04 * g)

    def pear_skin(u, v, base, g):
        c = mix(base, hex_rgb("#E3B23C"), max(0.0, v - 0.5) * 0.5)
        return shade(c, 0.75) if g > 0.96 else c

    return {
        "apple": (apple, apple_skin, dict(rind="#C8102E", rind_width=0.05,
                                          paint=seeds(5, 0.2, 0.06, "#3B2314"))),
        "orange": (orange, orange_skin, dict(rind="#F28C28", rind_width=0.07, inner="#FFF1D6",
                                             paint=segments(10, 0.012, "#FFE9C2"))),
        "watermelon": (watermelon, watermelon_skin, dict(rind="#2E7D32", rind_width=0.06, inner="#F4F1D9",
                                                         paint=seeds(9, 0.55, 0.035, "#1B1B1B"))),
        "banana": (banana, banana_skin, dict(rind="#F7D43B", rind_width=0.08,
                                             paint=seeds(3, 0.12, 0.03, "#9C7A45", 1.0))),
        "peach": (peach, peach_skin, dict(rind="#E98A6A", rind_width=0.05, paint=stone(0.32, "#9A3B22"))),
        "pear": (pear, pear_skin, dict(rind="#B5C935", rind_width=0.05, paint=seeds(4, 0.16, 0.055, "#4A2E18"))),
        "lemon": (lemon, lemon_skin, dict(rind="#F5E027", rind_width=0.07, inner="#FFFBE6",
                                          paint=segments(9, 0.012, "#FFFBE6"))),
    }


def vignette(path):
    """The slow-motion vignette (content/assets/ui): white, clear in the middle and thickening
    toward the edges; the game tints it and fades it in while time runs slow."""
    size = 64

    def pixel(x, y):
        dx, dy = (x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1
        r = math.sqrt(dx * dx + dy * dy) / math.sqrt(2)
        t = min(1.0, max(0.0, (r - 0.35) / 0.6))
        return (255, 255, 255, 255 * t * t * (3 - 2 * t))

    png(path, size, size, pixel)


def fruit_colours():
    """Skin and flesh colours from the fruit table (the table is the one place they are set)."""
    path = os.path.join(ROOT, "content", "resources", "FruitData.txt")
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    names = lines[2]
    rows = [dict(zip(names, r)) for r in lines[3:]]
    return {r["path"].split("/")[-1]: (r["skinColor"], r["fleshColor"]) for r in rows}


def sword_texture(path, blade, guard, handle):
    """The sword picture: blade top-left, guard top-right, grip bottom-left (wrapped in bands),
    pommel bottom-right, matching the spots the sword model samples."""
    b, g, h = hex_rgb(blade), hex_rgb(guard), hex_rgb(handle)

    def pixel(x, y):
        u, v = (x + 0.5) / 16, (y + 0.5) / 16
        if v < 0.5:
            c = b if u < 0.5 else g
        else:
            c = (shade(h, 1.15) if int(v * 16) % 2 else h) if u < 0.5 else shade(g, 1.1)
        return tuple(c) + (255,)

    png(path, 16, 16, pixel)


def figure_texture(path, look):
    """The figure's picture: the body colour round the body with a paler belly, the face on the
    front of the head (eyes with a shine, rosy cheeks, a smile), and the flat spots. Each texel is
    painted by where it lands on the surface, seen from the front, so the face keeps its shape."""
    shape = FIGURE_SHAPES[look["shape"]]
    profile = figure_profile(shape)
    body = hex_rgb(look["body"])
    accent = hex_rgb(look["accent"])
    belly = mix(body, (255, 255, 255), 0.38)
    cheek = mix(body, (255, 120, 150), 0.55)
    white, pupil, mouth = (255, 255, 255), (35, 30, 48), (90, 30, 48)
    spots = {"body": body, "mitten": (255, 248, 236), "feet": shade(body, 0.55), "accent": accent,
             "stem": (91, 58, 30), "accent_dark": shade(accent, 0.7)}

    def height_of(v):
        neck, top = shape["neck"], shape["top"]
        if v <= FIGURE_NECK_V:
            return top - (top - neck) * v / FIGURE_NECK_V
        return neck - neck * (v - FIGURE_NECK_V) / (FIGURE_SPOT_V - 0.0625 - FIGURE_NECK_V)

    def inside(x, y, cx, cy, rx, ry):
        return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 < 1.0

    def colour_at(u, v):
        y = height_of(v)
        a = 2 * math.pi * u
        r = figure_radius(profile, y)
        x, z = r * math.cos(a), r * math.sin(a)
        if z <= 0.05:
            return body
        for side in (-1, 1):
            ex = side * EYE_X
            if inside(x, y, ex + 0.012, EYE_Y - 0.005, 0.05, 0.068):
                if inside(x, y, ex + 0.03, EYE_Y + 0.03, 0.018, 0.022):
                    return white
                return pupil
            if inside(x, y, ex, EYE_Y, 0.085, 0.108):
                return white
            if inside(x, y, side * 0.31, EYE_Y - 0.16, 0.075, 0.045):
                return cheek
        d = math.hypot(x, (y - (EYE_Y - 0.08)) * 1.1)
        if 0.12 < d < 0.155 and y < EYE_Y - 0.12 and abs(x) < 0.12:
            return mouth
        if inside(x, y, 0.0, 0.6, 0.34, 0.36):
            return belly
        return body

    def pixel(px, py):
        v = (py + 0.5) / FIGURE_TEX
        if v >= 0.875:
            return spots[SPOTS[int(px * len(SPOTS) / FIGURE_TEX)]] + (255,)
        # Four samples a texel, so the face's edges are smooth.
        acc = [0.0, 0.0, 0.0]
        for sx, sy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
            c = colour_at((px + sx) / FIGURE_TEX, min((py + sy) / FIGURE_TEX, 0.874))
            for k in range(3):
                acc[k] += c[k] / 4
        return tuple(acc) + (255,)

    png(path, FIGURE_TEX, FIGURE_TEX, pixel)


def main():
    os.makedirs(MODELS, exist_ok=True)
    os.makedirs(TEXTURES, exist_ok=True)
    colours = fruit_colours()
    for name, (model, skin_look, flesh) in fruits().items():
        skin, juice = colours[name]
        shape = model()
        centre_on_volume(shape)
        write_glb(os.path.join(MODELS, name + ".glb"), shape)
        skin_texture(os.path.join(TEXTURES, name + "_skin.png"), skin, look=skin_look)
        flesh_texture(os.path.join(TEXTURES, name + "_flesh.png"), juice, **flesh)
    for sid, (blade, guard, handle, length, width, _glow) in SWORDS.items():
        write_glb(os.path.join(MODELS, "sword%d.glb" % sid), sword(length, width, SWORD_GUARDS.get(sid, 0.13)))
        sword_texture(os.path.join(TEXTURES, "sword%d.png" % sid), blade, guard, handle)
    for shape in FIGURE_SHAPES:
        look = next(lk for lk in FIGURES.values() if lk["shape"] == shape)
        write_figure(os.path.join(MODELS, "figure_%s.glb" % shape), figure_body(look))
    write_figure(os.path.join(MODELS, "figure_arm.glb"), figure_arm())
    for name, look in FIGURES.items():
        figure_texture(os.path.join(TEXTURES, "figure_%s.png" % name), look)
    vignette(os.path.join(ROOT, "content", "assets", "ui", "vignette.png"))
    print("make_models: wrote %d models and %d textures" % (len(os.listdir(MODELS)), len(os.listdir(TEXTURES))))


if __name__ == "__main__":
    main()
