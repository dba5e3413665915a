#!/usr/bin/env python3
"""Writes the level seed template (content/assets/prefabs/levelseed.json): the start piece, the
middle pieces in the order they become available, the end piece and the two enemy figures.

Run from the repository root after changing a piece: python3 tools/make_course.py
Every piece has its local origin where the player arrives, its walking surface at y = 0 (or the
height of its deck), "path_start" and "path_end" where the player travels, and "connect" where
the next piece attaches.
"""
import json
import math
import os

from make_models import FIGURES
from template_nodes import THROWER_LAYER, node

GRASS = "#8BD45A"
GRASS_DARK = "#6FBF45"
EARTH = "#B07A4A"
STONE = "#C9C2B5"
STONE_DARK = "#9E978C"
WOOD = "#C48A52"
WOOD_DARK = "#8E5B31"
CRYSTAL = "#7FE3F0"
PINK = "#F49AC1"
EARTH_DARK = "#8F6038"
FLOWERS = ("#FF7AA8", "#FFE066", "#FFFFFF", "#B58CFF")


def mesh(primitive, color, shadow=False, gloss=0.1, lit=True):
    return [{"type": "MeshFilter", "primitive": primitive},
            {"type": "MeshRenderer", "color": color, "castShadow": shadow, "gloss": gloss, "lit": lit}]


def block(name, center, size, color, shadow=False, gloss=0.05, rotation=None, solid=False):
    """A box; a solid one has a collider that cut pieces of fruit land on."""
    comps = mesh("box", color, shadow, gloss)
    if solid:
        comps.append({"type": "BoxCollider"})
    return node(name, center, rotation=rotation, scale=size, components=comps)


def deck(width, depth, top=0.0, height=1.2, top_color=GRASS, side_color=EARTH, z0=0.0):
    """A platform: an earth block with a grass slab on top; the top surface is at y = top."""
    cz = z0 + depth / 2
    return [
        block("base", (0, top - height / 2, cz), (width, height, depth), side_color, solid=True),
        block("top", (0, top - 0.06, cz), (width + 0.12, 0.14, depth + 0.12), top_color),
        # A darker band of soil under the turf and a lip of grass hanging over the front edge.
        block("trim", (0, top - 0.24, cz), (width + 0.04, 0.1, depth + 0.04), EARTH_DARK),
        block("lip", (0, top - 0.16, z0 + 0.02), (width + 0.14, 0.12, 0.1), GRASS_DARK),
    ]


# Small props that dress a piece: meshes only, no colliders, so they never touch the play. The
# renderer draws all instances of one primitive together, whatever their colours, so a piece's
# dozen props cost no draw calls of their own. Pieces the level creator stretches carry none.
def tuft(name, x, z, y=0.0):
    """Three blades of grass."""
    return node(name, (x, y, z), children=[
        node("blade%d" % i, (dx, 0.14, dz), rotation=(rz, 0, -rz), scale=(0.12, 0.3, 0.12),
             components=mesh("cone", GRASS_DARK if i else GRASS))
        for i, (dx, dz, rz) in enumerate(((0, 0, 0), (0.1, 0.06, 18), (-0.09, -0.05, -20)))])


def flower(name, x, z, color, y=0.0):
    return node(name, (x, y, z), children=[
        node("stem", (0, 0.15, 0), scale=(0.03, 0.15, 0.03), components=mesh("cylinder", GRASS_DARK)),
        node("bloom", (0, 0.32, 0), scale=(0.16, 0.1, 0.16), components=mesh("sphere", color, gloss=0.3)),
        node("heart", (0, 0.37, 0), scale=(0.07, 0.05, 0.07), components=mesh("sphere", "#FFB43C")),
    ])


def rock(name, x, z, size=0.5, y=0.0):
    return node(name, (x, y + size * 0.2, z), rotation=(0, 35, 8), scale=(size, size * 0.55, size * 0.8),
                components=mesh("sphere", STONE_DARK, shadow=True))


