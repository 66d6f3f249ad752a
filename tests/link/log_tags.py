#!/usr/bin/env python3
"""Fails when a log line's tag names a function other than the one that writes it.

A log line opens with a tag, "CClass::Function". Written as a string literal, the tag must name
the function the line is in, so that a renamed or split function cannot leave lines under a
name that no longer says where they come from. Where one step of a program is logged by several
functions under the step's name, the tag is a named constant of the file, written once; a
literal tag repeated as an argument of the same line must be that line's own tag.

Usage: log_tags.py <source root>
"""
import os
import re
import sys

import tree_check

FOLDERS = ("main", "common", "update", "setup", "uninst", "ui", "platform", "webview")
# The name of a function definition at the start of a line: "CClass::Function(...) ... {".
DEFINITION = re.compile(
    r"^[A-Za-z_][^;{}()=]*?\b((?:[A-Za-z_]\w*::)*~?[A-Za-z_]\w*)\s*\([^;{}]*\)\s*"
    r"(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?\{", re.M)
LOG_CALL = re.compile(r"\bLOG_[A-Z]+\(\s*L?\"([^\"]*)\"([^;]*);")
TAG_ARGUMENT = re.compile(r"L?\"([A-Za-z_]\w*::[A-Za-z_]\w*)\"")


def problems_in(path, text):
    definitions = [(m.start(), m.group(1)) for m in DEFINITION.finditer(text)]
    for call in LOG_CALL.finditer(text):
        tag, rest = call.group(1), call.group(2)
        if "::" not in tag:
            continue
        line = text.count("\n", 0, call.start()) + 1
        enclosing = [name for start, name in definitions if start < call.start()]
        function = enclosing[-1] if enclosing else ""
        if function != tag:
            yield f"{path}:{line}: the tag \"{tag}\" is written in {function or 'no function'}"
        for argument in TAG_ARGUMENT.findall(rest):
            if argument != tag:
                yield f"{path}:{line}: the line tagged \"{tag}\" names \"{argument}\""


def problems(root):
    for folder in FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(n for n in names if n.endswith(".cpp")):
                full = os.path.join(base, name)
                text = open(full, encoding="utf-8", errors="replace").read()
                yield from problems_in(os.path.relpath(full, root), text)


if __name__ == "__main__":
    sys.exit(tree_check.run(problems))
