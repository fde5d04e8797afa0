#!/usr/bin/env python3
"""Writes the character, prop and background templates under assets/Prefab,
and the table of prop kinds in docs/assets.md (both from the prop kinds'
table assets/Config/Props.json, which the game reads too).

The templates are committed; run this again after changing a character's
look or the shared visuals: tools/prefabs/gen_prefabs.py

  gen_prefabs.py            writes the templates into assets/Prefab
  gen_prefabs.py --check    writes nothing; fails, naming them, when the
                            committed templates differ from what it makes
                            (the tests run this, so a hand edit of a
                            generated template is caught)
"""
import json
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "assets", "Prefab")
DOCS = os.path.join(HERE, "..", "..", "docs", "assets.md")

# The prop kinds, as the game reads them: each kind's layer and templates.
with open(os.path.join(HERE, "..", "..", "assets", "Config", "Props.json"), encoding="utf-8") as _f:
    KINDS = json.load(_f)
PREFAB_LAYER = {prefab: k["Layer"] for k in KINDS for prefab in k["Prefabs"]}


def layer(prefab):
    """The layer of a prop template, from its kind's row."""
    return PREFAB_LAYER[prefab]

# Adults placed in levels: (prefab name, character ID, voice, sex, kind)
ADULTS = [
    ("White_m", "1", "Man", 1, "human"), ("White_w", "2", "woman", 0, "human"),
    ("Black_m", "3", "Man", 1, "human"), ("Black_w", "4", "woman", 0, "human"),
    ("Blue", "5", "Man", 1, "human"), ("Pink", "6", "woman", 0, "human"),
    ("Cow", "7", "cow", 0, "beast"), ("Horse", "8", "horse", 1, "beast"),
    ("Pig", "9", "pig", 1, "beast"), ("Sheep", "10", "sheep", 0, "beast"),
    ("Orc_bd1", "26", "Man", 1, "human"), ("Orc_wbd", "27", "woman", 0, "human"),
    ("bd_d", "28", "", 1, "beast"),
]
BABIES = ["Black_b", "Brown_bd", "White_b", "Pig_b", "Centaur_b", "Sheep-bd1", "PigCow", "Horse_cow",
          "Pig_sheep", "Sheep_horse", "bsb_bd", "cow_bd", "bh_db", "bp_bd", "poppy_bbd", "orc_bd", "bd_cd"]
WIDE_BABIES = {"Centaur_b", "Horse_cow", "PigCow", "Pig_sheep", "Sheep_horse", "bd_cd", "bh_db"}


def sprite(path, size, pivot=(0.5, 0.5), order=10, color=None):
    c = {"type": "SpriteRenderer", "sprite": path, "size": list(size), "pivot": list(pivot), "sortingOrder": order}
    if color:
        c["color"] = color
    return c


def particles(name, pos, **fields):
    comp = {"type": "ParticleSystem"}
    comp.update(fields)
    return {"name": name, "active": False, "transform": {"position": list(pos)}, "components": [comp]}


