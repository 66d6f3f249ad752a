#!/usr/bin/env python3
"""Fails when a source file includes a header of the project by a bare name or from a layer it
must not use.

Every include of our own headers is written from the source root and so names its layer
("common/base/Log.h", "ui/ControlUI.h"); the platform's public headers are "platform/X.h" and
the web view's API header "webview/wke.h". A layer includes only itself and the layers below it:

    main/ update/ setup/ uninst/  ->  common/dialog/  ->  ui/  ->  platform/
                                  ->  common/         ->         platform/
    main/ -> webview/ -> platform/

Inside main/ the folders keep an order of their own: the conversion engine (main/convert/) and
the services (main/services/) know no window, the controls (main/controls/) no window either,
and only main/windows/ and Main.cpp see everything:

    main/windows/  ->  main/controls/  ->  main/convert/, main/services/

Usage: layered_includes.py <source root>
"""
import os
import re
import sys

import tree_check

# Folder of the including file -> the first path parts it may include.
ALLOWED = {
    "platform": {"platform"},
    "ui": {"ui", "platform"},
    "webview": {"webview", "platform"},
    "common": {"common", "platform"},
    "common/dialog": {"common", "ui", "platform"},
    "main": {"main", "common", "ui", "webview", "platform"},
    "update": {"update", "common", "ui", "platform"},
    "setup": {"setup", "common", "ui", "platform"},
    "uninst": {"uninst", "common", "ui", "platform"},
}
# Folder of main/ -> the folders of main/ it may include.
MAIN_ALLOWED = {
    "main": {"convert", "services", "controls", "windows"},
    "main/windows": {"convert", "services", "controls", "windows"},
    "main/controls": {"convert", "services", "controls"},
    "main/convert": {"convert"},
    "main/services": {"services"},
}
SOURCE = re.compile(r"\.(cpp|h)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(path):
    return "common/dialog" if path.startswith("common/dialog/") else path.split("/", 1)[0]


def main_folder_of(path):
    parts = path.split("/")
    return "/".join(parts[:2]) if len(parts) > 2 else "main"


def main_problem(path, included):
    """Why a file of main/ may not include a header of main/, or None."""
    folder = main_folder_of(path)
    if folder not in MAIN_ALLOWED:
        return f"{path}: main/ has no folder {folder}/ in its order"
    target = included.split("/")[1] if included.count("/") >= 2 else ""
    if target not in MAIN_ALLOWED[folder]:
        return f"{path}: {folder}/ must not include \"{included}\""
    return None


def problems(root):
    for folder in ALLOWED:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in filter(SOURCE.search, names):
                path = os.path.relpath(os.path.join(base, name), root)
                layer = layer_of(path)
                text = open(os.path.join(root, path), encoding="utf-8", errors="replace").read()
                for included in INCLUDE.findall(text):
                    first = included.split("/", 1)[0]
                    if "/" not in included or included.startswith("."):
                        yield f"{path}: \"{included}\" does not name its layer"
                    elif first not in ALLOWED[layer] or (
                            included.startswith("common/dialog/") and layer == "common"):
                        yield f"{path}: {layer}/ must not include \"{included}\""
                    elif layer == "main" and first == "main":
                        problem = main_problem(path, included)
                        if problem:
                            yield problem


if __name__ == "__main__":
    sys.exit(tree_check.run(lambda root: sorted(set(problems(root)))))