def barrel(name, x, z, y=0.0):
    return node(name, (x, y, z), children=[
        node("staves", (0, 0.35, 0), scale=(0.5, 0.35, 0.5), components=mesh("cylinder", WOOD, shadow=True)),
        node("hoop_low", (0, 0.15, 0), scale=(0.53, 0.03, 0.53), components=mesh("cylinder", WOOD_DARK)),
        node("hoop_high", (0, 0.55, 0), scale=(0.53, 0.03, 0.53), components=mesh("cylinder", WOOD_DARK)),
    ])


def lantern(name, x, z, y=0.0):
    """A post with a glowing lamp (unlit, so it reads as a light)."""
    return node(name, (x, y, z), children=[
        node("post", (0, 0.6, 0), scale=(0.08, 0.6, 0.08), components=mesh("cylinder", WOOD_DARK)),
        block("arm", (0.12, 1.18, 0), (0.3, 0.05, 0.05), WOOD_DARK),
        node("lamp", (0.24, 1.02, 0), scale=(0.16, 0.2, 0.16), components=mesh("sphere", "#FFE9A0", lit=False)),
        block("lamp_cap", (0.24, 1.14, 0), (0.2, 0.05, 0.2), WOOD_DARK),
    ])


def fence(name, x, z0, z1, y=0.0):
    """Posts and two rails along z from z0 to z1."""
    n = max(2, int(round(abs(z1 - z0) / 1.1)) + 1)
    kids = [node("post%d" % i, (0, 0.3, z0 + (z1 - z0) * i / (n - 1)), scale=(0.1, 0.3, 0.1),
                 components=mesh("cylinder", "#F3E6CF")) for i in range(n)]
    for r, h in (("rail_low", 0.22), ("rail_high", 0.46)):
        kids.append(block(r, (0, h, (z0 + z1) / 2), (0.06, 0.06, abs(z1 - z0)), "#F3E6CF"))
    return node(name, (x, y, 0), children=kids)


def props(spots, y=0.0):
    """Props from a list of (kind, x, z) spots (a fence is ("fence", x, z0, z1))."""
    out = []
    for i, spot in enumerate(spots):
        kind, x, z = spot[0], spot[1], spot[2]
        name = "%s%d" % (kind, i)
        if kind == "tuft":
            out.append(tuft(name, x, z, y))
        elif kind == "flower":
            out.append(flower(name, x, z, FLOWERS[i % len(FLOWERS)], y))
        elif kind == "rock":
            out.append(rock(name, x, z, spot[3] if len(spot) > 3 else 0.5, y))
        elif kind == "barrel":
            out.append(barrel(name, x, z, y))
        elif kind == "lantern":
            out.append(lantern(name, x, z, y))
        elif kind == "fence":
            out.append(fence(name, x, z, spot[3], y))
    return out


def point(name, pos, tag=None):
    return node(name, pos, tag=tag)


def piece(name, children, active=False):
    return node(name, active=active, children=children)


def start_node():
    # Short: whatever the first middle piece is, one of its figures is in the sword's zone when
    # the run starts, so the first fruit comes within a second; long enough that the figure in
    # the gap before the first piece is not thrown so close that its fruit is barely seen, and
    # that no more than about three fruit come at once at the start.
    d = 7
    kids = deck(8, d, top_color=GRASS_DARK)
    kids += [
        block("gate_left", (-3.2, 1.6, 1.2), (0.6, 3.2, 0.6), STONE, shadow=True),
        block("gate_right", (3.2, 1.6, 1.2), (0.6, 3.2, 0.6), STONE, shadow=True),
        block("gate_top", (0, 3.4, 1.2), (7.2, 0.5, 0.8), STONE_DARK),
        point("path_start", (0, 0, 1), "path_move"),
        point("path_end", (0, 0, d - 1), "path_jump"),
        point("connect", (0, 0, d)),
    ]
    kids += props([("lantern", -3.4, 4.6), ("lantern", 3.4, 4.6), ("tuft", -2.6, 0.4), ("tuft", 2.7, 3.2),
                   ("flower", -3.4, 2.8), ("flower", 3.5, 2.0), ("flower", -2.3, 5.4), ("rock", 3.4, 5.5, 0.6),
                   ("tuft", 3.7, 0.5)])
    return piece("startNode", kids)


