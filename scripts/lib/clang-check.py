#!/usr/bin/env python3
"""Checks that clang takes every product source of a build tree (scripts/fuzz builds with clang,
and clang refuses some code g++ takes). Reads the tree's compile_commands.json and runs
clang++ -fsyntax-only on each product translation unit (unity batches included), in parallel:
a few minutes, against an hour for a cold clang build of the libraries.
    clang-check.py BUILD_DIR SOURCE_ROOT"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

KEPT_PREFIXES = ("-D", "-I", "-isystem", "-std=", "-include")


def clang_flags(entry):
    """The flags of a compile_commands.json entry that decide what clang parses."""
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept, take_next = [], False
    for word in words[1:]:
        if take_next:
            kept.append(word)
            take_next = False
        elif word in ("-isystem", "-I", "-D", "-include"):
            kept.append(word)
            take_next = True
        elif word.startswith(KEPT_PREFIXES):
            kept.append(word)
    return tuple(kept)


def clang_command(entry):
    return ["clang++", "-fsyntax-only", "-w", *clang_flags(entry), entry["file"]]


def is_product(path, build, root):
    relative = os.path.relpath(path, build if path.startswith(build) else root)
    return path.endswith((".cpp", ".cc", ".cxx")) and not relative.startswith(("tests/", "bench/"))


def main():
    build, root = (os.path.realpath(arg) for arg in sys.argv[1:3])
    with open(os.path.join(build, "compile_commands.json")) as file:
        entries = [entry for entry in json.load(file) if is_product(entry["file"], build, root)]

    def check(entry):
        run = subprocess.run(clang_command(entry), cwd=entry["directory"],
                             capture_output=True, text=True)
        return entry["file"], run.returncode, run.stderr

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        for path, status, errors in pool.map(check, entries):
            if status:
                failed += 1
                print(f"clang refuses {path}:\n{errors}", file=sys.stderr)
    print(f"clang check: {len(entries) - failed} of {len(entries)} product units taken")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
