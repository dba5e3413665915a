#!/usr/bin/env python3
"""Copies the content folder for the browser build, packed tighter without changing what it holds.

    python3 tools/pack_web_content.py SRC_DIR DST_DIR

- PNG pictures: the pixel rows are filtered again (each row with the PNG filter that suits it
  best) and deflated at zlib's best level, which the pictures' own writer does not do; the
  ancillary chunks stay. A picture whose packed form does not decode to the very same rows, or
  is not smaller, is copied as it is. Pixels never change.
- JSON templates and tables: written without indentation, keys in their order, values as read.
- Everything else is copied byte for byte.

DST_DIR is made afresh, so files removed from SRC_DIR leave it too. The same input gives the same
output, byte for byte.
"""

import json
import os
import shutil
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunks(data):
    pos = len(PNG_SIGNATURE)
    while pos + 8 <= len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind = data[pos + 4 : pos + 8]
        yield kind, data[pos + 8 : pos + 8 + length]
        pos += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def predictors(line, prev, bpp, x):
    a = line[x - bpp] if x >= bpp else 0
    c = prev[x - bpp] if x >= bpp else 0
    return a, prev[x], c


def unfilter(raw, height, stride, bpp):
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1 : pos + 1 + stride])
        pos += 1 + stride
        for x in range(stride):
            a, b, c = predictors(line, prev, bpp, x)
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 255
            elif kind == 4:
                line[x] = (line[x] + paeth(a, b, c)) & 255
        rows.append(bytes(line))
        prev = line
    return rows


def filtered(line, prev, bpp, kind):
    out = bytearray([kind])
    for x in range(len(line)):
        a, b, c = predictors(line, prev, bpp, x)
        v = line[x]
        if kind == 1:
            v -= a
        elif kind == 2:
            v -= b
        elif kind == 3:
            v -= (a + b) >> 1
        elif kind == 4:
            v -= paeth(a, b, c)
        out.append(v & 255)
    return out


def refilter(rows, stride, bpp, only):
    """All rows with filter `only`, or (None) each row with the filter of least absolute sum."""
    out, prev = bytearray(), bytes(stride)
    for line in rows:
        kinds = [only] if only is not None else range(5)
        best = min((filtered(line, prev, bpp, k) for k in kinds), key=lambda f: sum(min(v, 256 - v) for v in f[1:]))
        out += best
        prev = line
    return bytes(out)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def pack_png(data):
    if not data.startswith(PNG_SIGNATURE):
        return data
    header, idat, before, after = None, b"", [], []
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        elif kind != b"IEND":
            (after if idat else before).append((kind, body))
    if header is None or len(header) != 13:
        return data
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if depth != 8 or interlace != 0 or colour not in CHANNELS:
        return data
    bpp = CHANNELS[colour]
    stride = width * bpp
    try:
        rows = unfilter(zlib.decompress(idat), height, stride, bpp)
    except (zlib.error, IndexError):
        return data
    best = None
    for only in (None, 0, 1, 2, 4):
        packed = zlib.compress(refilter(rows, stride, bpp, only), 9)
        if best is None or len(packed) < len(best):
            best = packed
    if unfilter(zlib.decompress(best), height, stride, bpp) != rows:
        raise SystemExit("pack_web_content: a packed picture decodes differently; nothing written")
    out = PNG_SIGNATURE + png_chunk(b"IHDR", header)
    out += b"".join(png_chunk(k, b) for k, b in before) + png_chunk(b"IDAT", best)
    out += b"".join(png_chunk(k, b) for k, b in after) + png_chunk(b"IEND", b"")
    return out if len(out) < len(data) else data


def pack_json(data):
    try:
        value = json.loads(data.decode("utf-8"), object_pairs_hook=lambda pairs: dict(pairs))
    except (UnicodeDecodeError, ValueError):
        return data
    packed = json.dumps(value, ensure_ascii=False, separators=(",", ":"), allow_nan=False).encode("utf-8")
    return packed if len(packed) < len(data) else data


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    src, dst = argv[1], argv[2]
    if not os.path.isdir(src):
        print(f"pack_web_content: no folder {src}", file=sys.stderr)
        return 1
    staging = dst + ".packing"
    shutil.rmtree(staging, ignore_errors=True)
    before = after = 0
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            target = os.path.join(staging, os.path.relpath(path, src))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(path, "rb") as f:
                data = f.read()
            if name.endswith(".png"):
                packed = pack_png(data)
            elif name.endswith(".json"):
                packed = pack_json(data)
            else:
                packed = data
            with open(target, "wb") as f:
                f.write(packed)
            before += len(data)
            after += len(packed)
    shutil.rmtree(dst, ignore_errors=True)
    os.replace(staging, dst)
    print(f"pack_web_content: {src} {before // 1024} KB -> {dst} {after // 1024} KB")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