def seed_cube():
    # Shallow: the stretch makes it up to six times as deep, and it has one enemy spot.
    d = 1.6
    return piece("seed_cube", deck(7, d) + [
        point("path_start", (0, 0, 0.6), "path_move"),
        point("path_end", (0, 0, d - 0.6), "path_jump"),
        point("enemy_points", (0, 0, d / 2)),
        point("connect", (0, 0, d)),
    ])


def seed_updown():
    d = 1.6
    kids = deck(6, d, top=1.0, height=2.4, top_color="#F2C14E", side_color="#D98E3A")
    kids += [
        point("path_start", (0, 1.0, 0.6), "path_move"),
        point("path_end", (0, 1.0, d - 0.6), "path_jump"),
        point("enemy_points", (0, 1.0, d / 2)),
        point("connect", (0, 0, d)),
    ]
    return piece("seed_updown", kids)


def seed_wall(side):
    d = 3.5
    x = -3.0 if side == "left" else 3.0
    k = x / 3.0  # the wall's side: -1 left, 1 right
    kids = deck(7, d)
    kids += props([("flower", 2.25 * k, 0.35), ("flower", 2.3 * k, 3.15), ("tuft", 2.2 * k, 1.6),
                   ("tuft", -3.15 * k, 0.4), ("rock", -3.1 * k, 3.2, 0.45), ("flower", -3.3 * k, 1.3)])
    kids += [
        block("wall", (x, 1.5, d / 2), (0.8, 3.0, d - 1), STONE, shadow=True),
        block("wall_cap", (x, 3.05, d / 2), (1.1, 0.2, d - 0.8), STONE_DARK),
        point("path_start", (0, 0, 0.5), "path_move"),
        point("path_end", (0, 0, d - 0.5), "path_jump"),
        point("enemy_points", (x, 3.15, d / 2)),
        point("connect", (0, 0, d)),
        gap_lookout("seed/seed_wall_" + side, 1 if side == "left" else -1),
        exit_lookout("seed/seed_wall_" + side, -k, d),
    ]
    return piece("seed_wall_" + side, kids)


def seed_bridge():
    d = 8
    kids = [
        block("plank", (0, -0.15, d / 2), (1.8, 0.3, d), WOOD, solid=True),
        block("rail_left", (-0.95, 0.45, d / 2), (0.12, 0.12, d), WOOD_DARK),
        block("rail_right", (0.95, 0.45, d / 2), (0.12, 0.12, d), WOOD_DARK),
    ]
    for i, z in enumerate((0.3, d / 2, d - 0.3)):
        kids.append(block("post_l%d" % i, (-0.95, 0.15, z), (0.2, 0.9, 0.2), WOOD_DARK))
        kids.append(block("post_r%d" % i, (0.95, 0.15, z), (0.2, 0.9, 0.2), WOOD_DARK))
    kids += props([("lantern", -1.05, 0.3), ("lantern", 1.05, d - 0.3)], y=0.6)
    kids += [
        point("path_start", (0, 0, 0.5), "path_move"),
        point("path_end", (0, 0, d - 0.5), "path_jump"),
        point("connect", (0, 0, d)),
        lookout("seed/seed_bridge", "lookout_a", (2.2, 0, 2), column=6),
        lookout("seed/seed_bridge", "lookout_b", (-2.2, 0, 7.6), column=6, color="#E68A5A"),
        gap_lookout("seed/seed_bridge", -1),
        exit_lookout("seed/seed_bridge", 1, d),
    ]
    return piece("seed_bridge", kids)


