"""Plants one include at a time in a small tree and checks what tools/check-includes.py says.

    check_includes_test.py PATH/TO/check-includes.py
"""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = None

# The smallest tree with every floor, each file including only what it may.
TREE = {
    "engine/Node.h": '#include <string>\n#include "Geometry.h"\n',
    "engine/Geometry.h": "#include <cmath>\n",
    "engine/JniHelper.h": "#include <jni.h>\n",
    "platform/sdl/SdlAudio.cpp": '#include <SDL_mixer.h>\n#include "engine/Node.h"\n',
    "platform/sqlite/SqliteStore.cpp": '#include <sqlite3.h>\n#include "engine/Node.h"\n',
    "game/app/SceneManager.cpp": '#include "game/screens/MainMenu.h"\n#include "game/hunt/Screen1.h"\n',
    "game/bridge/InterfaceJNI.cpp": "#include <jni.h>\n",
    "game/screens/MainMenu.h": '#include "engine/Node.h"\n',
    "game/screens/MainMenu.cpp": '#include "game/screens/MainMenu.h"\n#include "game/app/SceneManager.h"\n',
    "game/screens/ChooseGun.h": "",
    "game/app/SceneManager.h": "",
    "game/hunt/HuntScreen.h": "",
    "game/hunt/Screen1.h": '#include "game/hunt/HuntScreen.h"\n',
    "game/hunt/Screen22.h": '#include "HuntScreen.h"\n',
    "host/run/Runner.h": '#include "host/common/Paths.h"\n',
    "host/run/main.cpp": '#include "host/desktop/WindowPlatform.h"\n#include "host/run/Runner.h"\n',
    "host/common/Paths.h": "",
    "host/desktop/WindowPlatform.h": '#include "host/run/Runner.h"\n#include <SDL.h>\n',
}

# (file, the line planted at its top, what the checker must say; None: nothing)
CASES = [
    ("engine/Node.cpp", "#include <SDL.h>", "SDL belongs to platform/sdl"),
    ("engine/Node.cpp", "#include <SDL2/SDL_image.h>", "SDL belongs to platform/sdl"),
    ("engine/Store.cpp", "#include <sqlite3.h>", "SQLite belongs to platform/sqlite"),
    ("engine/Node.cpp", '#include "game/screens/MainMenu.h"', "the engine stands on nothing"),
    ("engine/Node.cpp", '#include "host/run/Runner.h"', "host/ stands on top"),
    ("engine/Node.cpp", "#include <jni.h>", "<jni.h> belongs to the engine's JniHelper"),
    ("game/screens/ChooseGun.cpp", '#include "game/screens/MainMenu.h"', "never includes another screen"),
    ("game/hunt/Screen22.cpp", '#include "Screen1.h"', "never includes another screen"),
    ("game/screens/ChooseGun.cpp", '#include "game/hunt/HuntScreen.h"', "never includes another screen"),
    ("game/app/GameValues.cpp", '#include "platform/sdl/SdlAudio.cpp"', "only through the engine's services"),
    ("game/app/GameValues.cpp", "#include <SDL.h>", "SDL belongs to platform/sdl"),
    ("game/app/GameValues.cpp", '#include "host/run/Runner.h"', "host/ stands on top"),
    ("platform/sdl/SdlImage.cpp", '#include "platform/sqlite/SqliteStore.cpp"', "a backend stands on the engine alone"),
    ("platform/sqlite/Other.cpp", "#include <SDL.h>", "SDL belongs to platform/sdl"),
    ("platform/sdl/SdlImage.cpp", '#include "game/screens/MainMenu.h"', "a backend stands on the engine alone"),
    ("host/run/Runner.cpp", '#include "host/desktop/WindowPlatform.h"', "only the executable"),
    ("host/java/JavaVm.cpp", '#include "host/desktop/WindowPlatform.h"', "only the executable"),
    ("host/common/Paths.cpp", '#include "host/run/Runner.h"', "includes no other room"),
    # What is allowed stays quiet.
    ("game/hunt/Screen22.cpp", '#include "game/hunt/Screen22.h"', None),
    ("game/hunt/Screen1.cpp", '#include "HuntScreen.h"', None),
    ("game/screens/ChooseGun.cpp", '#include "game/app/SceneManager.h"', None),
    ("platform/sdl/SdlImage.cpp", '#include "engine/Geometry.h"', None),
    ("engine/Node.cpp", '#include "JniHelper.h"', None),
    ("host/common/Paths.cpp", '#include "Paths.h"', None),
    ("host/desktop/Overlays.cpp", '#include "host/desktop/WindowPlatform.h"', None),
]


def write_tree(root, planted=None):
    files = dict(TREE)
    if planted:
        name, line = planted
        files[name] = line + "\n" + files.get(name, "")
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")


def run_checker(root):
    return subprocess.run([sys.executable, CHECKER, "--root", str(root)],
                          capture_output=True, text=True, check=False)


class IncludeRules(unittest.TestCase):
    def test_the_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as d:
            write_tree(pathlib.Path(d))
            done = run_checker(pathlib.Path(d))
            self.assertEqual((done.returncode, done.stdout), (0, ""), done.stderr)

    def test_each_planted_include(self):
        for name, line, expected in CASES:
            with self.subTest(file=name, line=line), tempfile.TemporaryDirectory() as d:
                root = pathlib.Path(d)
                write_tree(root, (name, line))
                done = run_checker(root)
                if expected is None:
                    self.assertEqual((done.returncode, done.stdout), (0, ""))
                else:
                    self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
                    self.assertIn(f"{name}:1: includes ", done.stdout)
                    self.assertIn(expected, done.stdout)
                    self.assertEqual(len(done.stdout.splitlines()), 1, done.stdout)

    def test_a_folder_that_is_no_project_is_refused(self):
        with tempfile.TemporaryDirectory() as d:
            done = run_checker(pathlib.Path(d))
            self.assertEqual(done.returncode, 2)
            self.assertIn("has no engine/ folder", done.stderr)


if __name__ == "__main__":
    CHECKER = sys.argv.pop(1)
    unittest.main()
