#!/usr/bin/env python3
"""Compares the same-named PNGs of two folders (8-bit RGB/RGBA, as the game saves them):
   bench/pngdiff.py OLD_DIR NEW_DIR   prints, per picture, the pixels that differ and the largest
channel difference; exits 1 when any picture differs by more than TOLERANCE (default 0)."""
import os, struct, sys, zlib


def load(path):
    data = open(path, 'rb').read()
    pos, idat, w = 8, b'', 0
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
            if depth != 8 or ctype not in (2, 6) or body[12]:
                raise SystemExit(f'{path}: only 8-bit RGB/RGBA without interlace')
            bpp = 3 if ctype == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, bpp, rows


def main():
    old, new = sys.argv[1], sys.argv[2]
    tolerance = int(os.environ.get('TOLERANCE', '0'))
    bad = False
    for name in sorted(n for n in os.listdir(old) if n.endswith('.png')):
        if not os.path.exists(os.path.join(new, name)):
            print(f'{name}: missing in {new}'); bad = True; continue
        w1, h1, b1, r1 = load(os.path.join(old, name))
        w2, h2, b2, r2 = load(os.path.join(new, name))
        if (w1, h1) != (w2, h2):
            print(f'{name}: size {w1}x{h1} against {w2}x{h2}'); bad = True; continue
        differ, worst = 0, 0
        for y in range(h1):
            if r1[y] == r2[y]: continue
            for x in range(w1):
                d = max(abs(r1[y][x * b1 + k] - r2[y][x * b2 + k]) for k in range(3))
                if d: differ += 1; worst = max(worst, d)
        print(f'{name}: {differ} pixels differ, by up to {worst}')
        bad |= worst > tolerance
    sys.exit(1 if bad else 0)


main()