def seed_board():
    # Two boards to walk over and a side board for the enemy, short enough that the next fruit
    # is never far off.
    kids = [
        block("board_a", (0, -0.2, 1.2), (4, 0.4, 2.4), WOOD, shadow=True),
        block("board_b", (0, -0.2, 3.85), (4, 0.4, 2.3), WOOD, shadow=True),
        block("side_board", (3.0, -0.2, 3.5), (2.0, 0.4, 2.0), WOOD_DARK, shadow=True),
        block("crate", (1.55, 0.22, 0.45), (0.45, 0.45, 0.45), WOOD_DARK, shadow=True),
        block("crate_lid", (1.55, 0.46, 0.45), (0.5, 0.04, 0.5), WOOD),
    ] + props([("barrel", 3.6, 4.2), ("barrel", -1.55, 4.45), ("lantern", -1.8, 0.3)]) + [
        point("path_start", (0, 0, 1.0), "path_move"),
        point("path_end", (0, 0, 4.0), "path_jump"),
        point("enemy_points", (3.0, 0, 3.5)),
        point("connect", (0, 0, 5)),
        gap_lookout("seed/seed_board", -1),
        exit_lookout("seed/seed_board", 1, 5),
    ]
    return piece("seed_board", kids)


def seed_steps():
    kids = []
    for i, z in enumerate((1.2, 4.2, 7.2)):
        kids.append(node("stone%d" % i, (0, -0.5, z), scale=(2.4, 1.0, 2.4),
                         components=mesh("cylinder", STONE, shadow=True)))
        kids.append(node("moss%d" % i, (0, -0.02, z), scale=(2.2, 0.03, 2.2),
                         components=mesh("cylinder", GRASS)))
    kids += props([("tuft", 0.8, 1.7), ("flower", -0.75, 0.8), ("tuft", -0.8, 4.6), ("flower", 0.8, 3.9),
                   ("rock", 0.75, 7.6, 0.4), ("flower", -0.7, 7.0)])
    kids += [
        point("path_start", (0, 0, 1.2), "path_jump"),
        point("path_end", (0, 0, 7.2), "path_jump"),
        point("connect", (0, 0, 8.4)),
        lookout("seed/seed_steps", "lookout_b", (2.0, 0, 6.7), column=6, color="#E68A5A"),
        lookout("seed/seed_steps", "lookout_c", (2.4, 0, 3.2), column=6, color="#8FD46A"),
        gap_lookout("seed/seed_steps", -1),
        exit_lookout("seed/seed_steps", 1, 8.4),
    ]
    return piece("seed_steps", kids)


def crystal(name, pos):
    return node(name, pos, rotation=(0, 0, 45), scale=(0.7, 0.7, 0.7),
                components=mesh("box", CRYSTAL, gloss=0.8) + [{"type": "Rotate"}])


def seed_pillars():
    d = 7
    kids = deck(7, d, top_color="#A7E07A")
    for i, z in enumerate((1.5, d - 1.5)):
        for s, x in (("l", -3.0), ("r", 3.0)):
            kids.append(node("pillar_%s%d" % (s, i), (x, 1.25, z), scale=(0.7, 1.25, 0.7),
                             components=mesh("cylinder", STONE, shadow=True)))
            kids.append(crystal("crystal_%s%d" % (s, i), (x, 3.2, z)))
    kids += props([("flower", 2.8, 3.6), ("flower", 3.2, 4.4), ("tuft", -3.2, 3.0), ("tuft", 2.6, 6.4),
                   ("rock", 3.2, 6.6, 0.5), ("flower", -3.1, 0.5), ("tuft", 3.1, 0.4)])
    kids += [
        point("path_start", (0, 0, 0.5), "path_move"),
        point("path_end", (0, 0, d - 0.5), "path_jump"),
        point("connect", (0, 0, d)),
        lookout("seed/seed_pillars", "lookout_b", (-1.8, 0, d - 0.5), color="#E68A5A"),
        lookout("seed/seed_pillars", "lookout_c", (-2.0, 0, 4.0), color="#8FD46A"),
        gap_lookout("seed/seed_pillars", 1),
        exit_lookout("seed/seed_pillars", -1, d),
    ]
    return piece("seed_pillars", kids)


