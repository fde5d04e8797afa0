#!/usr/bin/env python3
"""Prints deb-src lines for the Debian suites in this machine's apt sources.

Reads /etc/apt/sources.list and /etc/apt/sources.list.d/ (one-line `.list`
files and deb822 `.sources` files), keeps the `deb` entries of Debian's own
archives (signed with Debian's archive keyring, or served from debian.org)
and prints the matching `deb-src` entries in one-line form, for a private apt
configuration. Nothing is written anywhere.
"""
import glob
import os
import sys

ROOT = os.environ.get("CUPID_APT_ROOT", "/etc/apt")


def is_debian(uri, signed_by):
    host = uri.split("://", 1)[-1].split("/", 1)[0]
    return "debian-archive-keyring" in signed_by or host == "debian.org" or host.endswith(".debian.org")


def one_line(path):
    for raw in open(path, encoding="utf-8", errors="replace"):
        line = raw.split("#", 1)[0].strip()
        if not line.startswith("deb "):
            continue
        words = line.split()[1:]
        opts = ""
        if words and words[0].startswith("["):
            parts = []
            while words:
                w = words.pop(0)
                parts.append(w)
                if w.endswith("]"):
                    break
            opts = " ".join(parts).strip("[]")
        if len(words) < 2:
            continue
        signed = ""
        for o in opts.split():
            if o.startswith("signed-by="):
                signed = o.split("=", 1)[1]
        yield words[0], [words[1]], words[2:], signed


def deb822(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    for stanza in text.split("\n\n"):
        fields, key = {}, None
        for raw in stanza.splitlines():
            if raw.lstrip().startswith("#"):
                continue
            if raw[:1] in (" ", "\t") and key:
                fields[key] += " " + raw.strip()
                continue
            if ":" in raw:
                key, value = raw.split(":", 1)
                key = key.strip().lower()
                fields[key] = value.strip()
        if "deb" not in fields.get("types", "").split():
            continue
        if fields.get("enabled", "yes").lower() == "no":
            continue
        for uri in fields.get("uris", "").split():
            yield uri, fields.get("suites", "").split(), fields.get("components", "").split(), fields.get("signed-by", "")


def main():
    entries = []
    main_list = os.path.join(ROOT, "sources.list")
    if os.path.isfile(main_list):
        entries += list(one_line(main_list))
    for path in sorted(glob.glob(os.path.join(ROOT, "sources.list.d", "*"))):
        if path.endswith(".list"):
            entries += list(one_line(path))
        elif path.endswith(".sources"):
            entries += list(deb822(path))
    seen = set()
    for uri, suites, components, signed in entries:
        if not is_debian(uri, signed) or not components:
            continue
        for suite in suites:
            line = "deb-src "
            if signed and not signed.startswith("-----"):
                line += "[signed-by=%s] " % signed
            line += "%s %s %s" % (uri, suite, " ".join(components))
            if line not in seen:
                seen.add(line)
                print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
