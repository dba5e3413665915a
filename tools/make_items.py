#!/usr/bin/env python3
"""Writes the player, sword and fruit templates under content/assets/prefabs/ from the tables in
content/resources/ (sword rows, trail rows with their colours, fruit rows with skin and flesh
colours). Run from anywhere after changing a table or a look: python3 tools/make_items.py
"""
import json
import os

from template_nodes import SWORD_LAYER, node

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
PREFABS = os.path.join(ROOT, "assets", "prefabs")


def table(name):
    with open(os.path.join(ROOT, "resources", name + ".txt")) as f:
        lines = f.read().replace("\r", "").split("\n")
    names = lines[2].split("\t")
    rows = []
    for line in lines[3:]:
        cells = line.split("\t")
        if len(cells) == len(names):
            rows.append(dict(zip(names, cells)))
    return rows


def mesh(primitive, color, gloss=0.3, shadow=False, cut=None, emission=None):
    renderer = {"type": "MeshRenderer", "color": color, "gloss": gloss, "castShadow": shadow}
    if cut:
        renderer["cutColor"] = cut
    if emission:
        renderer["emission"] = emission
    return [{"type": "MeshFilter", "primitive": primitive}, renderer]


def player():
    return node("player", tag="Player", components=[
        {"type": "Player"},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
    ], children=[
        node("swordPlace", (0, 0, 2.5)),
        # Where whole fruit that got past the sword ends the run (thrown fruit homes in on the
        # player's origin, so it always arrives here).
        node("breaker", (0, 0, 0), components=[{"type": "SphereCollider", "radius": 1.0, "isTrigger": True},
                                               {"type": "FruitBreaker"}]),
        # A thin wall just beyond the sword: fruit crossing it slows time down while it passes the
        # sword. It is thin so a fruit is through it well within the one second of slow motion;
        # a fruit still inside after that second would lose its tag and could no longer end the run.
        node("slow_zone", (0, 0, 2.9), components=[{"type": "BoxCollider", "size": [9, 9, 0.5], "isTrigger": True},
                                                   {"type": "SlowTime"}]),
        # Meets the gift fruit when the player arrives at the end of the course (reaches 3.25
        # ahead, beyond the sword, so the gift's window opens before the sword touches it).
        node("gift_collider", (0, 0, 2.0), components=[{"type": "BoxCollider", "size": [2.5, 3, 2.5],
                                                          "isTrigger": True},
                                                         {"type": "GiftCollider"}]),
    ])


# Each sword: blade colour, guard colour, handle colour, blade length and width, glow. The
# starter is short and slim: it rests in the middle of the view, where the enemies ahead stand.
SWORDS = {
    1: ("#EAD9B8", "#8E5B31", "#6B3F1F", 0.5, 0.06, "#2A1A08"),
    2: ("#E4EAF2", "#6C7A89", "#3B3F46", 0.66, 0.085, "#202830"),
    3: ("#7FE0AE", "#2F8F5B", "#1F4D36", 0.72, 0.065, "#0E3B25"),
    4: ("#FF7A3D", "#B8321A", "#4A1C10", 0.66, 0.1, "#5A1800"),
    5: ("#A8E6FF", "#4A90C2", "#1E3A5F", 0.7, 0.085, "#103050"),
    6: ("#FFD54A", "#C28F12", "#6B4A08", 0.62, 0.14, "#4A3300"),
}
# Half the width of a sword's cross guard, where it is not 0.13.
SWORD_GUARDS = {1: 0.09}


def trail(row):
    """The ribbon behind the blade's tip in the trail row's colour, fading out. A colour cell
    of several colours (space-separated, from the blade back to the tail) makes a white ribbon
    tinted by that gradient; tools/make_icons.cpp draws the shop's trail icons from the same cell."""
    colors = row["color"].split()
    base = colors[0] if len(colors) == 1 else "#FFFFFF"
    # 0.9 alpha at the blade to 0.15 at the tail, where the ribbon has narrowed to nothing, so
    # the colours stay strong along most of it (tools/make_icons.cpp draws the same fade).
    renderer = {"type": "TrailRenderer", "time": 0.25, "startWidth": 0.12, "endWidth": 0.0,
                "startColor": base + "E6", "endColor": base + "26", "minVertexDistance": 0.03}
    if len(colors) > 1:
        renderer["colorGradient"] = colors
    return renderer


def sword(row, trails):
    sid = int(row["id"])
    _blade, _guard, _handle, length, width, glow = SWORDS.get(sid, SWORDS[1])
    variants = []
    for t in trails:
        # The weapon's local +X points up the screen and +Z to the right (see Player::SetWeapon),
        # and the roll turns +X toward the way the sword moves. The sword lies along +Z with its
        # tip at the pivot: it is held from the lower right at the start (the first roll leans
        # +Z down), the finger leads with the tip, and the edge meets what the stroke crosses.
        # The model (tools/make_models.py) is a pointed blade from the guard along its +X, the
        # grip and pommel behind it, coloured by the sword's picture; turning it a quarter about
        # +Y lays that +X along -Z.
        variants.append(node(t["name"], active=(t["id"] == "1"), children=[
            node("model", (0, 0, 0.03 + length), rotation=(0, 90, 0), components=[
                {"type": "MeshFilter", "model": "models/sword%d" % sid},
                {"type": "MeshRenderer", "material": {"texture": "textures/sword%d" % sid, "gloss": 0.9,
                                                      "emission": glow}}]),
            node("tip", (0, 0, 0), components=[trail(t)]),
        ]))
    # The trigger covers the blade as the player sees it (its length and width on the screen, from
    # the tip to the guard) and reaches 0.25 either way along the view, so a fruit flying through
    # the sword's depth meets it in a physics step even at full speed.
    return node("sword%d" % sid, tag="sword", layer=SWORD_LAYER, components=[
        {"type": "BoxCollider", "center": [0, 0, length / 2], "size": [width, 0.5, length],
         "isTrigger": True},
        {"type": "BladeFlash"},
    ], children=variants)