def seed_windmill():
    d = 6
    kids = deck(7, d, top_color="#9BD96B")
    blades = [block("blade%d" % i, (0, 0, 0), (0.35, 3.2, 0.12), "#FFF6E0", rotation=(0, 0, a))
              for i, a in enumerate((0, 90))]
    kids += [
        node("tower", (-3.2, 1.6, d / 2), scale=(0.9, 1.6, 0.9), components=mesh("cylinder", PINK, shadow=True)),
        node("hub", (-3.2, 3.4, d / 2 - 0.55), components=[{"type": "Rotate"}], children=blades),
    ] + props([("fence", 3.3, 0.4, d - 0.4), ("flower", -2.5, 2.0), ("flower", -2.5, 4.1), ("tuft", -3.0, 0.5),
               ("barrel", -3.1, 5.3), ("tuft", 2.8, 0.4)]) + [
        point("path_start", (0, 0, 0.5), "path_move"),
        point("path_end", (0, 0, d - 0.5), "path_jump"),
        point("connect", (0, 0, d)),
        lookout("seed/seed_windmill", "lookout_b", (-1.5, 0, d - 0.5), color="#E68A5A"),
        lookout("seed/seed_windmill", "lookout_c", (2.2, 0, 4.0), color="#8FD46A"),
        gap_lookout("seed/seed_windmill", -1),
        exit_lookout("seed/seed_windmill", 1, d),
    ]
    return piece("seed_windmill", kids)


