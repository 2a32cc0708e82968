#!/usr/bin/env python3
"""The include structure of the C++ tree, drawn between folders.

Prints the folders, the pairs of folders that include each other both ways,
the groups of folders that include each other in a circle, the includes from
a module into the till's assembly (till/src/app, which nothing but the whole
program's tests may include) and the recovery tool's includes of the till.

  scripts/include-structure.py [--edges] [--tests-apart]

--edges names the include lines behind each two-way pair; --tests-apart
counts a folder's tests and fuzz targets as a folder of their own, above it.
"""
import itertools
import os
import re
import sys
from collections import defaultdict

root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
show_edges = "--edges" in sys.argv
tests_apart = "--tests-apart" in sys.argv
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SCANNED = ["core", "platform", "backup", "net", "pin_store", "text", "till/src", "till/tests", "recovery"]
SOURCES = (".h", ".hpp", ".cpp", ".cc")
SUPPORT = ("tests", "fuzz", "fixtures", "stand-ins", "golden")


def folder_of(rel):
    parts = rel.split("/")[:-1]
    test = any(p in ("tests", "fuzz") for p in parts)
    while len(parts) > 1 and parts[-1] in SUPPORT:
        parts = parts[:-1]
    if len(parts) > 1 and parts[-1] == "src" and parts[0] in ("recovery", "backup"):
        parts = parts[:-1]
    return "/".join(parts) + ("/tests" if tests_apart and test else "")


def resolve(include, here):
    for base in (os.path.dirname(here), root, os.path.join(root, "till/src")):
        path = os.path.normpath(os.path.join(base, include))
        if os.path.isfile(path):
            return os.path.relpath(path, root)
    return None


edges = defaultdict(set)
lines = defaultdict(list)
into_app, recovery_to_till = [], []
for top in SCANNED:
    for folder, _, names in os.walk(os.path.join(root, top)):
        if "node_modules" in folder:
            continue
        for name in (n for n in names if n.endswith(SOURCES)):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            source = folder_of(rel)
            with open(path, errors="replace") as text:
                for line in text:
                    match = INCLUDE.match(line)
                    target = match and resolve(match.group(1), path)
                    if not target:
                        continue
                    if rel.startswith("recovery/") and target.startswith("till/"):
                        recovery_to_till.append(f"{rel} -> {target}")
                    if target.startswith("till/src/app/") and not rel.startswith(("till/src/app/", "till/tests/")):
                        into_app.append(f"{rel} -> {target}")
                    dest = folder_of(target)
                    if source != dest:
                        edges[source].add(dest)
                        lines[(source, dest)].append(f"{rel} -> {target}")

nodes = set(edges) | {d for ds in edges.values() for d in ds}
pairs = sorted({tuple(sorted((a, b))) for a in edges for b in edges[a] if a in edges.get(b, ())})

index, low, stack, on_stack, circles = {}, {}, [], set(), []
counter = itertools.count()


def strong(v):
    index[v] = low[v] = next(counter)
    stack.append(v)
    on_stack.add(v)
    for w in edges.get(v, ()):
        if w not in index:
            strong(w)
            low[v] = min(low[v], low[w])
        elif w in on_stack:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        group = []
        while True:
            w = stack.pop()
            on_stack.discard(w)
            group.append(w)
            if w == v:
                break
        if len(group) > 1:
            circles.append(sorted(group))


sys.setrecursionlimit(10000)
for v in sorted(nodes):
    if v not in index:
        strong(v)

print(f"folders: {len(nodes)}")
print(f"two-way folder pairs: {len(pairs)}")
for a, b in pairs:
    print(f"  {a} <-> {b}")
    if show_edges:
        for line in lines[(a, b)] + lines[(b, a)]:
            print(f"      {line}")
print(f"circles of folders: {len(circles)}")
for group in circles:
    print("  " + " / ".join(group))
print(f"includes from a module into till/src/app: {len(into_app)}")
for line in into_app:
    print("  " + line)
print(f"includes of till/ from recovery/: {len(recovery_to_till)}")
for line in recovery_to_till:
    print("  " + line)
