#!/usr/bin/env python3
"""Writes the level seed template (content/assets/prefabs/levelseed.json): the start piece, the
middle pieces in the order they become available, the end piece and the two enemy figures.

Run from the repository root after changing a piece: python3 tools/make_course.py
Every piece has its local origin where the player arrives, its walking surface at y = 0 (or the
height of its deck), "path_start" and "path_end" where the player travels, and "connect" where
the next piece attaches.
"""
import json
import os

GRASS = "#8BD45A"
GRASS_DARK = "#6FBF45"
EARTH = "#B07A4A"
STONE = "#C9C2B5"
STONE_DARK = "#9E978C"
WOOD = "#C48A52"
WOOD_DARK = "#8E5B31"
CRYSTAL = "#7FE3F0"
PINK = "#F49AC1"


def node(name, position=(0, 0, 0), rotation=None, scale=None, tag=None, active=True, components=None,
         children=None):
    n = {"name": name}
    if tag:
        n["tag"] = tag
    if not active:
        n["active"] = False
    t = {"position": list(position)}
    if rotation:
        t["rotation"] = list(rotation)
    if scale:
        t["scale"] = list(scale)
    n["transform"] = t
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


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
    ]


def point(name, pos, tag=None):
    return node(name, pos, tag=tag)


def piece(name, children, active=False):
    return node(name, active=active, children=children)


def start_node():
    d = 10
    kids = deck(8, d, top_color=GRASS_DARK)
    kids += [
        block("gate_left", (-3.2, 1.6, 1.5), (0.6, 3.2, 0.6), STONE, shadow=True),
        block("gate_right", (3.2, 1.6, 1.5), (0.6, 3.2, 0.6), STONE, shadow=True),
        block("gate_top", (0, 3.4, 1.5), (7.2, 0.5, 0.8), STONE_DARK),
        point("path_start", (0, 0, 1), "path_move"),
        point("path_end", (0, 0, d - 1), "path_jump"),
        point("connect", (0, 0, d)),
    ]
    return piece("startNode", kids)


def seed_cube():
    d = 5
    return piece("seed_cube", deck(7, d) + [
        point("path_start", (0, 0, 0.5), "path_move"),
        point("path_end", (0, 0, d - 0.5), "path_jump"),
        point("enemy_points", (0, 0, d / 2)),
        point("connect", (0, 0, d)),
    ])


def seed_updown():
    d = 4
    kids = deck(6, d, top=1.0, height=2.4, top_color="#F2C14E", side_color="#D98E3A")
    kids += [
        point("path_start", (0, 1.0, 0.5), "path_move"),
        point("path_end", (0, 1.0, d - 0.5), "path_jump"),
        point("enemy_points", (0, 1.0, d / 2)),
        point("connect", (0, 0, d)),
    ]
    return piece("seed_updown", kids)


def seed_wall(side):
    d = 8
    x = -3.0 if side == "left" else 3.0
    kids = deck(7, d)
    kids += [
        block("wall", (x, 1.5, d / 2), (0.8, 3.0, d - 1), STONE, shadow=True),
        block("wall_cap", (x, 3.05, d / 2), (1.1, 0.2, d - 0.8), STONE_DARK),
        point("path_start", (0, 0, 0.5), "path_move"),
        point("path_end", (0, 0, d - 0.5), "path_jump"),
        point("enemy_points", (x, 3.15, d / 2)),
        point("connect", (0, 0, d)),
    ]
    return piece("seed_wall_" + side, kids)


def seed_bridge():
    d = 10
    kids = [
        block("plank", (0, -0.15, d / 2), (1.8, 0.3, d), WOOD, solid=True),
        block("rail_left", (-0.95, 0.45, d / 2), (0.12, 0.12, d), WOOD_DARK),
        block("rail_right", (0.95, 0.45, d / 2), (0.12, 0.12, d), WOOD_DARK),
    ]
    for i, z in enumerate((0.3, d / 2, d - 0.3)):
        kids.append(block("post_l%d" % i, (-0.95, 0.15, z), (0.2, 0.9, 0.2), WOOD_DARK))
        kids.append(block("post_r%d" % i, (0.95, 0.15, z), (0.2, 0.9, 0.2), WOOD_DARK))
    kids += [
        point("path_start", (0, 0, 0.5), "path_move"),
        point("path_end", (0, 0, d - 0.5), "path_jump"),
        point("connect", (0, 0, d)),
    ]
    return piece("seed_bridge", kids)


def seed_board():
    kids = [
        block("board_a", (0, -0.2, 1.5), (4, 0.4, 3), WOOD, shadow=True),
        block("board_b", (0, -0.2, 7.5), (4, 0.4, 3), WOOD, shadow=True),
        block("side_board", (3.6, -0.2, 6.5), (2.4, 0.4, 2.4), WOOD_DARK, shadow=True),
        point("path_start", (0, 0, 1.0), "path_jump"),
        point("path_end", (0, 0, 8.0), "path_jump"),
        point("enemy_points", (3.6, 0, 6.5)),
        point("connect", (0, 0, 9)),
    ]
    return piece("seed_board", kids)


