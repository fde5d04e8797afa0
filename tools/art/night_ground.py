#!/usr/bin/env python3
"""Writes the second world's ground pieces from the first world's.

The first world ("bg3") stands on brown earth under green grass; the second
("bg2", a lavender dusk) stands on lilac stone under pink moss. The pictures
share their shapes; only the colours change:

    tools/art/night_ground.py    # floor.svg -> floor2.svg, soil.svg -> soil2.svg
"""

import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Sprites", "props")

COLOURS = {
    # earth -> lilac stone
    "#d49660": "#b49ae0", "#a9683e": "#7559ae", "#b87a48": "#9378c8", "#9c5f38": "#7d62b6",
    "#c9a58a": "#dccbf4", "#8f5a3a": "#644c9c", "#7e4c30": "#4c3780", "#e3b98f": "#ece2ff",
    "#6b3f28": "#4c3780", "#7a4a2e": "#5b4494", "#8c5432": "#6a52a6", "#b48a6c": "#a28cd2",
    # grass -> pink moss, its flowers turn to the dusk's yellows and blues
    "#a6e36e": "#ffc8e6", "#5fbf4a": "#ee8cc4", "#d6f5a8": "#ffe8f4", "#5a3a4a": "#4a2f5e",
    "#ff8fb3": "#fff1a0", "#ffb020": "#8fd0ff", "#ffe066": "#ffffff",
}


def recolour(src, dst):
    text = open(os.path.join(ROOT, src), encoding="utf-8").read()
    for a, b in COLOURS.items():
        text = text.replace(a, b).replace(a.upper(), b)
    with open(os.path.join(ROOT, dst), "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    recolour("floor.svg", "floor2.svg")
    recolour("soil.svg", "soil2.svg")