def adult(name, cid, voice, sex, kind):
    w, h = (1.1, 1.5) if kind == "human" else (1.6, 1.21)
    body = "Sprites/characters/%s.svg" % name
    shot = "Sprites/characters/%s_shot.svg" % name
    walk = "Sprites/characters/%s_walk.svg" % name
    states = [
        {"name": "Black_w", "length": 1.6, "loop": True, "tracks": [
            {"path": "Body", "sprite": [[0, body]],
             "scale": [[0, [1, 1, 1]], [0.8, [1.03, 0.97, 1]], [1.6, [1, 1, 1]]]}]},
        {"name": "Black_wshot", "length": 0.6, "loop": True, "tracks": [
            {"path": "Body", "sprite": [[0, shot]],
             "position": [[0, [0, 0, 0]], [0.3, [0, 0.08, 0]], [0.6, [0, 0, 0]]]}]},
        {"name": "Black-wtogher", "length": 0.4, "loop": True, "tracks": [
            {"path": "Body", "sprite": [[0, walk], [0.2, body]],
             "position": [[0, [0, 0, 0]], [0.1, [0, 0.05, 0]], [0.2, [0, 0, 0]], [0.3, [0, 0.05, 0]],
                          [0.4, [0, 0, 0]]]}]},
    ]
    # The node sits at the middle of the body, so walking scans run above the floor.
    top = h * 0.5 + 0.3
    return {
        "name": name,
        "layer": "Animal",
        "components": [
            # A body like any other from the start: it stands on what is under it, falls when
            # that goes (a trapdoor opens, a rope is cut), and crates push it rather than pass.
            {"type": "Rigidbody2D", "bodyType": 0, "mass": 5, "freezeRotation": True},
            {"type": "BoxCollider2D", "isTrigger": False, "size": [round(w * 0.62, 3), round(h * 0.92, 3)],
             "friction": 0.2},
            {"type": "Animator", "defaultState": "Black_w", "states": states},
            {"type": "Animal", "Sex": sex, "ID": cid, "ShootVoice": voice, "Eye": "Eye", "Heart": "Heart",
             "HeartPoof": "HeartPoof", "HeartStream": "HeartStream", "Smoke": "Smoke", "SmokeBack": "SmokeBack",
             "JumpHight": 6},
        ],
        "children": [
            {"name": "Body", "components": [sprite(body, (w, h), (0.5, 0.5), 10)]},
            {"name": "Eye", "active": False, "transform": {"position": [0, top + 0.2, 0]},
             "components": [sprite("Sprites/fx/eye_roll.svg", (0.8, 0.64), (0.5, 0.5), 30)]},
            {"name": "Heart", "active": False, "transform": {"position": [0, top, 0]},
             "components": [sprite("Sprites/fx/heart.svg", (0.5, 0.45), (0.5, 0.5), 30),
                            {"type": "Animator", "defaultState": "beat", "states": [
                                {"name": "beat", "length": 0.6, "loop": True, "tracks": [
                                    {"path": "", "scale": [[0, [1, 1, 1]], [0.15, [1.25, 1.25, 1]],
                                                           [0.3, [1, 1, 1]], [0.6, [1, 1, 1]]]}]}]}]},
            particles("HeartPoof", (0, h * 0.1, 0), sprite="Sprites/fx/heart_small.svg", looping=False, duration=1,
                      rateOverTime=0, bursts=[[0, 12]], shape=1, radius=0.2, startLifetime=[0.5, 0.9],
                      startSpeed=[1.5, 3], startSize=[0.18, 0.3], gravityModifier=0.3, sizeEnd=0.4, fadeOut=0.4,
                      maxParticles=20, sortingOrder=31),
            particles("HeartStream", (0, top, 0), sprite="Sprites/fx/heart_small.svg", rateOverTime=3, coneAngle=25,
                      startLifetime=[1.0, 1.4], startSpeed=[0.6, 1.0], startSize=[0.12, 0.2], gravityModifier=-0.05,
                      fadeIn=0.2, fadeOut=0.5, maxParticles=10, sortingOrder=29),
            particles("Smoke", (0, -h * 0.45, 0), sprite="Sprites/fx/dust.svg", rateOverTime=6, coneAngle=60,
                      startLifetime=[0.4, 0.6], startSpeed=[0.2, 0.5], startSize=[0.25, 0.4], sizeEnd=1.6,
                      fadeOut=0.6, maxParticles=12, sortingOrder=9, startColor=[1, 1, 1, 0.8]),
            # The meeting's puff: a little dust kicked up at the feet, behind
            # the pair, so it frames the kiss rather than hiding it.
            particles("SmokeBack", (0, -h * 0.45, 0), sprite="Sprites/fx/dust.svg", looping=False, duration=1,
                      rateOverTime=0, bursts=[[0, 8]], shape=1, radius=0.3, emitFromEdge=True,
                      startLifetime=[0.4, 0.6], startSpeed=[0.8, 1.5], startSize=[0.2, 0.32], sizeEnd=1.4,
                      fadeOut=0.6, maxParticles=12, sortingOrder=9, startColor=[1, 1, 1, 0.75]),
        ],
    }