def gift():
    """The gift fruit: a big golden peach. It stands 3.5 units beyond the end point and 1.5 up, so
    the player's "gift_collider" meets it as the player arrives; once pulled 3.68 units in front of
    the player its trigger reaches the sword's depth (2.5) over the middle of the screen, and a
    stroke to the top of the screen and back counts another hit. The look sits on "look" (the
    body breathing inside it) because GiftFruit sets the gift's own scale to 1 and shakes its
    position; GiftHitFeedback squashes "look" on every paid stroke, flashes "look/body" and
    splashes "juice"; the burst's GiftBurstFeedback throws chunks and coins."""
    skin = "#FFB43C"
    flesh = "#FFD27F"
    return node("gift", (0, 1.5, 9.5), tag="gift", components=[
        {"type": "SphereCollider", "radius": 1.25, "isTrigger": True},
        {"type": "GiftFruit"},
        {"type": "AsyncSliceable"},
        {"type": "GiftHitFeedback"},
    ], children=[
        node("look", children=[
            node("body", scale=(1.6, 1.5, 1.6), components=mesh("sphere", skin, shadow=True, gloss=0.85) + [
                {"type": "TweenAnimation", "kind": "localScale", "from": [1.6, 1.5, 1.6], "to": [1.68, 1.56, 1.68],
                 "duration": 0.6, "loops": -1, "loopType": "yoyo", "ease": "InOutSine", "playOnEnable": True}]),
            node("stem", (0, 0.82, 0), rotation=(0, 0, 12), scale=(0.09, 0.24, 0.09),
                 components=mesh("cylinder", "#7A4A22")),
            node("leaf", (0.22, 0.86, 0), rotation=(0, 0, -40), scale=(0.42, 0.06, 0.22),
                 components=mesh("sphere", "#5DBB3F", gloss=0.4)),
        ]),
        # The hit: bright sparks every way (the gift's named hit effect) ...
        node("effect", components=[{
            "type": "ParticleSystem", "duration": 0.2, "burstCount": 24, "lifetimeMin": 0.25, "lifetimeMax": 0.5,
            "startSpeedMin": 4.0, "startSpeedMax": 8.0, "spreadAngle": 180, "startSize": 0.2, "endSize": 0.02,
            "sizeVariation": 0.5, "startColor": "#FFFBE0", "endColor": "#FFD24A00", "gravityMultiplier": 0.3}]),
        # ... and heavy drops of juice thrown up and toward the camera, falling.
        node("juice", (0, 0, -1.0), rotation=(-35, 0, 0), components=[{
            "type": "ParticleSystem", "duration": 0.1, "burstCount": 22, "lifetimeMin": 0.5, "lifetimeMax": 0.9,
            "startSpeedMin": 3.0, "startSpeedMax": 6.5, "spreadAngle": 70, "startSize": 0.09, "endSize": 0.04,
            "emitRadius": 0.3,
            "sizeVariation": 0.6, "startColor": "#FF9F1C", "endColor": flesh + "00", "gravityMultiplier": 1.4}]),
        node("boomEffect", active=False, components=[{
            "type": "ParticleSystem", "duration": 0.3, "playOnEnable": True, "burstCount": 90,
            "lifetimeMin": 0.6, "lifetimeMax": 1.4, "startSpeedMin": 3.0, "startSpeedMax": 7.0, "spreadAngle": 180,
            "startSize": 0.5, "endSize": 0.05, "sizeVariation": 0.5, "startColor": "#FFE27A", "endColor": "#FF8A3C00",
            "gravityMultiplier": 0.5, "maxParticles": 300},
            {"type": "GiftBurstFeedback", "skinColor": skin, "fleshColor": flesh}], children=[
            # A flash of light where the gift was.
            node("flash", components=[{
                "type": "ParticleSystem", "duration": 0.05, "playOnEnable": True, "burstCount": 1,
                "lifetimeMin": 0.3, "lifetimeMax": 0.3, "startSpeedMin": 0, "startSpeedMax": 0,
                "startSize": 1.2, "endSize": 3.6, "startColor": "#FFFBE8C0", "endColor": "#FFE27A00"}]),
        ]),
    ])


def end_node():
    d = 14
    kids = deck(10, d, top_color="#FFD36B", side_color="#D9A441")
    kids += [
        block("stage", (0, 0.15, 10), (6, 0.3, 6), "#FFE9A8"),
        block("stage_trim", (0, 0.04, 10), (6.2, 0.1, 6.2), "#E8B860"),
    ] + props([("lantern", -4.3, 1.0), ("lantern", 4.3, 1.0), ("lantern", -3.6, 7.2), ("lantern", 3.6, 7.2),
               ("fence", -4.6, 2.2, 13.4), ("fence", 4.6, 2.2, 13.4), ("flower", -3.6, 3.5), ("flower", 3.8, 5.2),
               ("flower", -4.0, 10.5), ("flower", 4.0, 12.4), ("flower", -3.4, 13.3), ("tuft", 3.5, 0.6),
               ("tuft", -3.0, 1.6), ("tuft", 4.1, 9.0), ("barrel", -4.0, 12.6), ("barrel", 3.9, 13.4)]) + [
        point("path_start", (0, 0, 1), "path_move"),
        point("path_end", (0, 0, 6), "path_move"),
        gift(),
        # Fruit comes on the way in and the last one just before the gift is reached.
        lookout("endNode", "lookout", (2.2, 0, 2.5)),
        lookout("endNode", "lookout_mid", (-2.4, 0, 6.8), color="#8FD46A"),
        lookout("endNode", "lookout_last", (2.4, 0, 11.0), color="#E68A5A"),
        gap_lookout("endNode", -1),
    ]
    return piece("endNode", kids)


