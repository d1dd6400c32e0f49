#!/usr/bin/env python3
"""Checks the include graph between the folders of src/.

Every `#include "folder/file.h"` in src/ is an edge from the including
file's folder to the included file's folder. The check fails when the
folders form a cycle, or when an edge is not allowed by the layer table in
ARCHITECTURE.md (the fenced block after the line `<!-- include-layers -->`).
Each line of that table reads `folder: folders it may include`.

Usage: include_layers.py SOURCE_DIR          check, print faults, exit 1 on any
       include_layers.py SOURCE_DIR --graph  print edges and cycles only
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)


def folder_edges(src):
    edges = {}
    for root, _, files in os.walk(src):
        rel = os.path.relpath(root, src)
        if rel == ".":
            continue
        folder = rel.split(os.sep)[0]
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                if target != folder:
                    where = os.path.join(rel, name)
                    edges.setdefault((folder, target), []).append(where)
    return edges


def cycles(edges):
    """Every elementary cycle, each once (started at its smallest folder)."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
    found = []

    def walk(start, node, path):
        for nxt in sorted(graph.get(node, ())):
            if nxt == start:
                found.append(path + [start])
            elif nxt > start and nxt not in path:
                walk(start, nxt, path + [nxt])

    for start in sorted(graph):
        walk(start, start, [start])
    return found


def allowed_table(architecture):
    with open(architecture, encoding="utf-8") as f:
        lines = f.read().splitlines()
    try:
        at = lines.index("<!-- include-layers -->")
    except ValueError:
        sys.exit("no <!-- include-layers --> table in " + architecture)
    table = {}
    inside = False
    for line in lines[at + 1:]:
        if line.startswith("```"):
            if inside:
                break
            inside = True
            continue
        if inside and ":" in line:
            folder, may = line.split(":", 1)
            table[folder.strip()] = set(may.split())
    return table


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else "src"
    edges = folder_edges(src)
    loops = cycles(edges)
    if "--graph" in sys.argv:
        for (a, b), where in sorted(edges.items()):
            print(f"{a} -> {b}  ({len(where)}: {where[0]})")
        print(f"{len(loops)} cycles")
        for loop in loops:
            print("  " + " -> ".join(loop))
        return 0
    architecture = os.path.join(os.path.dirname(os.path.abspath(src)), "ARCHITECTURE.md")
    table = allowed_table(architecture)
    faults = []
    folders = {a for a, _ in edges} | {b for _, b in edges}
    for folder in sorted(folders - set(table)):
        faults.append(f"folder {folder} is not in the layer table")
    for (a, b), where in sorted(edges.items()):
        if a in table and b not in table[a]:
            faults.append(f"{a} may not include {b}: " + ", ".join(sorted(set(where))))
    for loop in loops:
        faults.append("include cycle: " + " -> ".join(loop))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