def baby(name):
    w, h = (1.0, 0.97) if name in WIDE_BABIES else (0.75, 1.0)
    return {
        "name": name,
        "components": [
            {"type": "Animator", "defaultState": "bounce", "states": [
                {"name": "bounce", "length": 0.5, "loop": True, "tracks": [
                    {"path": "Body", "position": [[0, [0, 0, 0]], [0.25, [0, 0.12, 0]], [0.5, [0, 0, 0]]]}]}]}],
        "children": [
            {"name": "Body", "components": [sprite("Sprites/babies/%s.svg" % name, (w * 1.3, h * 1.3), (0.5, 0.0), 60)]},
            particles("Sparkles", (0, 0.6, 0), sprite="Sprites/fx/sparkle.svg", rateOverTime=5, shape=1, radius=0.7,
                      startLifetime=[0.5, 0.9], startSpeed=[0.1, 0.3], startSize=[0.15, 0.3], fadeIn=0.2,
                      fadeOut=0.4, maxParticles=10, sortingOrder=61) | {"active": True},
        ],
    }


PROPS = {
    # Trajectory dots; play control fades and shrinks them along the arc.
    "point": {"name": "point", "layer": "Ignore Raycast",
              "components": [sprite("Sprites/props/dot.svg", (0.3, 0.3), order=50)]},
    "jian": {
        "name": "jian", "layer": "Arrow",
        "components": [
            {"type": "Rigidbody2D", "bodyType": 0, "mass": 1, "isBullet": True},
            {"type": "BoxCollider2D", "isTrigger": True, "size": [0.34, 0.1], "offset": [0.5, 0]},
            {"type": "MotionTrail", "minSpeed": 2.0},
        ],
        "children": [
            {"name": "Sprite", "components": [sprite("Sprites/props/arrow.svg", (0.9, 0.17), (0.3, 0.5), 40)]},
            # A faint pink trail from the fletching while the arrow flies.
            {"name": "Trail", "transform": {"position": [-0.22, 0, 0]},
             "components": [{"type": "ParticleSystem", "sprite": "Sprites/props/dot.svg", "playOnAwake": False,
                             "looping": True, "duration": 1, "rateOverTime": 60, "coneAngle": 180,
                             "startLifetime": [0.3, 0.45], "startSpeed": [0.0, 0.15], "startSize": [0.1, 0.16],
                             "startColor": [1, 0.55, 0.72, 0.7], "sizeEnd": 0.25, "fadeOut": 0.8,
                             "maxParticles": 30, "sortingOrder": 39}]},
        ],
    },
    "rope": {
        "name": "rope", "layer": layer("rope"),
        "components": [
            {"type": "Rigidbody2D", "bodyType": 0, "mass": 0.3, "angularDrag": 2},
            {"type": "BoxCollider2D", "isTrigger": True, "size": [0.14, 0.3]},
            {"type": "HingeJoint2D", "anchor": [0, 0], "useLimits": True, "lowerAngle": -40, "upperAngle": 40},
            sprite("Sprites/props/rope_segment.svg", (0.12, 0.34), order=20),
        ],
    },
    # Level pieces. Sizes are world units; levels scale or override them. Floors draw over
    # brick walls (sorting order 6 over 5): a ledge or roof laid on a wall shows its grass.
    "floor": {
        "name": "floor", "layer": layer("floor"),
        "components": [{"type": "BoxCollider2D", "size": [4, 1], "friction": 0.6},
                       {"type": "MeshRenderer", "texture": "Sprites/props/floor.svg", "size": [4, 1.1],
                        "pivot": [0.5, 0.55], "sortingOrder": 6},
                       {"type": "WorldGround", "secondWorld": "Sprites/props/floor2.svg"}],
    },
    # The second world's ground: the same floor on lilac stone under pink moss.
    "floor2": {
        "name": "floor2", "layer": layer("floor2"),
        "components": [{"type": "BoxCollider2D", "size": [4, 1], "friction": 0.6},
                       {"type": "MeshRenderer", "texture": "Sprites/props/floor2.svg", "size": [4, 1.1],
                        "pivot": [0.5, 0.55], "sortingOrder": 6}],
    },
    "box": {
        "name": "box", "layer": layer("box"),
        "components": [{"type": "Rigidbody2D", "bodyType": 0, "mass": 1},
                       {"type": "BoxCollider2D", "size": [0.8, 0.8], "friction": 0.7},
                       sprite("Sprites/props/box.svg", (0.84, 0.84), order=15),
                       {"type": "Landing", "sound": "crateland", "minSpeed": 3.5, "shake": 0.1}],
    },
    "stone": {
        "name": "stone", "layer": layer("stone"),
        "components": [{"type": "Rigidbody2D", "bodyType": 2},
                       {"type": "BoxCollider2D", "size": [0.9, 0.7]},
                       sprite("Sprites/props/stone.svg", (1.0, 0.8), order=15),
                       {"type": "Landing", "sound": "stonedrop", "minSpeed": 3.0, "shake": 0.14}],
    },
    "reflector": {
        "name": "reflector", "layer": layer("reflector"),
        "components": [{"type": "BoxCollider2D", "size": [0.3, 3]},
                       sprite("Sprites/props/reflector.svg", (0.375, 3), order=15)],
    },
    # A springboard lying on the ground: arrows glance off it faster, animals are thrown over walls.
    "bouncy": {
        "name": "bouncy", "layer": layer("bouncy"),
        "components": [{"type": "BoxCollider2D", "size": [1.2, 0.3], "offset": [0, -0.05], "friction": 0.6},
                       sprite("Sprites/props/bouncy.svg", (1.3, 0.5), order=15)],
    },
    "pin": {
        "name": "pin",
        "components": [{"type": "Rigidbody2D", "bodyType": 2},
                       sprite("Sprites/props/rope_pin.svg", (0.34, 0.34), order=21)],
    },
    "pad": {
        "name": "pad", "layer": layer("pad"),
        "components": [{"type": "BoxCollider2D", "isTrigger": True, "size": [0.9, 0.5]},
                       sprite("Sprites/props/trigger_pad.svg", (1.0, 0.4), order=15)],
    },
    # The level's archer: the body stands still, the bow on its hand turns to the aim.
    "cupid": {
        "name": "Cupid",
        "children": [
            {"name": "Body", "components": [sprite("Sprites/characters/cupid_body.svg", (1.3, 1.32), order=30)]},
            {"name": "Bow", "transform": {"position": [0.545, -0.279, 0]},
             "components": [{"type": "Cupid", "minDis": 80, "maxDis": 550, "mSpeed": 0.03},
                            sprite("Sprites/characters/cupid_bow.svg", (0.487, 0.836), order=31),
                            {"type": "BowPose"}]},
        ],
    },
    "Qiubite": {
        "name": "Qiubite", "transform": {"position": [0, -2.2, 0]},
        "components": [
            {"type": "Animator", "defaultState": "float", "states": [
                {"name": "float", "length": 2.0, "loop": True, "tracks": [
                    {"path": "", "position": [[0, [0, 0, 0]], [1.0, [0, 0.25, 0]], [2.0, [0, 0, 0]]]}]}]}],
        "children": [{"name": "Body", "components": [sprite("Sprites/characters/cupid_menu.svg", (2.2, 1.77), order=40)]}],
    },
}


