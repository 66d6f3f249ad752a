#!/usr/bin/env python3
"""Fails when a document names a path of the repository that does not exist.

The documents (README.md and docs/*.md) point readers at files and folders: "main/convert/",
"tests/link/layered_includes.py", "common/install/SelfDeleteScript" (a class by its stem). After
a move those names go stale without anything failing, so every token that starts with one of
the source tree's top folders is looked up:

- as a path from the source root, a file or a folder ("main/convert/policy.xml", "common/");
- as the stem of files beside it ("main/services/CheckUpdate" for CheckUpdate.h and .cpp);
- as an include name, the way the code writes it ("platform/Files.h" is
  platform/include/platform/Files.h, "webview/wke.h" webview/include/webview/wke.h).

A token with a placeholder or a pattern in it ("tests/platform/<area>", "ui/PaintManager*.cpp",
"main/...") names no single path and is skipped. A Markdown link or image ("](screenshots/x.png)")
is looked up beside its document. Every missing path is printed as "<document>:<line>: <path>".

Usage: doc_paths.py <source root>
"""
import glob
import os
import re
import sys

import tree_check

# The top folders of the source tree whose paths the documents may name.
TOP_FOLDERS = ("bench", "cmake", "common", "docs", "main", "platform", "scripts", "setup",
               "skins", "tests", "ui", "uninst", "update", "webview")
# Where an include name is found besides the source root (the build's include folders).
INCLUDE_ROOTS = ("", "platform/include", "webview/include")
# A path token: a top folder, "/", then anything up to a space, quote, bracket or separator.
# The lookbehind keeps "~/.local/share", "build/default/bench" and "$HOME/x/ui/y" out.
TOKEN = re.compile(r"(?<![\w./~$<>-])((?:%s)/[^\s`'\"()\[\]{},;|]*)" % "|".join(TOP_FOLDERS))
LINK = re.compile(r"\]\(([^)\s]+)\)")
PLACEHOLDERS = ("*", "<", ">", "...", "$")


def documents(root):
    yield "README.md"
    for path in sorted(glob.glob(os.path.join(root, "docs", "*.md"))):
        yield os.path.relpath(path, root)


def exists(root, path):
    path = path.rstrip("/")
    for base in INCLUDE_ROOTS:
        candidate = os.path.join(root, base, path)
        if os.path.exists(candidate):
            return True
    folder, stem = os.path.split(os.path.join(root, path))
    return os.path.isdir(folder) and any(
        name.startswith(stem + ".") for name in os.listdir(folder))


def named_paths(line):
    for token in TOKEN.findall(line):
        token = token.rstrip(".:")
        if not any(mark in token for mark in PLACEHOLDERS):
            yield token


def problems(root):
    for document in documents(root):
        folder = os.path.dirname(document)
        with open(os.path.join(root, document), encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                for path in named_paths(line):
                    if not exists(root, path):
                        yield f"{document}:{number}: {path}"
                for target in LINK.findall(line):
                    if "://" not in target and not target.startswith("#"):
                        if not os.path.exists(os.path.join(root, folder, target.split("#")[0])):
                            yield f"{document}:{number}: {target}"


if __name__ == "__main__":
    sys.exit(tree_check.run(problems))
