#!/usr/bin/env python3
"""Checks that every source file includes only folders at or below its own layer.

Layers, lowest first (a folder may include its own layer and any below it):
  Platform · Chordwell, Lanternpage · Marbletab/Utilities · Marbletab/Models · Marbletab/Themes ·
  Marbletab/Persistence · Marbletab/Services · Marbletab/ViewModels · Marbletab/Views ·
  Marbletab/OverlayWindow · Marbletab/App
Inside Views, Views/Common includes no other Views folder. Two folders never include each other
(through any chain of folders): a folder's sources include its own sub-folders, or its sub-folders
include it, not both. Each Marbletab folder is its own
library linking only those below it (Marbletab/CMakeLists.txt), so a source under Marbletab/
outside these folders would be built by none and is reported too. Tests and benchmarks may
include anything. Prints every offence and exits 1 when there is one.
Usage: check-layers.py [source root]
"""
import pathlib
import re
import sys

LAYERS = [
    ["Platform"],
    ["Chordwell", "Lanternpage"],
    ["Marbletab/Utilities"],
    ["Marbletab/Models"],
    ["Marbletab/Themes"],
    ["Marbletab/Persistence"],
    ["Marbletab/Services"],
    ["Marbletab/ViewModels"],
    ["Marbletab/Views"],
    ["Marbletab/OverlayWindow"],
    ["Marbletab/App"],
]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(path):
    """The layer folder a repository path belongs to, or None outside the layered tree."""
    for folders in LAYERS:
        for folder in folders:
            if path == folder or path.startswith(folder + "/"):
                return folder
    return None


def rank(folder):
    return next(i for i, folders in enumerate(LAYERS) if folder in folders)


def sources(root):
    for source in sorted(root.rglob("*")):
        if source.suffix in (".h", ".cpp") and "build" not in source.relative_to(root).parts[:1]:
            yield source, source.relative_to(root).as_posix()


def folder_cycles(root):
    """Folders of the layered tree that include one another, each cycle reported once."""
    edges = {}
    for source, relative in sources(root):
        if folder_of(relative) is None:
            continue
        own = relative.rsplit("/", 1)[0]
        for included in INCLUDE.findall(source.read_text(encoding="utf-8")):
            target = included.rsplit("/", 1)[0] if "/" in included else None
            if target and target != own and folder_of(included) is not None:
                edges.setdefault(own, set()).add(target)
    # Tarjan's strongly connected components: every component of two or more folders is a cycle.
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(folder):
        index[folder] = low[folder] = len(index)
        stack.append(folder)
        on_stack.add(folder)
        for target in sorted(edges.get(folder, ())):
            if target not in index:
                visit(target)
                low[folder] = min(low[folder], low[target])
            elif target in on_stack:
                low[folder] = min(low[folder], index[target])
        if low[folder] == index[folder]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == folder:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for folder in sorted(edges):
        if folder not in index:
            visit(folder)
    for component in sorted(found):
        yield "include cycle between folders: " + " \u21c4 ".join(component)


def offences(root):
    yield from folder_cycles(root)
    for source, relative in sources(root):
        own = folder_of(relative)
        if own is None:
            if relative.startswith("Marbletab/"):
                yield f"{relative}: outside every layer folder"
            continue
        for included in INCLUDE.findall(source.read_text(encoding="utf-8")):
            target = folder_of(included)
            if target is None:
                continue
            if rank(target) > rank(own):
                yield f"{relative}: includes {included} ({target} is above {own})"
            elif relative.startswith("Marbletab/Views/Common/") and included.startswith(
                    "Marbletab/Views/") and not included.startswith("Marbletab/Views/Common/"):
                yield f"{relative}: includes {included} (Views/Common includes no other view folder)"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(offences(root))
    for line in found:
        print(line)
    print(f"check-layers: {len(found)} offence(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