def background(name, sky, clouds, tint, sky_height=20.5):
    # The sky art is 11.5 units wide (the camera always shows 9.84) and as tall
    # as the tallest screen needs: 26 units covers 4:3 tablets (13.1 shown) to
    # 21:9 phones (23.0 shown) with room to spare, its centre at the level's 0.
    return {
        "name": name, "transform": {"position": [0, 0, 5]},
        "children": [
            {"name": "Sky", "components": [{"type": "MeshRenderer", "texture": sky, "size": [11.5, sky_height],
                                             "opaque": True, "sortingOrder": -100}]},
            {"name": "Clouds", "transform": {"position": [0, 5.2, 0]},
             # The clouds drift up through the band and wrap: its top and bottom fade so none is cut off.
             "components": [{"type": "MeshRenderer", "texture": clouds, "size": [11.5, 5.1], "tiling": [1, 1],
                             "fade": [0, 0.2], "sortingOrder": -90, "color": tint},
                            {"type": "SetMatOffset", "time": 0.02}]},
        ],
    }


def write(name, doc, root):
    with open(os.path.join(root, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


def generate(root):
    os.makedirs(root, exist_ok=True)
    for a in ADULTS:
        write(a[0], adult(*a), root)
    for b in BABIES:
        write(b, baby(b), root)
    for n, doc in PROPS.items():
        write(n, doc, root)
    write("bg3", background("bg3", "Sprites/bg/bg3_sky.svg", "Sprites/bg/bg3_clouds.svg", [1, 1, 1, 0.95], 26.0), root)
    write("bg2", background("bg2", "Sprites/bg/bg2_sky.svg", "Sprites/bg/bg2_clouds.svg", [1, 1, 1, 0.9], 26.0), root)


DOC_START = "<!-- prop kinds: written by tools/prefabs/gen_prefabs.py from assets/Config/Props.json -->"
DOC_END = "<!-- end of prop kinds -->"


def kinds_table():
    rows = ["| Kind | Layer | An arrow | A walking animal | Sound | Templates | What it is |",
            "| --- | --- | --- | --- | --- | --- | --- |"]
    for k in KINDS:
        arrow = k["Arrow"] + (" (x%g speed)" % k["Speed"] if k["Arrow"] == "bounce" else "")
        animal = k["Animal"] + (" (%g units/s up)" % k["Jump"] if k["Animal"] == "spring" else "")
        rows.append("| `%s` | %s | %s | %s | %s | %s | %s |" % (
            k["Kind"], k["Layer"] or "-", arrow or "-", animal or "-", k["Sound"] or "-",
            ", ".join("`Prefab/%s`" % p for p in k["Prefabs"]) or "-", k["About"]))
    return "\n".join(rows)


def docs_with_table(text):
    start, end = text.index(DOC_START), text.index(DOC_END)
    return text[:start] + DOC_START + "\n" + kinds_table() + "\n" + text[end:]


def write_docs():
    with open(DOCS, encoding="utf-8") as f:
        text = f.read()
    made = docs_with_table(text)
    if made != text:
        with open(DOCS, "w", encoding="utf-8") as f:
            f.write(made)


def check():
    with tempfile.TemporaryDirectory() as fresh:
        generate(fresh)
        stale = []
        for name in sorted(os.listdir(fresh)):
            committed = os.path.join(ROOT, name)
            with open(os.path.join(fresh, name), encoding="utf-8") as f:
                made = f.read()
            try:
                with open(committed, encoding="utf-8") as f:
                    same = f.read() == made
            except OSError:
                same = False
            if not same:
                stale.append(name)
        with open(DOCS, encoding="utf-8") as f:
            text = f.read()
        if docs_with_table(text) != text:
            stale.append("the prop kinds table in docs/assets.md")
    if stale:
        print("gen_prefabs: these templates differ from what tools/prefabs/gen_prefabs.py makes: "
              + ", ".join(stale) + ". Change the generator and run it, rather than editing them by hand.")
        return 1
    return 0


def main():
    if sys.argv[1:] == ["--check"]:
        return check()
    if sys.argv[1:]:
        print("usage: gen_prefabs.py [--check]")
        return 2
    generate(ROOT)
    write_docs()
    return 0


if __name__ == "__main__":
    sys.exit(main())
