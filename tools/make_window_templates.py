#!/usr/bin/env python3
"""Writes the four window templates (content/assets/prefabs/ui/*.json): the main HUD, the win and
lose windows and the shop, laid out for a portrait phone on the 1080 x 1920 reference canvas.

Run from the repository root after changing a layout: python3 tools/make_window_templates.py
The windows find their parts by the child paths written here ("TopAre/CoinBtn/Text",
"bg/next_btn", "grid_bg_sword/grid/3", ...); keep those names when moving things around. Every
window root stretches over the whole canvas (the page manager zeroes its offsets). The pictures
come from tools/make_ui_icons.cpp.
"""
import json
import os

WHITE = "#FFFFFF"
INK = "#1B2A44"
HUD = "#1B2A44C8"
CREAM = "#FFF6E6"
BROWN_TEXT = "#6B5B45"
GOLD_TEXT = "#FFD23F"
ORANGE = "#FF9F1C"
GREEN = "#3DBB4C"
PURPLE = "#8E44EC"
BLUE = "#3A8DFF"
RED = "#E5484D"
NAVY = "#22345A"
DIM = "#0B1530B8"
TILE = "#5C8FDB"
TILE_LOCKED = "#8A93A6"


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def stretch(left=0, bottom=0, right=0, top=0):
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [left, bottom],
            "offsetMax": [-right, -top]}


def image(color=WHITE, sprite=None, raycast=True, native=False, filled=False):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
    if not raycast:
        c["raycastTarget"] = False
    if native:
        c["nativeSize"] = True
    if filled:
        c["imageType"] = "filled"
    return c


def text(s, size, color=WHITE, align="center", bold=True, raycast=False):
    c = {"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": align, "bold": bold,
         "wrap": False}
    if not raycast:
        c["raycastTarget"] = False
    return c


def node(name, components, children=None, active=True, scale=None, rotation=None):
    n = {"name": name}
    if not active:
        n["active"] = False
    if scale or rotation:
        t = {}
        if rotation:
            t["rotation"] = list(rotation)
        if scale:
            t["scale"] = list(scale)
        n["transform"] = t
    n["components"] = list(components)
    if children:
        n["children"] = children
    return n


def label(name, s, size, color=WHITE, r=None, align="center"):
    return node(name, [r or stretch(), text(s, size, color, align)])


def coin_pill(name, value_name, value, pos, anchor, pivot, size=(330, 110), color=HUD):
    """A dark pill with the coin at its left and the balance beside it."""
    return node(name, [rect(anchor, pos, size, pivot), image(color, "ui/pill")], [
        node("icon", [rect((0, 0.5), (58, 0), (96, 96)), image(WHITE, "icons/coin", raycast=False)]),
        node(value_name, [stretch(left=114, right=20), text(value, 54, WHITE, "middle_left")]),
    ])


def button(name, pos, size, color, sprite="ui/button", children=None, anchor=(0.5, 0.5), pivot=None):
    return node(name, [rect(anchor, pos, size, pivot), image(color, sprite), {"type": "Button"}], children)


