#!/usr/bin/env python3
"""The game's icon: its heart and its cupid over the sky, from the game's own sprites.

    tools/art/icon.py OUT_DIR [SIZE...]

Writes OUT_DIR/cupid.svg (the sprites embedded, so it stands alone) and, for
each SIZE, OUT_DIR/cupid-SIZE.png, rasterised with rsvg-convert (Debian's
librsvg2-bin). The desktop installation and the browser package both use it.
"""

import base64
import os
import subprocess
import sys

SPRITES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Sprites")
# The sprites the icon is made of (the build reruns this when one changes).
PARTS = ["fx/heart.svg", "characters/cupid_menu.svg"]


def svg():
    """The icon as one SVG document (512 x 512 units)."""
    def embedded(path):
        with open(os.path.join(SPRITES, path), "rb") as f:
            return "data:image/svg+xml;base64," + base64.b64encode(f.read()).decode("ascii")
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
        'width="512" height="512" viewBox="0 0 512 512">'
        '<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#8fd3ff"/><stop offset="1" stop-color="#ffd6e8"/></linearGradient></defs>'
        '<rect width="512" height="512" fill="url(#sky)"/>'
        '<image x="96" y="70" width="320" height="290" xlink:href="%s"/>'
        '<image x="136" y="250" width="240" height="193" xlink:href="%s"/>'
        "</svg>" % (embedded(PARTS[0]), embedded(PARTS[1])))


def write(out_dir, sizes):
    """Writes cupid.svg and cupid-SIZE.png for each size; returns {size: PNG path}."""
    os.makedirs(out_dir, exist_ok=True)
    path = os.path.join(out_dir, "cupid.svg")
    with open(path, "w", encoding="utf-8") as f:
        f.write(svg())
    pngs = {}
    for size in sizes:
        png = os.path.join(out_dir, "cupid-%d.png" % size)
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png, path], check=True)
        pngs[size] = png
    return pngs


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(argv) >= 2 else 2
    try:
        sizes = [int(s) for s in argv[2:]]
    except ValueError:
        print("icon: a size is a number of pixels, as in 256", file=sys.stderr)
        return 2
    if any(s <= 0 or s > 4096 for s in sizes):
        print("icon: sizes go from 1 to 4096 pixels", file=sys.stderr)
        return 2
    write(argv[1], sizes)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
