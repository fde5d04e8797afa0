#!/usr/bin/env python3
"""Makes a background's sky art tall enough for every phone and tablet.

The visible world is 9.84 units wide: 13.1 units tall on a 4:3 tablet, 17.5
on 16:9, up to 23 on 21:9. A background's sky mesh is 11.5 x 26 units, so
its SVG is 1080 x 2436 pixels: the 1080 x 1920 painting in the middle and
258 pixels more above (the top of the sky, with stars or birds) and below (the
meadow goes on, with flowers and tufts). The painting's ground shapes that end
at the bottom edge are extended down; nothing is left as a flat band.

    tools/art/tall_backdrop.py assets/Sprites/bg/bg2_sky.svg --top "#3b3480" --stars
    tools/art/tall_backdrop.py assets/Sprites/bg/bg3_sky.svg --top "#74c2f5" --birds

Runs once per file: a file already 2436 pixels tall is left as it is.
"""

import argparse
import random
import re
import sys

CORE_H = 1920
EXTRA = 258
TALL_H = CORE_H + 2 * EXTRA


def stars(rng, n):
    out = []
    for _ in range(n):
        x, y = rng.uniform(5, 1075), rng.uniform(-EXTRA + 6, 0)
        if rng.random() < 0.25:
            s = rng.uniform(8, 13)
            out.append(
                f'<path d="M {x:.1f} {y - s:.1f} Q {x + s * 0.12:.1f} {y - s * 0.12:.1f} {x + s:.1f} {y:.1f} '
                f'Q {x + s * 0.12:.1f} {y + s * 0.12:.1f} {x:.1f} {y + s:.1f} Q {x - s * 0.12:.1f} {y + s * 0.12:.1f} '
                f'{x - s:.1f} {y:.1f} Q {x - s * 0.12:.1f} {y - s * 0.12:.1f} {x:.1f} {y - s:.1f} Z" fill="#fff8e0"/>')
        else:
            out.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{rng.uniform(1.6, 3.8):.1f}" fill="#ffffff" '
                       f'opacity="{rng.choice([0.5, 0.7, 0.8, 0.9])}"/>')
    return out


def birds(rng, n):
    out = []
    for _ in range(n):
        x, y, s = rng.uniform(60, 1020), rng.uniform(-EXTRA + 30, -20), rng.uniform(10, 16)
        out.append(f'<path d="M {x - s:.1f} {y:.1f} Q {x - s / 2:.1f} {y - s * 0.6:.1f} {x:.1f} {y:.1f} '
                   f'Q {x + s / 2:.1f} {y - s * 0.6:.1f} {x + s:.1f} {y:.1f}" fill="none" stroke="#5a7da8" '
                   f'stroke-width="3" stroke-linecap="round" opacity="0.7"/>')
    return out


def flowers(rng, n, petal, centre, stroke):
    out = []
    for _ in range(n):
        x, y = rng.uniform(20, 1060), rng.uniform(CORE_H + 10, CORE_H + EXTRA - 12)
        r = rng.uniform(5, 9)
        colour = rng.choice(petal)
        for k in range(5):
            import math
            a = -math.pi / 2 + k * 2 * math.pi / 5
            out.append(f'<circle cx="{x + math.cos(a) * r * 1.15:.1f}" cy="{y + math.sin(a) * r * 1.15:.1f}" '
                       f'r="{r:.1f}" fill="{colour}" stroke="{stroke}" stroke-width="{r * 0.33:.1f}"/>')
        out.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r * 0.7:.1f}" fill="{centre}" stroke="#bf9b3a" '
                   f'stroke-width="1.3"/>')
    return out


def tufts(rng, n, colour):
    out = []
    for _ in range(n):
        x, y, s = rng.uniform(20, 1060), rng.uniform(CORE_H + 20, CORE_H + EXTRA - 8), rng.uniform(0.8, 1.3)
        out.append(f'<path d="M {x:.1f} {y:.1f} L {x + 4.5 * s:.1f} {y - 9 * s:.1f} L {x + 7.8 * s:.1f} {y:.1f} '
                   f'L {x + 11.2 * s:.1f} {y - 10 * s:.1f} L {x + 15.7 * s:.1f} {y:.1f}" fill="none" '
                   f'stroke="{colour}" stroke-width="{2.5 * s:.1f}" stroke-linecap="round" stroke-linejoin="round"/>')
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("svg")
    ap.add_argument("--top", required=True, help="colour at the top of the painting's sky")
    ap.add_argument("--stars", action="store_true", help="stars in the added sky")
    ap.add_argument("--birds", action="store_true", help="birds in the added sky")
    ap.add_argument("--petals", default="#ffffff,#fff3a0,#ffc4e0,#bfe4ff", help="flower colours, comma separated")
    ap.add_argument("--flower-stroke", default="#9a5fb4")
    ap.add_argument("--tuft", default="#8e58a8", help="grass tuft colour")
    ap.add_argument("--seed", type=int, default=7)
    a = ap.parse_args()

    text = open(a.svg, encoding="utf-8").read()
    head = re.match(r'<svg [^>]*>', text)
    if not head:
        sys.exit(f"{a.svg}: no <svg> element")
    if f'height="{TALL_H}"' in head.group(0):
        print(f"{a.svg}: already {TALL_H} pixels tall")
        return
    if f'height="{CORE_H}"' not in head.group(0):
        sys.exit(f"{a.svg}: expected a 1080 x {CORE_H} painting")
    rng = random.Random(a.seed)
    new_head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="1080" height="{TALL_H}" '
                f'viewBox="0 {-EXTRA} 1080 {TALL_H}">')
    body = text[head.end():]
    # Ground shapes closed along the bottom edge (just below it) reach the new bottom.
    body = re.sub(r'(-?\d+(?:\.\d+)?) 19[2-4]\d\b', lambda m: f'{m.group(1)} {CORE_H + EXTRA + 20}', body)
    end = body.rindex("</svg>")
    defs_end = body.index("</defs>") + len("</defs>") if "</defs>" in body else 0
    top = [f'<rect x="0" y="{-EXTRA}" width="1080" height="{EXTRA + 1}" fill="{a.top}"/>']
    if a.stars:
        top += stars(rng, 40)
    if a.birds:
        top += birds(rng, 5)
    bottom = tufts(rng, 16, a.tuft) + flowers(rng, 14, a.petals.split(","), "#ffcf4d", a.flower_stroke)
    out = (new_head + body[:defs_end] + "\n" + "\n".join(top) + body[defs_end:end] + "\n".join(bottom) + "\n" +
           body[end:])
    open(a.svg, "w", encoding="utf-8").write(out)
    print(f"{a.svg}: now 1080 x {TALL_H}")


if __name__ == "__main__":
    main()
