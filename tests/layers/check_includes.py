#!/usr/bin/env python3
"""Checks the include graph of the sources against the layers.

  scripts (shell/ director/ triggers/ props/)  may include platform/ and each other
  platform/                                    includes platform/ only
  engine/                                      includes platform/ and engine/, never a script
  app/window/                                  never a script: the front end reads the game through the
                                               scripts' declarations (app/lib/declared.h)

Scripts reach platform/detail/ only through the platform headers that need it. Every include that names
a file of the tree (by its path from the root, or relative to the including file) is checked; system and
third-party headers are not. Prints file:line for each offending include and exits 1 when there is one.

  check_includes.py [ROOT]
  check_includes.py --planted    plants one offending include per rule in a small tree of its own and
                                 checks that each is reported and that the same tree without them passes
"""

import os
import re
import sys
import tempfile

SCRIPTS = {"shell", "director", "triggers", "props"}
TOP = SCRIPTS | {"platform", "engine", "app", "tests", "bench", "fuzz"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def layer_of(rel):
    """The layer of a path relative to the root ("platform/detail/x.h" -> "platform")."""
    return rel.split("/", 1)[0]


def resolve(root, including_dir, name):
    """The included file's path relative to the root, or None when it is not a file of the tree."""
    candidates = [os.path.join(including_dir, name)]
    if layer_of(name) in TOP:
        candidates.append(os.path.join(root, name))
    for c in candidates:
        c = os.path.normpath(c)
        if os.path.isfile(c) and os.path.commonpath([root, c]) == root:
            return os.path.relpath(c, root).replace(os.sep, "/")
    if layer_of(name) in TOP:
        return os.path.normpath(name).replace(os.sep, "/")  # names a layer even if the file is gone
    return None


def problem(src_layer, target, src_rel=""):
    """Why an include of `target` (relative to the root) from `src_layer` (the file `src_rel`) breaks
    the layers, or None."""
    dst = layer_of(target)
    if src_rel.startswith("app/window/") and dst in SCRIPTS:
        return "app/window/ includes a script (read the game through app/lib/declared.h)"
    if src_layer in SCRIPTS:
        if dst not in SCRIPTS and dst != "platform":
            return "a script includes " + dst + "/"
        if target.startswith("platform/detail/"):
            return "a script includes platform/detail/ (reach it through the platform header)"
    elif src_layer == "platform":
        if dst != "platform":
            return "platform/ includes " + (dst + "/" if dst not in SCRIPTS else "a script")
    elif src_layer == "engine":
        if dst in SCRIPTS:
            return "engine/ includes a script"
        if dst not in ("platform", "engine"):
            return "engine/ includes " + dst + "/"
    return None


def check(root):
    """(files checked, offending includes as "file:line: why: #include ...")."""
    checked = 0
    failures = []
    for top in sorted(SCRIPTS | {"platform", "engine", "app/window"}):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for f in sorted(files):
                if not f.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, f)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                checked += 1
                with open(path, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = resolve(root, folder, m.group(1))
                        why = target and problem(layer_of(rel), target, rel)
                        if why:
                            failures.append(f'{rel}:{number}: {why}: #include "{m.group(1)}"')
    return checked, failures


# One offending include per rule: (the including file, what it includes). Each must be reported.
PLANTED = [
    ("director/Planted.cpp", "engine/engine.h"),
    ("director/Planted2.cpp", "platform/detail/lifecycle.h"),
    ("platform/planted.h", "engine/engine.h"),
    ("engine/planted.cpp", "director/Gamplay.h"),
    ("engine/planted2.cpp", "app/main.cpp"),
    ("app/window/planted.cpp", "director/Gamplay.h"),
    ("app/window/gfx/planted.cpp", "props/AutoTypeText.h"),
]
# Includes that keep to the layers, in the same tree: none may be reported.
ALLOWED = [
    ("director/Fine.cpp", "platform/scene.h"),
    ("director/Fine2.cpp", "shell/Level_Selection.h"),
    ("engine/fine.cpp", "platform/scene.h"),
    ("app/window/fine.cpp", "app/lib/declared.h"),
    ("app/window/fine2.cpp", "engine/engine.h"),
    ("app/lib/fine.cpp", "director/Gamplay.h"),
]


def planted():
    with tempfile.TemporaryDirectory() as root:
        def write(rel, text):
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        for rel, _ in PLANTED + ALLOWED:
            write(rel, "")
        for _, target in PLANTED + ALLOWED:
            if not os.path.exists(os.path.join(root, target)):
                write(target, "")
        for rel, target in ALLOWED:
            write(rel, f'#include "{target}"\n')
        _, clean = check(root)
        if clean:
            print("a tree that keeps to the layers was refused:", *clean, sep="\n  ")
            return 1
        for rel, target in PLANTED:
            write(rel, f'#include <vector>\n#include "{target}"\n')
        _, failures = check(root)
        missed = [f"{rel} -> {target}" for rel, target in PLANTED
                  if not any(line.startswith(rel + ":2:") for line in failures)]
        if missed or len(failures) != len(PLANTED):
            print("planted includes not reported:", *missed, sep="\n  ")
            print("reported:", *failures, sep="\n  ")
            return 1
        print(f"{len(PLANTED)} planted includes reported, {len(ALLOWED)} allowed ones passed")
        return 0


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--planted":
        return planted()
    root = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else
                            os.path.join(os.path.dirname(__file__), "..", ".."))
    checked, failures = check(root)
    if checked == 0:
        print(f"no sources under {root}: wrong root?")
        return 1
    for line in failures:
        print(line)
    print(f"{checked} files checked, {len(failures)} includes across layers")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
