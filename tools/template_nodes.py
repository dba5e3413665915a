"""Helpers shared by the content generators in tools/."""

# Physics layers (src/gameplay/PhysicsLayers.h): a thrower's zone meets only the sword.
THROWER_LAYER = 8
SWORD_LAYER = 9


def node(name, position=(0, 0, 0), rotation=None, scale=None, tag=None, active=True, components=None,
         children=None, layer=None):
    """One object of a template: its name, pose, components and children (defaults left out)."""
    n = {"name": name}
    if tag:
        n["tag"] = tag
    if not active:
        n["active"] = False
    if layer is not None:
        n["layer"] = layer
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
