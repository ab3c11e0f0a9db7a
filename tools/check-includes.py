#!/usr/bin/env python3
"""Checks that each floor of the tree includes only what it may.

    check-includes.py [--root DIR]

The floors stand on one another: engine/ at the bottom, the backends in platform/ and the
game in game/ beside each other on the engine, the process in host/ on top. A file may include
its own floor and the floors it stands on, never a floor beside or above it:

    engine/            itself, the C++ library, <jni.h> (JniHelper only); no SDL, no SQLite
    platform/sdl/      engine/, itself, SDL2 and its add-ons; not the other backends
    platform/sqlite/   engine/, itself, SQLite; not the other backends
    game/              engine/, itself, <jni.h>; no SDL, no SQLite, no platform/, no host/
    a screen           its own header, and in game/hunt/ the hunt screens' shared base;
                       never another screen (screens meet through game/app/SceneManager)
    host/              everything below it; inside it, host/common/ (what the rooms share)
                       includes no other room, and only the executable (host/run/main.cpp)
                       includes the window's room, host/desktop/

Prints one line per forbidden include (file:line: what and why) and exits 1 when there is any;
exits 0 and prints nothing when the tree keeps the rules.
"""

import argparse
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".c")

# The screens' folders, and the one header of them that several screens share.
SCREEN_FOLDERS = ("game/screens", "game/hunt")
SHARED_SCREEN_BASE = "game/hunt/HuntScreen.h"

# The one file of the host that picks the platform it runs on.
EXECUTABLE = "host/run/main.cpp"

SDL = re.compile(r"^SDL2?/|^SDL[_.]|^SDL$")
SQLITE = re.compile(r"^sqlite3(ext)?\.h$")


def floor_of(path):
    """The floor a project path belongs to, or None for folders without rules."""
    for floor in ("engine", "platform/sdl", "platform/sqlite", "game", "host"):
        if path == floor or path.startswith(floor + "/"):
            return floor
    return None


def resolve(including, name, root):
    """The project path a quoted include names: beside the including file first, then from
    the root, as the build's include path finds it. None when it names no project file."""
    beside = (root / including).parent / name
    if beside.is_file():
        return beside.resolve().relative_to(root).as_posix()
    if (root / name).is_file():
        return pathlib.PurePosixPath(name).as_posix()
    return None


def screen_of(path):
    """(folder, stem) when the path is part of a screen."""
    p = pathlib.PurePosixPath(path)
    if str(p.parent) in SCREEN_FOLDERS:
        return str(p.parent), p.stem
    return None


def host_problem(path, target):
    """Why an include between the host's rooms is forbidden, or None."""
    if target is None or not target.startswith("host/"):
        return None
    if path.startswith("host/common/") and not target.startswith("host/common/"):
        return "host/common/ is what the host's rooms share: it includes no other room"
    if target.startswith("host/desktop/") and not path.startswith("host/desktop/") and path != EXECUTABLE:
        return "only the executable (host/run/main.cpp) picks the window (host/desktop/)"
    return None


def problem(path, floor, angle, name, target):
    """Why this include is forbidden, or None."""
    if floor == "host":
        return None if angle else host_problem(path, target)
    if angle:
        if SDL.search(name) and floor in ("engine", "platform/sqlite", "game"):
            return "SDL belongs to platform/sdl and the host"
        if SQLITE.search(name) and floor in ("engine", "platform/sdl", "game"):
            return "SQLite belongs to platform/sqlite"
        if name == "jni.h" and floor == "engine" and not path.startswith("engine/JniHelper."):
            return "<jni.h> belongs to the engine's JniHelper"
        if name == "jni.h" and floor.startswith("platform/"):
            return "<jni.h> belongs to the engine's JniHelper and the game's bridge"
        return None
    if target is None:
        return None
    to = floor_of(target)
    if target.startswith("host/"):
        return "host/ stands on top: nothing below it includes it"
    if floor == "engine" and to != "engine":
        return "the engine stands on nothing of the project"
    if floor.startswith("platform/") and to not in (floor, "engine"):
        return "a backend stands on the engine alone"
    if floor == "game" and to not in ("game", "engine"):
        return "the game reaches the platform only through the engine's services"
    mine, theirs = screen_of(path), screen_of(target)
    if mine and theirs and mine != theirs:
        shared_base = target == SHARED_SCREEN_BASE and mine[0] == "game/hunt"
        if not shared_base:
            return "a screen never includes another screen (they meet through SceneManager)"
    return None


def check(root):
    found = []
    for floor in ("engine", "platform", "game", "host"):
        base = root / floor
        if not base.is_dir():
            continue
        for file in sorted(base.rglob("*")):
            if file.suffix not in SOURCES or not file.is_file():
                continue
            path = file.relative_to(root).as_posix()
            owner = floor_of(path)
            if owner is None:
                continue
            text = file.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                angle, name = m.group(1) == "<", m.group(2)
                target = None if angle else resolve(path, name, root)
                why = problem(path, owner, angle, name, target)
                if why:
                    shown = f"<{name}>" if angle else f'"{name}"'
                    found.append(f"{path}:{number}: includes {shown}: {why}")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent,
                        type=pathlib.Path, help="the project's top folder (default: this checkout)")
    args = parser.parse_args()
    root = args.root.resolve()
    if not (root / "engine").is_dir():
        print(f"check-includes: '{root}' has no engine/ folder", file=sys.stderr)
        return 2
    found = check(root)
    for line in found:
        print(line)
    if found:
        print(f"check-includes: {len(found)} forbidden include(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
