#!/usr/bin/env python3
"""Holds the layering of docs/architecture.md: reads the order of the folders from its
"layers" block (innermost first; folders on one line are siblings), then every quoted
#include of every source file of those folders, and fails on an include that reaches a
folder of a later line or a sibling. Each header name is looked up in the folders
(the include paths are flat); a name held by two folders, or a source folder the order
does not list, fails too. Usage: check_layering.py SOURCE_ROOT"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".cpp", ".cpp.in", ".h.in")
# Folders without library code: what they include is not layered. Build folders
# (build, build-asan, … as .gitignore names them) hold generated and installed copies.
UNLAYERED = {"tests", "bench", "docs", "cmake", "scripts", ".git"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_layers(doc):
    """The folders of the doc's ```layers block, each with its line's rank."""
    text = open(doc, encoding="utf-8").read()
    block = re.search(r"^```layers\n(.*?)^```", text, re.S | re.M)
    if not block:
        sys.exit(f"{doc}: no ```layers block")
    ranks = {}
    for rank, line in enumerate(l for l in block.group(1).splitlines() if l.strip()):
        for folder in line.split("#")[0].split():
            if folder in ranks:
                sys.exit(f"{doc}: {folder} is listed twice in the layers block")
            ranks[folder] = rank
    return ranks


def folder_of(path, ranks):
    """The listed folder a file belongs to: the longest listed prefix of its path."""
    best = None
    for folder in ranks:
        if (path == folder or path.startswith(folder + "/")) and (
            best is None or len(folder) > len(best)
        ):
            best = folder
    return best


def main(root):
    ranks = read_layers(os.path.join(root, "docs", "architecture.md"))
    problems = []
    sources = []  # (relative path, its folder)
    headers = {}  # header name -> folders that hold one of that name
    for top in sorted(os.listdir(root)):
        if top in UNLAYERED or top.startswith((".", "build")) or not os.path.isdir(os.path.join(root, top)):
            continue
        for directory, subdirs, files in os.walk(os.path.join(root, top)):
            subdirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root)
                folder = folder_of(path, ranks)
                if folder is None:
                    problems.append(f"{path}: its folder is not in the layers of docs/architecture.md")
                    continue
                sources.append((path, folder))
                if name.endswith(".h"):
                    headers.setdefault(name, set()).add(folder)
    for name, folders in sorted(headers.items()):
        if len(folders) > 1:
            problems.append(f"{name}: a header of this name in {', '.join(sorted(folders))}")
    edges = 0
    for path, folder in sources:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = headers.get(os.path.basename(match.group(1)))
                if not target or len(target) != 1:
                    continue  # a generated or outside header, or reported above
                (used,) = target
                if used == folder:
                    continue
                edges += 1
                if ranks[used] >= ranks[folder]:
                    how = "a sibling of" if ranks[used] == ranks[folder] else "a later layer than"
                    problems.append(
                        f"{path}:{number}: includes {match.group(1)} of {used}, {how} {folder}"
                    )
    for problem in problems:
        print(problem)
    print(f"{len(sources)} files, {edges} includes across folders, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
