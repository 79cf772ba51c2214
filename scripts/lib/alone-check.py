#!/usr/bin/env python3
"""Checks every source and header of the tree alone, with clang (syntax and semantics, no code):
    alone-check.py BUILD_DIR SOURCE_ROOT [FILE...]
FILEs (paths from SOURCE_ROOT) check only those files, with the hubs they use.

Two faults stay hidden in the unity batches of scripts/test and break a plain build
(`cmake -B b -G Ninja && cmake --build b`): a .cpp that uses what only an earlier file of its
batch included, and a header that does not include what it uses. Each source (product and
tests, read out of the tree's unity batch files) and each header is therefore checked as a
translation unit of its own. And scripts/fuzz builds with clang, which refuses some code g++
takes: this keeps every product source acceptable to clang too.

Parsing every file's headers again would take the better part of an hour on two cores, so the
headers many units share are parsed once, into precompiled headers ("hubs"), and a unit starts
from a hub only when the hub is among the headers it reaches by its own includes: it then sees
nothing it would not see in a plain build (headers are included at the top, before any use).
A hub is itself checked alone when it is precompiled. What this leaves unchecked: a file that
uses a name above the #include that declares it, when that header is also in its hub.
It takes about an hour of processor time: scripts/test runs it only with VELQO_ALONE_CHECK=1."""
import concurrent.futures
import json
import os
import re
import runpy
import subprocess
import sys
import tempfile
from collections import defaultdict

SOURCE_FOLDERS = ("app", "bench", "KRTiPhoneSDK", "media", "platform", "servicecore", "tests")
UNITY_SOURCE = re.compile(r'^#include "(.*)"', re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
# Rough parsing cost of a library header, in bytes of our own code: it only steers which hubs pay.
LIBRARY_WEIGHT = {"gtest/gtest.h": 400_000, "gmock/gmock.h": 500_000, "nlohmann/json.hpp": 900_000}
DEFAULT_LIBRARY_WEIGHT = 40_000


# The flag filter of scripts/lib/clang-check.py (its name has a dash, so it is run, not imported).
clang_flags = runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)), "clang-check.py"))["clang_flags"]


class IncludeGraph:
    """The headers each file reaches through its #include lines (quoted ones are ours)."""

    def __init__(self, root, generated):
        self.root, self.generated = root, generated
        self.direct, self.closures, self.sizes = {}, {}, {}

    def includes(self, path):
        if path not in self.direct:
            found = []
            try:
                with open(path, encoding="utf-8", errors="replace") as file:
                    text = file.read()
            except OSError:
                text = ""
            self.sizes[path] = len(text)
            for kind, name in INCLUDE.findall(text):
                if kind == "<":
                    found.append("<" + name)
                    continue
                for base in (os.path.dirname(path), self.root, self.generated):
                    candidate = os.path.normpath(os.path.join(base, name))
                    if os.path.isfile(candidate):
                        found.append(candidate)
                        break
            self.direct[path] = found
        return self.direct[path]

    def first_include(self, path):
        ours = [name for name in self.includes(path) if not name.startswith("<")]
        return ours[0] if ours else None

    def closure(self, path):
        """Every header `path` reaches, itself excluded."""
        if path not in self.closures:
            self.closures[path] = frozenset()  # a cycle ends here; #pragma once ends it too
            reached = set()
            for name in self.includes(path):
                reached.add(name)
                if not name.startswith("<"):
                    reached |= self.closure(name)
            self.closures[path] = frozenset(reached)
        return self.closures[path]

    def weight(self, headers):
        total = 0
        for name in headers:
            if name.startswith("<"):
                total += LIBRARY_WEIGHT.get(name[1:], DEFAULT_LIBRARY_WEIGHT)
            else:
                total += self.sizes.get(name, 0)
        return total


class Unit:
    """One file checked alone: `allowed` are the hubs it may start from without seeing more
    than its own includes give it."""

    def __init__(self, path, flags, directory, allowed):
        self.path, self.flags, self.directory, self.allowed = path, flags, directory, allowed
        self.hub = None


def choose_hubs(units, graph):
    """Per set of flags (a precompiled header serves only its own flags), greedily the headers
    whose parsing, shared, saves more than precompiling them costs."""
    hubs = set()
    by_flags = defaultdict(list)
    for unit in units:
        by_flags[unit.flags].append(unit)
    for flags, group in by_flags.items():
        best = {id(unit): 0 for unit in group}
        reach = defaultdict(list)
        for unit in group:
            for header in unit.allowed:
                reach[header].append(unit)
        weights = {header: graph.weight(graph.closure(header) | {header}) for header in reach if len(reach[header]) > 1}
        while weights:
            def gain(header):
                return sum(max(0, weights[header] - best[id(unit)]) for unit in reach[header])

            header = max(weights, key=gain)
            if gain(header) < 2 * weights[header]:
                break
            hubs.add((flags, header))
            for unit in reach[header]:
                best[id(unit)] = max(best[id(unit)], weights[header])
            del weights[header]
        for unit in group:
            candidates = [header for header in unit.allowed if (flags, header) in hubs]
            if candidates:
                unit.hub = max(candidates, key=lambda header: weights_of(graph, header))
    return hubs


