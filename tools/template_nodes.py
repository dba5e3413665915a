"""Helpers shared by the content generators in tools/."""


def node(name, position=(0, 0, 0), rotation=None, scale=None, tag=None, active=True, components=None,
         children=None):
    """One object of a template: its name, pose, components and children (defaults left out)."""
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