def write(name, tree):
    path = os.path.join("content", "assets", "prefabs", "ui", name + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(tree, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print(path)


def main_window():
    top = node("TopAre", [rect((0, 1), (0, -50), (0, 130), (0.5, 1), anchor_max=(1, 1))], [
        coin_pill("CoinBtn", "Text", "0", (40, 0), (0, 0.5), (0, 0.5)),
        # Wide enough for "Level 1400" beside the coin pill.
        node("TitleBg", [rect((0.5, 0.5), (0, 0), (320, 110)), image(HUD, "ui/pill", raycast=False)]),
        node("Title", [rect((0.5, 0.5), (0, 0), (320, 110)), text("Level 1", 50)]),
    ])
    right = node("RightAre", [rect((1, 1), (-40, -210), (180, 200), (1, 1))], [
        button("SwordBtn", (0, 0), (170, 170), "#FF8A3D", "ui/panel", [
            node("icon", [rect((0.5, 0.5), (0, 18), (104, 104)), image(WHITE, "icons/sword4", raycast=False)]),
            label("label", "SHOP", 36, r=rect((0, 0), (0, 8), (0, 44), (0.5, 0), anchor_max=(1, 0))),
        ], anchor=(0.5, 1), pivot=(0.5, 1)),
    ])
    comb = node("comb", [rect((0.5, 0.68), (0, 0), (900, 160)), text("Combo X 3", 104, "#FF4D2E"),
                         {"type": "TweenAnimation", "kind": "localScale", "from": [0.4, 0.4, 1], "to": [1, 1, 1],
                          "duration": 0.28, "ease": "OutBack", "loops": 1, "playOnEnable": True}],
                active=False)
    bottom = node("Bottom", [rect((0, 0), (0, 230), (0, 260), (0.5, 0), anchor_max=(1, 0))], [
        node("hint", [rect((0.5, 0.5), (0, 0), (760, 130)),
                      {"type": "TweenAnimation", "kind": "localScale", "from": [1, 1, 1], "to": [1.06, 1.06, 1],
                       "duration": 0.7, "ease": "InOutSine", "loops": -1, "loopType": "yoyo",
                       "playOnEnable": True}], [
            node("bg", [stretch(), image(HUD, "ui/pill", raycast=False)]),
            label("label", "\u25C0  DRAG TO START  \u25B6", 56),
        ]),
    ])
    write("main_window", node("main_window", [stretch()], [top, right, comb, bottom]))


def result_window(name, header, header_color, decoration, buttons):
    """The shared frame of the win and lose windows: a dimmed screen and a cream card."""
    slider = node("Slider", [rect((0.5, 0.5), (-40, -20), (600, 56)),
                             {"type": "Slider", "interactable": False, "fillRect": "bg/Slider/fill_area/fill"}], [
        label("label", "NEXT TRAIL", 38, BROWN_TEXT, rect((0, 1), (0, 12), (0, 50), (0.5, 0), anchor_max=(1, 1))),
        node("track", [stretch(), image("#E3D6C0", "ui/pill", raycast=False)]),
        node("fill_area", [stretch(8, 8, 8, 8)], [
            node("fill", [stretch(), image("#5CCB3A", "ui/pill", raycast=False, filled=True)]),
        ]),
        node("trail_frame", [rect((1, 0.5), (90, 0), (96, 96)), image(INK, "ui/circle", raycast=False)]),
        node("trail_img", [rect((1, 0.5), (90, 0), (128, 128)), image(WHITE, "icons/trail2", raycast=False)],
             scale=(0.5, 0.5, 0)),
    ])
    # The card pops in and the screen dims over a moment (real time), so what ended the level
    # (the gift's burst, the fruit that got past) is still seen as the window opens.
    pop = {"type": "TweenAnimation", "kind": "localScale", "from": [0.7, 0.7, 1], "to": [1, 1, 1],
           "duration": 0.35, "ease": "OutBack", "loops": 1, "playOnEnable": True, "useRealTime": True}
    dim_in = {"type": "TweenAnimation", "kind": "alpha", "from": [0, 0, 0, 0], "to": [0, 0, 0, int(DIM[7:], 16) / 255],
              "duration": 0.45, "ease": "OutQuad", "loops": 1, "playOnEnable": True, "useRealTime": True}
    card = node("bg", [rect((0.5, 0.5), (0, -20), (900, 1240)), image(CREAM, "ui/panel"), pop], [
        node("header", [rect((0.5, 1), (0, 0), (800, 156)), image(header_color, "ui/button", raycast=False)], [
            label("label", header, 66),
        ]),
        *decoration,
        node("coin_bg", [rect((0.5, 0.5), (0, 170), (520, 140)), image(INK, "ui/pill", raycast=False)], [
            node("icon", [rect((0, 0.5), (72, 0), (110, 110)), image(WHITE, "icons/coin", raycast=False)]),
            node("coin_text", [stretch(left=130, right=30), text("X0", 76, GOLD_TEXT)]),
        ]),
        slider,
        *buttons,
    ])
    write(name, node(name, [stretch(), image(DIM), dim_in], [card]))


def tip():
    """A button's short notice, hidden until the window shows it just above the button."""
    return node("tip", [rect((0.5, 1), (0, 12), (600, 90), (0.5, 0)), image(INK, "ui/pill", raycast=False)], [
        label("label", "", 42),
    ], active=False)


def video_button(name, caption, pos, color=PURPLE):
    return button(name, pos, (620, 150), color, children=[
        node("icon", [rect((0, 0.5), (85, 0), (96, 96)), image(WHITE, "ui/video", raycast=False)]),
        label("label", caption, 60, r=stretch(left=130, right=30)),
        tip(),
    ])


def win_window():
    decoration = [
        node("glow", [rect((0.5, 1), (0, -270), (560, 560)), image("#FFD86BB0", "ui/glow", raycast=False)]),
        node("star_l", [rect((0.5, 1), (-200, -290), (150, 150)), image(WHITE, "ui/star", raycast=False)],
             rotation=(0, 0, 14)),
        node("star_r", [rect((0.5, 1), (200, -290), (150, 150)), image(WHITE, "ui/star", raycast=False)],
             rotation=(0, 0, -14)),
        node("star_c", [rect((0.5, 1), (0, -250), (210, 210)), image(WHITE, "ui/star", raycast=False)]),
    ]
    buttons = [
        video_button("more_btn", "x3 COINS", (0, -205)),
        button("next_btn", (0, -385), (620, 150), GREEN, children=[label("label", "NEXT", 72)]),
        button("shareBtn", (0, -545), (320, 100), BLUE, "ui/pill", children=[label("label", "SHARE", 46), tip()]),
    ]
    result_window("win_window", "LEVEL COMPLETE", ORANGE, decoration, buttons)


def lose_window():
    decoration = [
        label("note", "The fruit got past you!", 50, BROWN_TEXT, rect((0.5, 1), (0, -230), (820, 70))),
        label("note2", "Watch a video to keep going.", 42, BROWN_TEXT, rect((0.5, 1), (0, -300), (820, 60))),
    ]
    buttons = [
        video_button("revive_btn", "REVIVE", (0, -215), GREEN),
        button("back_btn", (0, -405), (620, 150), ORANGE, children=[label("label", "TRY AGAIN", 64)]),
    ]
    result_window("lose_window", "OUT OF FRUIT", RED, decoration, buttons)


def item_names(table):
    """The displayName of each row of a content table, by id (the shop's captions)."""
    with open(os.path.join("content", "resources", table + ".txt")) as f:
        lines = f.read().replace("\r", "").split("\n")
    columns = lines[2].split("\t")
    names = {}
    for line in lines[3:]:
        cells = line.split("\t")
        if len(cells) == len(columns):
            row = dict(zip(columns, cells))
            names[row["id"]] = row["displayName"]
    return names


def item_grid(grid_name, icon_key, names, on_id=1):
    """Six raised tiles, each with its item's name. A tile dims when its toggle cannot be chosen
    (a locked item), its icon then shows as a black silhouette (Shop_Window tints it) and the
    padlock comes on."""
    items = []
    for i in range(6):
        item_id = str(i + 1)
        x = (i % 3 - 1) * 300
        y = 150 if i < 3 else -150
        path = grid_name + "/grid/" + item_id
        items.append(node(item_id, [
            rect((0.5, 0.5), (x, y), (260, 260)), image(TILE, "ui/tile"),
            {"type": "Toggle", "isOn": i + 1 == on_id, "group": grid_name + "/grid", "graphic": path + "/check",
             "disabledColor": TILE_LOCKED},
        ], [
            node("glow", [rect((0.5, 0.5), (0, 26), (210, 210)), image("#FFFFFF30", "ui/glow", raycast=False)]),
            node("Image", [rect((0.5, 0.5), (0, 26), (186, 186)), image(WHITE, icon_key + item_id, raycast=False)]),
            label("name", names.get(item_id, ""), 26, WHITE, rect((0.5, 0), (0, 34), (220, 40))),
            node("lock", [rect((1, 1), (-46, -46), (80, 80)), image(WHITE, "ui/lock", raycast=False)], active=False),
            node("check", [stretch(-8, -8, -8, -8), image("#4CD964", "ui/frame", raycast=False)]),
        ]))
    return node("grid", [rect((0.5, 1), (0, -40), (880, 600), (0.5, 1)),
                         {"type": "ToggleGroup", "notifyOnReselect": True}], items)


def grid_panel(name, icon_key, names, active):
    buy = button("anyone_btn", (-225, 50), (420, 180), GREEN, children=[
        label("label", "UNLOCK RANDOM", 34, r=rect((0, 1), (0, -22), (0, 56), (0.5, 1), anchor_max=(1, 1))),
        node("icon", [rect((0.5, 0), (-95, 52), (64, 64)), image(WHITE, "icons/coin", raycast=False)]),
        label("price", "10000", 50, GOLD_TEXT, rect((0.5, 0), (40, 52), (200, 64))),
    ], anchor=(0.5, 0), pivot=(0.5, 0))
    video = button("add_money_btn", (225, 50), (420, 180), PURPLE, children=[
        node("icon", [rect((0, 0.5), (70, 0), (88, 88)), image(WHITE, "ui/video", raycast=False)]),
        label("label", "+5000", 56, r=rect((0.5, 0.5), (10, 0), (170, 80))),
        node("coin", [rect((1, 0.5), (-58, 0), (64, 64)), image(WHITE, "icons/coin", raycast=False)]),
        tip(),
    ], anchor=(0.5, 0), pivot=(0.5, 0))
    # Above the bottom banner strip of the advert network (150 units).
    return node(name, [rect((0.5, 0), (0, 170), (960, 940), (0.5, 0)), image(NAVY, "ui/panel")],
                [item_grid(name, icon_key, names), buy, video], active=active)


def tab(name, caption, half, on, target):
    left = (0, 0) if half == 0 else (0.5, 0)
    right = (0.5, 1) if half == 0 else (1, 1)
    return node(name, [
        {"type": "RectTransform", "anchorMin": list(left), "anchorMax": list(right), "offsetMin": [8, 0],
         "offsetMax": [-8, 0]},
        image(NAVY, "ui/button"),
        {"type": "Toggle", "isOn": on, "group": "tabs", "graphic": "tabs/" + name + "/on"},
        {"type": "TabToggle", "target": target},
    ], [
        node("on", [stretch(), image(ORANGE, "ui/button", raycast=False)]),
        label("label", caption, 48),
    ])


def shop_window():
    children = [
        label("title", "SHOP", 84, r=rect((0.5, 1), (0, -55), (500, 120), (0.5, 1))),
        coin_pill("coin", "Text", "0", (40, -60), (0, 1), (0, 1), color="#0B1428"),
        button("close_btn", (-40, -55), (124, 124), RED, "ui/circle", [label("label", "X", 66)], anchor=(1, 1),
               pivot=(1, 1)),
        node("item_bg", [rect((0.5, 1), (0, -200), (420, 420), (0.5, 1)), image("#FFFFFF1C", "ui/panel")], [
            node("glow", [stretch(30, 30, 30, 30), image("#FFFFFF50", "ui/glow", raycast=False)]),
        ]),
        node("item_show", [rect((0.5, 1), (0, -410), (160, 160))], [
            node("item", [rect((0.5, 0.5), (0, 0), (128, 128)), image(WHITE, "icons/sword1", raycast=False)],
                 rotation=(0, 0, -45)),
        ], scale=(2.5, 2.5, 1)),
        node("tabs", [rect((0.5, 1), (0, -650), (900, 120), (0.5, 1)), {"type": "ToggleGroup"}], [
            tab("sword_tab", "SWORDS", 0, True, "grid_bg_sword"),
            tab("trail_tab", "TRAILS", 1, False, "grid_bg_trail"),
        ]),
        grid_panel("grid_bg_sword", "icons/sword", item_names("WeaponData"), True),
        grid_panel("grid_bg_trail", "icons/trail", item_names("TrailData"), False),
        node("tip", [rect((0.5, 0.5), (0, 0), (720, 140)), image(RED, "ui/pill")], [
            label("label", "NOT ENOUGH COINS", 54),
        ], active=False),
    ]
    write("shop_window", node("shop_window", [stretch(), image("#13213D")], children))


if __name__ == "__main__":
    main_window()
    win_window()
    lose_window()
    shop_window()