def seed_steps():
    kids = []
    for i, z in enumerate((1.2, 5.2, 9.2)):
        kids.append(node("stone%d" % i, (0, -0.5, z), scale=(2.4, 1.0, 2.4),
                         components=mesh("cylinder", STONE, shadow=True)))
    kids += [
        point("path_start", (0, 0, 1.2), "path_jump"),
        point("path_end", (0, 0, 9.2), "path_jump"),
        point("connect", (0, 0, 10.4)),
    ]
    return piece("seed_steps", kids)


def crystal(name, pos):
    return node(name, pos, rotation=(0, 0, 45), scale=(0.7, 0.7, 0.7),
                components=mesh("box", CRYSTAL, gloss=0.8) + [{"type": "Rotate"}])


def seed_pillars():
    d = 9
    kids = deck(7, d, top_color="#A7E07A")
    for i, z in enumerate((1.5, d - 1.5)):
        for s, x in (("l", -3.0), ("r", 3.0)):
            kids.append(node("pillar_%s%d" % (s, i), (x, 1.25, z), scale=(0.7, 1.25, 0.7),
                             components=mesh("cylinder", STONE, shadow=True)))
            kids.append(crystal("crystal_%s%d" % (s, i), (x, 3.2, z)))
    kids += [
        point("path_start", (0, 0, 0.5), "path_move"),
        point("path_end", (0, 0, d - 0.5), "path_jump"),
        point("connect", (0, 0, d)),
    ]
    return piece("seed_pillars", kids)


def seed_windmill():
    d = 8
    kids = deck(7, d, top_color="#9BD96B")
    blades = [block("blade%d" % i, (0, 0, 0), (0.35, 3.2, 0.12), "#FFF6E0", rotation=(0, 0, a))
              for i, a in enumerate((0, 90))]
    kids += [
        node("tower", (-3.2, 1.6, d / 2), scale=(0.9, 1.6, 0.9), components=mesh("cylinder", PINK, shadow=True)),
        node("hub", (-3.2, 3.4, d / 2 - 0.55), components=[{"type": "Rotate"}], children=blades),
        point("path_start", (0, 0, 0.5), "path_move"),
        point("path_end", (0, 0, d - 0.5), "path_jump"),
        point("connect", (0, 0, d)),
    ]
    return piece("seed_windmill", kids)


def end_node():
    d = 14
    kids = deck(10, d, top_color="#FFD36B", side_color="#D9A441")
    kids += [
        block("stage", (0, 0.15, 10), (6, 0.3, 6), "#FFE9A8"),
        point("path_start", (0, 0, 1), "path_move"),
        point("path_end", (0, 0, 6), "path_move"),
    ]
    return piece("endNode", kids)


def enemy(name, body_color):
    eye = "#202030"
    figure = [
        node("body", (0, 0.8, 0), scale=(0.9, 0.8, 0.9), components=mesh("capsule", body_color, shadow=True, gloss=0.3)),
        node("head", (0, 1.85, 0), scale=(0.8, 0.8, 0.8), components=mesh("sphere", body_color, gloss=0.3)),
        node("eye_l", (-0.17, 1.95, 0.33), scale=(0.14, 0.14, 0.14), components=mesh("sphere", eye, gloss=0.9)),
        node("eye_r", (0.17, 1.95, 0.33), scale=(0.14, 0.14, 0.14), components=mesh("sphere", eye, gloss=0.9)),
        node("arm_l", (-0.55, 1.0, -0.1), scale=(0.22, 0.7, 0.22), components=mesh("capsule", body_color)),
        node("arm_r", (0.55, 1.2, 0.35), rotation=(70, 0, 0), scale=(0.22, 0.7, 0.22),
             components=mesh("capsule", body_color)),
        node("hand", (0.55, 1.45, 0.85)),
    ]
    # Built facing +Z; turned to face the oncoming player.
    return node(name, active=False, rotation=(0, 180, 0), children=figure)


def level_seed():
    seed = [seed_cube(), seed_updown(), seed_wall("left"), seed_bridge(), seed_board(), seed_wall("right"),
            seed_steps(), seed_pillars(), seed_windmill()]
    return node("levelseed", children=[
        start_node(),
        node("seed", children=seed),
        end_node(),
        node("enemy", children=[enemy("enemy1", "#9B6BD6"), enemy("enemy2", "#E0605A")]),
    ])


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "assets", "prefabs")
    os.makedirs(root, exist_ok=True)
    with open(os.path.join(root, "levelseed.json"), "w") as f:
        json.dump(level_seed(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
