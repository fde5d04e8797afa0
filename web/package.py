#!/usr/bin/env python3
"""Packages the browser build for a static host or a games portal.

    web/package.py GAME_DIR OUT_DIR ZIP

Writes into OUT_DIR (emptied first) only the game's files:
  index.html              the page (never cached for long: it names the rest)
  sw.js                   the service worker (offline play; a stable name)
  manifest.webmanifest    the web app manifest (name, icons, portrait, standalone)
  cupid.HASH.js/.wasm/.data, late.HASH.js/.data, icon-SIZE.HASH.png
                          named by their content, so a host may cache them for a year
  NAME.br, NAME.gz        each compressible file precompressed (brotli, gzip)
  _headers                the cache and encoding rules, for hosts that read one
and the same files into ZIP. The icons are made from the game's own art
(its heart and its cupid over the sky) with rsvg-convert.
Nothing from the build folder but the game's own outputs is copied.
"""
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "art"))
import icon  # noqa: E402  (the game's icon, shared with the desktop installation)
# The build's outputs the page loads (late.* is the package loaded after the first frame: the sound).
HASHED = ["cupid.js", "cupid.wasm", "cupid.data", "late.js", "late.data"]
OPTIONAL = {"late.js", "late.data"}
COMPRESSIBLE = (".js", ".wasm", ".data", ".html", ".webmanifest", ".json", ".svg")
ICON_SIZES = [192, 512]
NAME = "Cupid's Arrow"


def digest(data):
    return hashlib.sha256(data).hexdigest()[:12]


def hashed_name(name, data):
    stem, ext = os.path.splitext(name)
    return "%s.%s%s" % (stem, digest(data), ext)


def make_icons(work):
    """The icon at each of ICON_SIZES, drawn by the desktop installation's own tool: {size: PNG bytes}."""
    icons = {}
    for size, png in icon.write(work, ICON_SIZES).items():
        with open(png, "rb") as f:
            icons[size] = f.read()
    return icons


def brotli(data):
    return subprocess.run(["brotli", "-c", "-q", "11", "-"], input=data, stdout=subprocess.PIPE, check=True).stdout


def gzipped(data):
    return gzip.compress(data, compresslevel=9, mtime=0)


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    game, out, zip_path = sys.argv[1:]
    for name in HASHED:
        if name not in OPTIONAL and not os.path.isfile(os.path.join(game, name)):
            print("web: %s has no %s; build the game first (scripts/web)" % (game, name), file=sys.stderr)
            return 1
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    work = os.path.join(os.path.dirname(os.path.abspath(out)), "package-work")
    os.makedirs(work, exist_ok=True)

    files = {}  # name in the package -> bytes
    names = {}  # the build's name -> the package's
    for name in HASHED:
        path = os.path.join(game, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        if name.endswith(".js"):
            # Emscripten's packager names each package with a random id (for a
            # cache this page does not use): the package's own digest instead,
            # so the same game gives the same names.
            blob = os.path.join(game, name[:-3] + ".data")
            if os.path.isfile(blob):
                with open(blob, "rb") as f:
                    uuid = digest(f.read())
                data = re.sub(rb'"package_uuid": *"[0-9a-f-]+"', b'"package_uuid": "' + uuid.encode() + b'"', data)
        names[name] = hashed_name(name, data)
        files[names[name]] = data
    for size, png in make_icons(work).items():
        names["icon-%d.png" % size] = hashed_name("icon-%d.png" % size, png)
        files[names["icon-%d.png" % size]] = png

    manifest = {
        "name": NAME,
        "short_name": "Cupid",
        "description": "Shoot love arrows and make every animal fall in love.",
        "start_url": "./",
        "scope": "./",
        "id": "./",
        "display": "standalone",
        "orientation": "portrait",
        "background_color": "#000000",
        "theme_color": "#f43f76",
        "icons": [{"src": names["icon-%d.png" % s], "sizes": "%dx%d" % (s, s), "type": "image/png",
                   "purpose": "any maskable"} for s in ICON_SIZES],
    }
    files["manifest.webmanifest"] = (json.dumps(manifest, indent=1) + "\n").encode("utf-8")

    # The page: its files by their hashed names (Module.locateFile reads the table).
    with open(os.path.join(game, "index.html"), encoding="utf-8") as f:
        page = f.read()
    table = {k: v for k, v in names.items()}
    page = page.replace("var cupidFiles = {};", "var cupidFiles = %s;" % json.dumps(table, sort_keys=True))
    # The clips the late package brings, by resource path ("Audios/bgm_menu").
    late = []
    if "late.js" in names:
        with open(os.path.join(game, "late.js"), encoding="utf-8") as f:
            late = sorted(set(re.findall(r'"filename":\s*"/assets/(Audios/[A-Za-z0-9_-]+)\.ogg"', f.read())))
        if not late:
            print("web: late.js names no clips", file=sys.stderr)
            return 1
    page = page.replace("var cupidLate = [];", "var cupidLate = %s;" % json.dumps(late))
    page = page.replace('href="icon-192.png"', 'href="%s"' % names["icon-192.png"]).replace(
        'data-href="icon-192.png"', 'data-href="%s"' % names["icon-192.png"])
    if names["cupid.js"] not in page:
        print("web: the page has no file table to fill in (var cupidFiles = {};)", file=sys.stderr)
        return 1
    files["index.html"] = page.encode("utf-8")

    # The worker caches every file of this version; its name changes with any of them.
    with open(os.path.join(HERE, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    precache = ["./", "manifest.webmanifest"] + sorted(v for k, v in names.items())
    version = digest("\n".join(sorted("%s %s" % (n, digest(d)) for n, d in files.items())).encode("utf-8"))
    worker = worker.replace("'__CUPID_VERSION__'", json.dumps(version)).replace(
        "['__CUPID_FILES__']", json.dumps(precache))
    files["sw.js"] = worker.encode("utf-8")

    files["_headers"] = (
        "/*\n  X-Content-Type-Options: nosniff\n"
        "/index.html\n  Cache-Control: no-cache\n"
        "/sw.js\n  Cache-Control: no-cache\n"
        "/manifest.webmanifest\n  Cache-Control: no-cache\n"
        + "".join("/%s\n  Cache-Control: public, max-age=31536000, immutable\n" % n
                  for n in sorted(names.values()))).encode("utf-8")

    for name in sorted(list(files)):
        data = files[name]
        if name.endswith(COMPRESSIBLE):
            for suffix, packed in (("br", brotli(data)), ("gz", gzipped(data))):
                if len(packed) < len(data):
                    files["%s.%s" % (name, suffix)] = packed

    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    tmp = zip_path + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_STORED) as z:
        for name in sorted(files):
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.external_attr = 0o644 << 16
            # The precompressed copies are stored as they are; the rest deflated.
            info.compress_type = zipfile.ZIP_STORED if re.search(r"\.(br|gz|png)$", name) else zipfile.ZIP_DEFLATED
            z.writestr(info, files[name])
    os.replace(tmp, zip_path)
    shutil.rmtree(work, ignore_errors=True)

    plain = sum(len(d) for n, d in files.items() if not re.search(r"\.(br|gz)$", n))
    best = 0
    for n, d in files.items():
        if re.search(r"\.(br|gz)$", n):
            continue
        best += len(files.get(n + ".br", d))
    print("web: packaged %d files into %s (%.2f MB; %.2f MB brotli-compressed) and %s" % (
        len(files), out, plain / 1e6, best / 1e6, zip_path))
    return 0


if __name__ == "__main__":
    sys.exit(main())