# Where a figure's shoulders are, and the hand (the held fruit's centre) the throw is timed for.
SHOULDER_R = (0.42, 1.2, 0.05)
SHOULDER_L = (-0.42, 1.2, 0.05)
HAND = (0.12, 1.45, 0.85)
LEFT_ARM_DOWN = (-0.38, -0.9, 0.22)
# Seconds of one breath in or out, by shape, so neighbours do not breathe as one.
BREATH = {"round": 1.1, "gnome": 0.9}


def hang(direction):
    """The euler angles (engine order: z, x, y) that turn an arm hanging along -y to point along
    `direction`, with no roll."""
    length = math.sqrt(sum(c * c for c in direction))
    dx, dy, dz = (c / length for c in direction)
    sin_x = -math.sqrt(dx * dx + dz * dz)
    x = math.degrees(math.atan2(sin_x, -dy))
    y = math.degrees(math.atan2(-dx / sin_x, -dz / sin_x)) if sin_x < -1e-9 else 0.0
    return (round(x, 3), round(y, 3), 0)


def figure(name, body_color, eat_kind, hand_path, pos=(0, 0, 0), active=False):
    """An enemy figure with its fruit thrower, built facing +Z (turned to face the player).

    The throw zone reaches from 4 to 18 units in front of the figure (toward the player), 12 wide
    for figures up to 3.6 beside the path and 9 high for walls and decks; the thrower itself waits
    until the fruit in its hand is at least 9 units ahead of the camera and inside the middle of the
    portrait view, so in practice the sword meets the zone's near face and the fruit is let go 0.8 s
    later, 13-17 units out, on screen, with a flight of more than a second ahead of it. The hand
    sits in front of the body, so figures on either side of the path throw from the same distance.
    `hand_path` names the hand by its path from the template's root, the level seed.

    The look (tools/make_models.py): a body with its face, and two arms hung from the shoulders.
    The right arm holds the fruit out in front; on "throw" it winds up over the shoulder and is
    back, holding the fruit where it rests, before the release, which the thrower follows with
    "release": the arm swings on down and the figure leans after it."""
    look = figure_look(body_color)
    skin = {"texture": "textures/figure_" + look, "gloss": 0.35}
    shape = FIGURES[look]["shape"]
    reach = math.sqrt(sum((HAND[k] - SHOULDER_R[k]) ** 2 for k in range(3)))
    arm = [{"type": "MeshFilter", "model": "models/figure_arm"}, {"type": "MeshRenderer", "material": skin}]
    parts = [
        # The body breathes (a slow squash from the feet up) while the figure waits.
        node("body", components=[{"type": "MeshFilter", "model": "models/figure_" + shape},
                                 {"type": "MeshRenderer", "material": skin, "castShadow": True},
                                 {"type": "TweenAnimation", "kind": "localScale", "from": [1, 1, 1],
                                  "to": [1.03, 0.97, 1.03], "duration": BREATH[shape], "loops": -1,
                                  "loopType": "yoyo", "ease": "InOutSine", "playOnEnable": True}]),
        node("arm_l", SHOULDER_L, rotation=hang(LEFT_ARM_DOWN), components=arm),
        node("arm_r", SHOULDER_R, rotation=hang(tuple(HAND[k] - SHOULDER_R[k] for k in range(3))),
             components=arm + [{"type": "Animator", "clips": [
                 {"trigger": "throw", "kind": "windup", "duration": 0.75, "amplitude": -100,
                  "axis": [1, 0, -0.6]},
                 {"trigger": "release", "kind": "swing", "duration": 0.45, "amplitude": 60}]}],
             children=[node("hand", (0, -reach, 0))]),
        # The puff the figure vanishes in, copied 3 s after the throw.
        node("particle", active=False, components=[{
            "type": "ParticleSystem", "duration": 0.3, "playOnEnable": True, "burstCount": 24,
            "lifetimeMin": 0.35, "lifetimeMax": 0.7, "startSpeedMin": 1.5, "startSpeedMax": 3.0, "spreadAngle": 180,
            "startSize": 0.45, "endSize": 0.12, "startColor": "#F4F4F4E6", "endColor": "#A8A8A800"}]),
    ]
    eat = {"trigger": "eat", "kind": eat_kind, "duration": 0.6, "amplitude": 0.15}
    throw = {"trigger": "throw", "kind": "windup", "duration": 0.75, "amplitude": -8}
    release = {"trigger": "release", "kind": "swing", "duration": 0.4, "amplitude": 12}
    return node(name, pos, active=active, rotation=(0, 180, 0), layer=THROWER_LAYER, components=[
        {"type": "FruitBorner", "bornTransform": hand_path, "throwingArm": hand_path.rsplit("/", 1)[0]},
        {"type": "Animator", "clips": [eat, throw, release]},
        {"type": "BoxCollider", "center": [0, 0.5, 10], "size": [12, 9, 12], "isTrigger": True},
    ], children=parts)