def weights_of(graph, header):
    return graph.weight(graph.closure(header) | {header})


def sources_of(entry):
    if "/Unity/unity_" in entry["file"]:
        with open(entry["file"]) as file:
            return UNITY_SOURCE.findall(file.read())
    return [entry["file"]]


def main():
    build, root = (os.path.realpath(arg) for arg in sys.argv[1:3])
    generated = os.path.join(build, "generated")
    graph = IncludeGraph(root, generated)
    with open(os.path.join(build, "compile_commands.json")) as file:
        entries = json.load(file)

    ours = tuple(os.path.join(root, folder) + os.sep for folder in SOURCE_FOLDERS)
    units, seen = [], set()
    for entry in entries:
        flags = clang_flags(entry)
        for source in sources_of(entry):
            source = os.path.realpath(source)
            if source in seen or not source.startswith(ours) or not source.endswith((".cpp", ".cc")):
                continue
            seen.add(source)
            units.append(Unit(source, flags, entry["directory"], graph.closure(source)))

    # A header is checked alone in a unit of its own, under the flags of a source that reaches it,
    # unless a source starting with it already checks it (below).
    headers = sorted(os.path.join(folder, name) for top in SOURCE_FOLDERS
                     for folder, _, names in os.walk(os.path.join(root, top))
                     for name in names if name.endswith(".h"))
    home = {}
    for unit in units:
        for header in unit.allowed:
            home.setdefault(header, unit)
    header_units = []
    for header in headers:
        source = home.get(header) or units[0]
        header_units.append(Unit(header, source.flags, source.directory, graph.closure(header)))

    hubs = choose_hubs(units + header_units, graph)
    # A source whose hub lies within its first header checks that header alone too; so does
    # precompiling a hub.
    checked_by_others = {header for _, header in hubs}
    for unit in units:
        first = graph.first_include(unit.path)
        if first and (unit.hub is None or unit.hub == first or unit.hub in graph.closure(first)):
            checked_by_others.add(first)
    header_units = [unit for unit in header_units if unit.path not in checked_by_others]
    if len(sys.argv) > 3:
        wanted = {os.path.realpath(os.path.join(root, name)) for name in sys.argv[3:]}
        units = [unit for unit in units + header_units if unit.path in wanted]
        header_units = []
        hubs = {(flags, header) for flags, header in hubs if header in wanted} | \
            {(unit.flags, unit.hub) for unit in units if unit.hub is not None}

    with tempfile.TemporaryDirectory(prefix="alone-check-") as scratch:
        precompiled = {}
        for index, (flags, header) in enumerate(sorted(hubs)):
            stub = os.path.join(scratch, f"hub{index}.h")
            with open(stub, "w") as file:
                file.write(f"#include <{header[1:]}>\n" if header.startswith("<") else f'#include "{header}"\n')
            precompiled[(flags, header)] = (stub, os.path.join(scratch, f"hub{index}.pch"))

        def run(command, directory):
            return subprocess.run(command, cwd=directory, capture_output=True, text=True)

        def precompile(key):
            flags, header = key
            stub, pch = precompiled[key]
            done = run(["clang++", "-x", "c++-header", "-w", "-fpch-instantiate-templates", *flags,
                        stub, "-o", pch], build)
            return header, done.returncode == 0, done.stderr

        workers = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 2
        failures = []
        usable = {}
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            # Hubs first: the pool starts every one before any unit that waits for it.
            futures = {key: pool.submit(precompile, key) for key in precompiled}

            def check(unit):
                command = ["clang++", "-fsyntax-only", "-w", *unit.flags]
                if unit.hub is not None:
                    header, ok, _ = futures[(unit.flags, unit.hub)].result()
                    if ok:
                        command += ["-include-pch", precompiled[(unit.flags, unit.hub)][1]]
                if unit.path.endswith(".h"):
                    command += ["-x", "c++"]
                done = run(command + [unit.path], unit.directory)
                return unit.path, done.returncode == 0, done.stderr

            checks = [pool.submit(check, unit) for unit in units + header_units]
            for key, future in futures.items():
                header, ok, errors = future.result()
                usable[key] = ok
                if not ok:
                    failures.append((header, errors))
            for future in checks:
                path, ok, errors = future.result()
                if not ok:
                    failures.append((path, errors))

    for path, errors in sorted(set(failures)):
        print(f"clang refuses {os.path.relpath(path, root)}, checked alone (each file includes what it "
              f"uses: a unity batch can hide that it does not):\n{errors}", file=sys.stderr)
    total = len(units) + len(header_units) + len(hubs)
    print(f"clang check: {total - len(failures)} of {total} files taken alone "
          f"({len(units)} sources, {len(header_units) + len(hubs)} headers, {len(hubs)} of them shared)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
