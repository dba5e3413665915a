#!/usr/bin/env python3
"""Cuts the game's fonts down to the characters it shows, so the page a phone downloads stays small.

Reads the full DejaVu Sans faces that Debian installs (fonts-dejavu-core) and writes
content/fonts/DejaVuSans.ttf and DejaVuSans-Bold.ttf with only:
  - every printable ASCII character (numbers, coin counts and captions the code puts together),
  - U+FFFD, which stands in for malformed text,
  - every other character found in a string of the content (JSON values, table files) or in a
    string literal of the code under src/ (comments are left out).
Outlines, advances, kerning and the names and licence of the font are kept; hinting, which the
game's renderer does not use, is dropped. Characters the face does not have are listed and left out.

Run it after adding text with characters outside ASCII:
    /usr/bin/python3 tools/cut_fonts.py            # writes content/fonts
    /usr/bin/python3 tools/cut_fonts.py --check    # exit 1 when content/fonts lacks a character
Needs python3-fonttools (scripts/deps installs it).
"""

import argparse
import json
import logging
import pathlib
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parent.parent
SYSTEM_FONTS = pathlib.Path("/usr/share/fonts/truetype/dejavu")
FACES = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf"]

# A C++ string literal (with an optional u8 prefix), and the comments to drop before looking.
LITERAL = re.compile(r'(?:u8)?"((?:[^"\\\n]|\\.)*)"')
LINE_COMMENT = re.compile(r"//[^\n]*")
BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.S)


def json_strings(value):
    """Every string in a JSON value: keys and values."""
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for item in value:
            yield from json_strings(item)
    elif isinstance(value, dict):
        for key, item in value.items():
            yield key
            yield from json_strings(item)


def content_text(root):
    """The text of every JSON and table file under content/."""
    for path in sorted((root / "content").rglob("*")):
        if path.suffix == ".json":
            yield from json_strings(json.loads(path.read_text(encoding="utf-8")))
        elif path.suffix == ".txt" and path.parent.name != "fonts":
            yield path.read_text(encoding="utf-8")


def code_text(root):
    """The string literals of the code under src/."""
    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        code = path.read_text(encoding="utf-8")
        code = BLOCK_COMMENT.sub(" ", code)
        code = LINE_COMMENT.sub("", code)
        for match in LITERAL.finditer(code):
            yield match.group(1)


def shown(text):
    return {c for c in text if ord(c) >= 0x20 and ord(c) != 0x7F}


def wanted_characters(root):
    """The characters to keep: ASCII, U+FFFD, the content's and the code's strings'. The second
    set is the content's alone, which must all be in the faces."""
    content = set()
    for text in content_text(root):
        content |= shown(text)
    chars = {chr(c) for c in range(0x20, 0x7F)} | {"\ufffd"} | content
    for text in code_text(root):
        chars |= shown(text)
    return chars, content


def cut(source, target, chars):
    """Writes `source` cut to `chars`; returns the characters it does not have."""
    font = TTFont(source, recalcTimestamp=False)
    cmap = font.getBestCmap()
    missing = sorted(c for c in chars if ord(c) not in cmap)
    options = subset.Options()
    options.hinting = False
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    options.layout_features = ["kern", "liga", "ccmp", "locl", "mark", "mkmk"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in chars if ord(c) in cmap])
    subsetter.subset(font)
    font.save(target)
    return missing


def check(fonts_dir, chars):
    """Characters the fonts in `fonts_dir` lack, per face, among those the system face has."""
    problems = []
    for face in FACES:
        have = TTFont(fonts_dir / face).getBestCmap()
        full = TTFont(SYSTEM_FONTS / face).getBestCmap()
        lacking = sorted(c for c in chars if ord(c) in full and ord(c) not in have)
        if lacking:
            problems.append(f"{face} lacks {' '.join(f'U+{ord(c):04X}' for c in lacking)}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="only check content/fonts, write nothing")
    parser.add_argument("--out", type=pathlib.Path, default=ROOT / "content" / "fonts", help="where the cut faces go")
    args = parser.parse_args()
    chars, content = wanted_characters(ROOT)
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    if args.check:
        problems = check(args.out, chars)
        for line in problems:
            print(f"cut_fonts: {line}; run tools/cut_fonts.py", file=sys.stderr)
        return 1 if problems else 0
    args.out.mkdir(parents=True, exist_ok=True)
    for face in FACES:
        source = SYSTEM_FONTS / face
        if not source.is_file():
            print(f"cut_fonts: {source} missing (./scripts/deps installs fonts-dejavu-core)", file=sys.stderr)
            return 1
        target = args.out / face
        missing = cut(source, target, chars)
        # Code strings the face lacks are log lines; a caption the face lacks would show boxes.
        lacking = [c for c in missing if c in content]
        print(f"cut_fonts: {target.name}: {len(chars) - len(missing)} characters, {target.stat().st_size} bytes"
              f" ({len(missing) - len(lacking)} characters of log lines are not in the face)")
        if lacking:
            print(f"cut_fonts: the content shows characters {face} does not have: "
                  f"{' '.join(f'U+{ord(c):04X}' for c in lacking)}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