def figure_look(body_color):
    """The look (tools/make_models.py) whose body has this colour."""
    for name, look in FIGURES.items():
        if look["body"].upper() == body_color.upper():
            return name
    raise SystemExit("make_course: no figure look has the body colour %s (add one to FIGURES in "
                     "tools/make_models.py)" % body_color)


def enemy(name, body_color, eat_kind):
    return figure(name, body_color, eat_kind, "enemy/%s/arm_r/hand" % name)


def lookout(piece_path, name, pos, column=0.0, color="#5AA9E6"):
    """A figure of the piece's own, standing at `pos` (on a stone column reaching `column` units
    down, where there is no deck under it). Pieces that the level creator gives no enemies, and the
    end piece, carry these so that fruit keeps coming along the whole course; the later
    pieces carry two or three, so later levels bring more fruit per minute."""
    kids = [figure("figure", color, "bob", "%s/%s/figure/arm_r/hand" % (piece_path, name), active=True)]
    if column > 0:
        kids += [block("column", (0, -column / 2 - 0.05, 0), (1.1, column, 1.1), STONE, shadow=True),
                 block("column_cap", (0, -0.1, 0), (1.4, 0.2, 1.4), STONE_DARK)]
    return node(name, pos, children=kids)


def exit_lookout(piece_path, side, depth, color="#5AA9E6"):
    """A figure on a column in the gap after the piece, 2.4 units beyond its far end: it fills
    the stretch before whatever piece comes next (a stretched one carries no figure of its own
    there)."""
    return lookout(piece_path, "lookout_exit", (2.2 * side, 0, depth + 2.4), column=6, color=color)


def gap_lookout(piece_path, side, color="#E68A5A"):
    """A figure on a column in the gap the player jumps before reaching the piece (the gap is 5 to
    8 units long): with one there, the figures along the course are never more than about nine
    units apart, so a fruit is in the air again within about three seconds of the last cut. Only
    pieces the level creator does not stretch carry one (a stretched piece would stretch it too)."""
    return lookout(piece_path, "lookout_gap", (2.2 * side, 0, -1.8), column=6, color=color)


def level_seed():
    seed = [seed_cube(), seed_updown(), seed_wall("left"), seed_bridge(), seed_board(), seed_wall("right"),
            seed_steps(), seed_pillars(), seed_windmill()]
    return node("levelseed", children=[
        start_node(),
        node("seed", children=seed),
        end_node(),
        node("enemy", children=[enemy("enemy1", "#9B6BD6", "bob"), enemy("enemy2", "#E0605A", "squash")]),
    ])


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "assets", "prefabs")
    os.makedirs(root, exist_ok=True)
    with open(os.path.join(root, "levelseed.json"), "w") as f:
        # Compact: the file is generated, and it goes into the web download.
        json.dump(level_seed(), f, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main()
