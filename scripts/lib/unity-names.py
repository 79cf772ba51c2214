#!/usr/bin/env python3
"""Finds names that would clash in a unity batch.

scripts/test compiles the files of a target together, eight at a time. Two files of one target
that both define a class, function or variable of one name in an anonymous namespace (or a
static function or variable of one name) build alone but fail in a batch, and which files share
a batch changes as files are added. This looks at every C++ file under the given folders,
groups them by the folder of their nearest CMakeLists.txt (a target's files live there), and
prints each name defined twice within a group. Exit status 1 when there is one.
  scripts/lib/unity-names.py <folder>...
"""
import os
import re
import sys
from collections import defaultdict

KEYWORDS = {"const", "constexpr", "static", "inline", "unsigned", "signed", "auto", "void", "int",
            "bool", "char", "double", "float", "long", "short", "operator", "noexcept", "override",
            "final", "mutable", "thread_local", "extern", "struct", "class", "enum", "typename"}


def without_comments_and_strings(text):
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|'
                         r"'(?:\\.|[^'\\\n])*'", re.S)
    return pattern.sub(lambda m: "\n" * m.group(0).count("\n") if m.group(0)[0] == "/" else '""',
                       text)


def statements(body):
    """Top-level statements of a block: (head text, has a body)."""
    depth, start, i = 0, 0, 0
    while i < len(body):
        c = body[i]
        if c in "{(":
            depth += 1
        elif c in "})":
            depth -= 1
            if depth == 0 and c == "}":
                rest = body[i + 1:]
                # A class body ends with ';', a function body does not.
                end = i + 1 + (len(rest) - len(rest.lstrip()))
                if end < len(body) and body[end] == ";":
                    end += 1
                yield body[start:end], True
                start, i = end, end
                continue
        elif c == ";" and depth == 0:
            yield body[start:i + 1], False
            start = i + 1
        i += 1


def parameter_types(parameters):
    """The types of a parameter list, without names or defaults: overloads live together."""
    types, depth, current = [], 0, ""
    for c in parameters + ",":
        depth += {"<": 1, "(": 1, ">": -1, ")": -1}.get(c, 0)
        if c == "," and depth == 0:
            words = current.split("=", 1)[0].replace("&", " & ").replace("*", " * ").split()
            if len(words) > 1 and re.fullmatch(r"[A-Za-z_]\w*", words[-1]):
                words.pop()
            if words and words != ["void"]:
                types.append(" ".join(words))
            current = ""
        else:
            current += c
    return types


def defined_name(statement, has_body):
    text = " ".join(statement.split())
    text = re.sub(r"^template\s*<[^{;]*?>\s*", "", text)
    if text.startswith(("using namespace", "namespace", "#", "extern \"")) or not text:
        return None
    m = re.match(r"(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)", text)
    if m:
        return m.group(1) if has_body else None
    if text.startswith("using ") or re.match(r"[A-Z][A-Z0-9_]*\s*\(", text):
        return None  # aliases may be declared again; TEST(...) and other macros make their own names
    head = re.split(r"[={;]", text, 1)[0]
    arity = ""
    if "(" in head:
        if not has_body:
            return None  # a declaration, or a variable made with parentheses: rare in tests
        head, parameters = head.split("(", 1)
        arity = "(%s)" % ",".join(parameter_types(parameters.rsplit(")", 1)[0]))
    names = [w for w in re.findall(r"[A-Za-z_]\w*", head) if w not in KEYWORDS]
    return names[-1] + arity if names else None


def anonymous_names(text):
    names = []
    for m in re.finditer(r"\bnamespace\s*\{", text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"{": 1, "}": -1}.get(text[i], 0)
            i += 1
        for statement, has_body in statements(text[m.end():i - 1]):
            name = defined_name(statement, has_body)
            if name:
                names.append(name)
    # File-scope statics: functions and variables of internal linkage outside any namespace.
    for statement, has_body in statements(re.sub(r"\bnamespace\s*\w*\s*\{", "{", text)):
        if statement.lstrip().startswith("static "):
            name = defined_name(statement, has_body)
            if name:
                names.append(name)
    return names


def target_folder(path):
    folder = os.path.dirname(path)
    while folder and not os.path.exists(os.path.join(folder, "CMakeLists.txt")):
        if os.path.dirname(folder) == folder:
            break
        folder = os.path.dirname(folder)
    return folder


def main(folders):
    groups = defaultdict(lambda: defaultdict(set))
    for top in folders:
        for folder, _, files in os.walk(top):
            for name in files:
                if name.endswith((".cpp", ".cc")):
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        text = without_comments_and_strings(f.read())
                    for defined in anonymous_names(text):
                        groups[target_folder(path)][defined].add(path)
    clashes = 0
    for folder in sorted(groups):
        for name, paths in sorted(groups[folder].items()):
            if len(paths) > 1:
                clashes += 1
                print(f"unity batch clash: '{name}' has a file-local definition in each of "
                      + ", ".join(sorted(paths)) + "; give each its own name", file=sys.stderr)
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:] or ["."]))