# Fruit models (tools/make_models.py): uniform scale and resting rotation. The models carry their
# own proportions; the collider is the model's half-unit sphere at that scale.
SHAPES = {
    "apple": (0.44, None),
    "orange": (0.44, None),
    "watermelon": (0.6, (0, 30, 0)),
    "banana": (0.56, (0, 0, 15)),
    "peach": (0.44, None),
    "pear": (0.46, None),
    "lemon": (0.42, None),
}


# The juice of each fruit: a little deeper than its flesh, so drops read against the sky.
JUICE = {
    "apple": "#F2CF5B",
    "orange": "#FF961F",
    "watermelon": "#F0304A",
    "banana": "#FFE38A",
    "peach": "#FFAA4A",
    "pear": "#DDE87A",
    "lemon": "#F8E640",
}


def fruit_mesh(key, juice):
    """The fruit's model with its skin picture, and its flesh picture on the cut face, which
    glows a little in the juice colour so fresh flesh reads bright even facing away from the sun."""
    glow = "#" + "".join("%02X" % (int(juice[i:i + 2], 16) * 30 // 100) for i in (1, 3, 5))
    return [{"type": "MeshFilter", "model": "models/" + key},
            {"type": "MeshRenderer", "castShadow": True,
             "material": {"texture": "textures/%s_skin" % key, "gloss": 0.75},
             "cutMaterial": {"texture": "textures/%s_flesh" % key, "gloss": 0.5, "emission": glow}}]


def fruit(row):
    key = row["path"].split("/")[-1]
    size, rotation = SHAPES.get(key, SHAPES["apple"])
    scale = (size, size, size)
    return node(key, tag="fruit", rotation=rotation, scale=scale, components=fruit_mesh(key, row["fleshColor"]) + [
        {"type": "Rigidbody", "mass": 1, "useGravity": False},
        {"type": "SphereCollider", "radius": 0.5},
        {"type": "AsyncSliceable"},
        {"type": "FruitSliceable", "fruitType": "full"},
    ], children=[
        cut_effect(JUICE.get(key, row["fleshColor"])),
    ])


def cut_effect(juice):
    """The cut's effect, copied and switched on where the fruit was cut: heavy drops of juice that
    fly out and fall, a fine spray and a splat that swells and fades (both in real time, so they read even in slow
    motion), and CutFeedback (the "+30",
    coins to the counter, the picture's kick, the blade's flash). Particle sizes are world units,
    so the cut's 0.5 scale of the copy leaves them as they are."""
    return node("cutEffect", active=False, components=[{
        "type": "ParticleSystem", "burstCount": 28, "lifetimeMin": 0.45, "lifetimeMax": 0.85,
        "startSpeedMin": 2.0, "startSpeedMax": 5.0, "spreadAngle": 130, "startSize": 0.17, "endSize": 0.06,
        "sizeVariation": 0.6, "emitRadius": 0.3, "startColor": juice, "endColor": juice + "00", "gravityMultiplier": 1.6},
        {"type": "CutFeedback"}], children=[
        node("spray", components=[{
            "type": "ParticleSystem", "duration": 0.05, "playOnEnable": True, "burstCount": 18,
            "lifetimeMin": 0.2, "lifetimeMax": 0.4, "startSpeedMin": 3.0, "startSpeedMax": 6.0, "spreadAngle": 180,
            "emitRadius": 0.15, "unscaledTime": True,
            "startSize": 0.07, "endSize": 0.02, "sizeVariation": 0.4, "startColor": "#FFFFFFE0",
            "endColor": juice + "00", "gravityMultiplier": 0.5}]),
        node("splat", components=[{
            "type": "ParticleSystem", "duration": 0.05, "playOnEnable": True, "burstCount": 1,
            "lifetimeMin": 0.22, "lifetimeMax": 0.22, "startSpeedMin": 0, "startSpeedMax": 0, "unscaledTime": True,
            "startSize": 0.5, "endSize": 1.5, "startColor": juice + "D0", "endColor": juice + "00"}]),
    ])


def write(path, value):
    full = os.path.join(PREFABS, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(value, f, indent=1)
        f.write("\n")


def main():
    trails = table("TrailData")
    write("player", player())
    for row in table("WeaponData"):
        write(row["path"][len("prefabs/"):], sword(row, trails))
    for row in table("FruitData"):
        write(row["path"][len("prefabs/"):], fruit(row))


if __name__ == "__main__":
    main()
