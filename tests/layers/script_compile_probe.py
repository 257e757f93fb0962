#!/usr/bin/env python3
"""Compiles one-line probes with exactly the flags a game script compiles with (from the build's
compile_commands.json): the contract and the scripts' own folders must be reachable, the engine and
the front end must not. Exits 1, naming the probe, when one does not behave so.

  script_compile_probe.py BUILD_DIR SCRIPT_SOURCE
"""

import json
import os
import shlex
import subprocess
import sys
import tempfile

REACHABLE = ["platform/declare.h", "director/Gamplay.h", "shell/Level_Selection.h"]
UNREACHABLE = ["engine/engine.h", "app/lib/replay.h"]


def script_flags(build_dir, source):
    """The compile command of `source` without its input, output and dependency-file arguments."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    for e in entries:
        if os.path.realpath(e["file"]) == os.path.realpath(source):
            args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
            out, skip = [], False
            for a in args:
                if skip:
                    skip = False
                elif a in ("-o", "-c", "-MT", "-MF", "-MQ"):
                    skip = True
                elif a not in ("-MD", "-MMD"):
                    out.append(a)
            return out, e["directory"]
    sys.exit(f"{source} is not in {build_dir}/compile_commands.json")


def compiles(flags, directory, header, folder):
    probe = os.path.join(folder, "probe.cpp")
    with open(probe, "w", encoding="utf-8") as f:
        f.write(f'#include "{header}"\n')
    r = subprocess.run(flags + ["-fsyntax-only", probe], cwd=directory, capture_output=True, text=True)
    return r.returncode == 0, r.stderr.strip().splitlines()[:3]


def main():
    build_dir, source = sys.argv[1], sys.argv[2]
    flags, directory = script_flags(build_dir, source)
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for header in REACHABLE + UNREACHABLE:
            ok, errors = compiles(flags, directory, header, folder)
            expected = header in REACHABLE
            missing = any(header in line and ("not found" in line or "No such file" in line) for line in errors)
            good = ok if expected else (not ok and missing)
            print(f'{"ok  " if good else "FAIL"} a script including "{header}" '
                  f'{"compiles" if ok else "does not compile"}; it {"should" if expected else "must not"}')
            if not good:
                failures += 1
                for line in errors:
                    print("     " + line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
