#!/usr/bin/env python3
"""The README's lists stay true: its option list is `cupid --help`'s, and its
folder list names every folder of the tree it describes, and only those.

    tests/shell/readme_lists.py SOURCE_DIR CUPID_BINARY

The options are the block under "## Command line" after its "cupid [options]"
line, compared line for line with the "Options:" part of `--help`. The
folders are the block under "## Folders": the words ending in "/" at the start
of a line are folders (from the top of the tree, or under the line's first
one, as in "assets/  Scenes/ Level/"); every folder of src/ must be among
them, and every folder of the tree's top (itself or one inside it).
"""
import os
import re
import subprocess
import sys


def block_after(text, heading):
    """The first ``` block after the line `heading`."""
    at = text.find("\n" + heading + "\n")
    if at < 0:
        raise SystemExit("README: no \"%s\" section" % heading)
    m = re.search(r"\n```\n(.*?)\n```\n", text[at:], re.S)
    if not m:
        raise SystemExit("README: no ``` block under \"%s\"" % heading)
    return m.group(1).split("\n")


def help_options(binary):
    out = subprocess.run([binary, "--help"], stdout=subprocess.PIPE, check=True, text=True).stdout.split("\n")
    start = out.index("Options:") + 1
    end = out.index("", start)
    return out[start:end]


def readme_options(lines):
    head = [i for i, line in enumerate(lines) if line.strip() == "cupid [options]"]
    if not head:
        raise SystemExit("README: the command line block has no \"cupid [options]\" line")
    return lines[head[0] + 1:]


def tree_folders(root):
    """The folders the list must name: the tree's top and src/'s, as kept in git when it can say."""
    try:
        files = subprocess.run(["git", "-C", root, "ls-files"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               check=True, text=True).stdout.split("\n")
    except (OSError, subprocess.CalledProcessError):
        files = []
    folders = set()
    for f in files:
        parts = f.split("/")
        if len(parts) > 1 and not parts[0].startswith("."):
            folders.add(parts[0] + "/")
        if len(parts) > 2 and parts[0] == "src":
            folders.add("src/" + parts[1] + "/")
    if not files:  # not a git checkout: what is on disk, without the build's and the run's folders
        for name in os.listdir(root):
            if os.path.isdir(os.path.join(root, name)) and not name.startswith((".", "build", "out")):
                folders.add(name + "/")
        for name in os.listdir(os.path.join(root, "src")):
            if os.path.isdir(os.path.join(root, "src", name)):
                folders.add("src/" + name + "/")
    return folders


def readme_folders(lines, root):
    named, problems = set(), []
    for line in lines:
        words = line.split()
        lead = []
        for w in words:
            if not w.endswith("/"):
                break
            lead.append(w)
        if not lead or line.startswith(" "):
            continue
        base = lead[0]
        for w in lead:
            if os.path.isdir(os.path.join(root, w)):
                named.add(w)
            elif os.path.isdir(os.path.join(root, base, w)):
                named.add(base + w)
            else:
                problems.append("the README names %s, which the tree does not have" % w)
    return named, problems


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root, binary = argv[1], argv[2]
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        text = f.read()
    problems = []

    want, have = help_options(binary), readme_options(block_after(text, "## Command line"))
    if want != have:
        problems.append("the README's option list is not `cupid --help`'s; --help says:\n  " + "\n  ".join(want) +
                        "\nthe README says:\n  " + "\n  ".join(have))

    named, bad = readme_folders(block_after(text, "## Folders"), root)
    problems += bad
    for folder in sorted(tree_folders(root)):
        if not any(n.startswith(folder) for n in named):
            problems.append("the README's folder list leaves out %s" % folder)

    for p in problems:
        print("readme_lists: " + p, file=sys.stderr)
    if not problems:
        print("readme_lists: %d options and %d folders as in the tree" % (len(want), len(named)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
