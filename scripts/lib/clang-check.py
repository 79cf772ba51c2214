#!/usr/bin/env python3
"""Checks that every source of the tree compiles alone, with clang (syntax and semantics, no code):
    clang-check.py BUILD_DIR SOURCE_ROOT [FILE...]
FILEs (paths from SOURCE_ROOT) check only those sources.

scripts/test builds in unity batches, which hide a source that uses what it does not include
when an earlier file of its batch included it: a plain build (`cmake -B b -G Ninja && cmake
--build b`) then fails. So each source (read out of the tree's unity batch files) is checked as
a translation unit of its own. And scripts/fuzz builds with clang, which refuses some code g++
takes: this keeps every source acceptable to clang too.

Parsing each source's headers again would take most of an hour on two cores, so sources with
the same flags that reach mostly the same headers share a precompiled header: the headers every
one of them reaches by its own includes, in the order the first of them reaches them. A source
thus sees nothing it would not see alone. What this leaves unchecked: a source or header using a
name above the #include that declares it, when that header is in the shared part."""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import threading
from collections import defaultdict

SOURCE_FOLDERS = ("app", "bench", "demo", "KRTiPhoneSDK", "media", "platform", "servicecore", "tests")
UNITY_SOURCE = re.compile(r'^#include "(.*)"', re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
KEPT_PREFIXES = ("-D", "-I", "-isystem", "-std=", "-include")


def clang_flags(entry):
    """The flags of a compile_commands.json entry that decide what clang parses."""
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept, take_next = [], False
    for word in words[1:]:
        if take_next:
            kept.append(word)
            take_next = False
            if word.endswith("/cmake_pch.hxx"):  # gcc's precompiled header: this check makes its own
                del kept[-2:]
        elif word in ("-isystem", "-I", "-D", "-include"):
            kept.append(word)
            take_next = True
        elif word.startswith(KEPT_PREFIXES):
            kept.append(word)
    return tuple(kept)


def merged_flags(flag_lists):
    """Every include folder and definition of the lists, in the order they first come; a macro
    defined twice keeps its first value."""
    items, names = [], set()
    for flags in flag_lists:
        words = iter(flags)
        for word in words:
            item = (word, next(words, "")) if word in ("-isystem", "-I", "-D", "-include") else (word,)
            definition = item[-1] if item[0] == "-D" else word[2:] if word.startswith("-D") else None
            key = definition.split("=", 1)[0] if definition is not None else item
            if key not in names:
                names.add(key)
                items.append(item)
    return tuple(word for item in items for word in item)


def sources_of(entry):
    if "/Unity/unity_" in entry["file"]:
        with open(entry["file"]) as file:
            return UNITY_SOURCE.findall(file.read())
    return [entry["file"]]


class IncludeGraph:
    """The headers a file reaches through its #include lines, in the order they are complete
    (a header after the headers it includes). Library headers are kept as "<name>"."""

    def __init__(self, bases):
        self.bases, self.reached = bases, {}

    def includes(self, path):
        with open(path, encoding="utf-8", errors="replace") as file:
            text = file.read()
        for kind, name in INCLUDE.findall(text):
            if kind == "<":
                yield "<" + name
                continue
            for base in (os.path.dirname(path), *self.bases):
                candidate = os.path.normpath(os.path.join(base, name))
                if os.path.isfile(candidate):
                    yield candidate
                    break

    def headers(self, path):
        if path not in self.reached:
            self.reached[path] = ()  # a cycle ends here, as #pragma once ends it
            order = {}
            for name in self.includes(path):
                if not name.startswith("<"):
                    order.update(dict.fromkeys(self.headers(name)))
                order[name] = None
            self.reached[path] = tuple(order)
        return self.reached[path]


def clusters(sources, graph):
    """Sources that reach mostly the same headers, each with the headers all of them reach (in
    the order the first one reaches them): a source joins a cluster when the headers shared
    stay half of its own and of the first member's (at two thirds, the more precompiled headers
    cost more to build than they saved)."""
    found = []  # [headers of the first member, shared headers, sources]
    for source in sorted(sources, key=lambda source: -len(graph.headers(source))):
        own = set(graph.headers(source))
        for cluster in found:
            common = own.intersection(cluster[1])
            if 2 * len(common) >= max(len(cluster[0]), len(own)):
                cluster[1] = [name for name in cluster[1] if name in common]
                cluster[2].append(source)
                break
        else:
            found.append([own, list(graph.headers(source)), [source]])
    return [(headers if len(sources) > 1 else [], sources) for _, headers, sources in found]


def main():
    build, root = (os.path.realpath(arg) for arg in sys.argv[1:3])
    graph = IncludeGraph((root, os.path.join(build, "generated")))
    with open(os.path.join(build, "compile_commands.json")) as file:
        entries = json.load(file)
    wanted = {os.path.realpath(os.path.join(root, name)) for name in sys.argv[3:]}

    ours = tuple(os.path.join(root, folder) + os.sep for folder in SOURCE_FOLDERS)
    # The build compiled the first source of each batch with its own includes only (a test's with
    # GoogleTest's precompiled header first, which it includes itself): a test or benchmark there
    # needs no check (a product source still needs clang to take it).
    built_alone = tuple(os.path.join(root, folder) + os.sep for folder in ("tests", "bench"))

    def compiled_alone(position, source, entry):
        return position == 0 and source.startswith(built_alone) and not wanted and \
            ("/cmake_pch.hxx" not in str(entry.get("command", entry.get("arguments"))) or
             "<gtest/gtest.h" in graph.headers(source))
    groups, flags_of, seen = defaultdict(list), defaultdict(list), set()
    for entry in entries:
        for position, source in enumerate(sources_of(entry)):
            source = os.path.realpath(source)
            if source in seen or not source.startswith(ours) or (wanted and source not in wanted) or \
                    compiled_alone(position, source, entry):
                continue
            seen.add(source)
            groups[entry["directory"]].append(source)
            flags_of[entry["directory"]].append(clang_flags(entry))
    # Sources of all targets check with one set of flags, so that more of them share a precompiled
    # header: the build has compiled each with its own target's, which this cannot loosen.
    groups = {(merged_flags(flags_of[directory]), directory): sources for directory, sources in groups.items()}

    # As many at once as the build ran (scripts/test -jN sets it), else a process per processor.
    workers = int(os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or len(os.sched_getaffinity(0)))
    with tempfile.TemporaryDirectory(prefix="clang-check-") as scratch, \
            concurrent.futures.ThreadPoolExecutor(workers) as pool:
        def run(command, directory):
            return subprocess.run(command, cwd=directory, capture_output=True, text=True)

        def precompile(index, flags, directory, headers):
            stub, pch = os.path.join(scratch, f"{index}.h"), os.path.join(scratch, f"{index}.pch")
            with open(stub, "w") as file:
                file.writelines(f"#include {name}>\n" if name.startswith("<") else f'#include "{name}"\n'
                                for name in headers)
            done = run(["clang++", "-x", "c++-header", "-w", "-fpch-instantiate-templates", *flags,
                        stub, "-o", pch], directory)
            return ["-include-pch", pch] if done.returncode == 0 else []  # then each parses all

        progress_file, checked, checked_lock = os.environ.get("CLANG_CHECK_PROGRESS"), [0], threading.Lock()

        def note_checked(count=1):
            """Writes "<checked> <all>" to CLANG_CHECK_PROGRESS, for whoever waits on the check."""
            if not progress_file:
                return
            with checked_lock:
                checked[0] += count
                with open(progress_file + ".new", "w") as file:
                    file.write(f"{checked[0]} {len(checks)}\n")
                os.replace(progress_file + ".new", progress_file)

        def check(source, flags, directory, hub):
            done = run(["clang++", "-fsyntax-only", "-w", *flags, *hub.result(), source], directory)
            note_checked()
            return source, done.returncode, done.stderr

        hubs, checks = [], []
        no_hub = concurrent.futures.Future()
        no_hub.set_result([])
        for (flags, directory), sources in groups.items():
            for headers, cluster in clusters(sources, graph):
                hub = pool.submit(precompile, len(hubs), flags, directory, headers) if headers else no_hub
                hubs += [hub] if headers else []
                checks += [(source, flags, directory, hub) for source in cluster]
        note_checked(0)
        failed = 0
        for source, status, errors in pool.map(lambda args: check(*args), checks):
            if status:
                failed += 1
                print(f"clang refuses {os.path.relpath(source, root)} compiled alone (each file includes "
                      f"what it uses: a unity batch can hide that it does not):\n{errors}", file=sys.stderr)
    print(f"clang check: {len(checks) - failed} of {len(checks)} sources compile alone "
          f"({sum(1 for hub in hubs if hub.result())} shared precompiled headers)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
