#!/usr/bin/python3
"""The art generator, tools/assets/gen_art.py: the pack it writes is byte for byte the one
recorded in svg-digests.tsv (update_svg_digests.py rewrites that list after a deliberate
change to the art), and it rewrites only what changed, which the build's incremental
renders rely on."""

import os
import shutil
import tempfile
import unittest

from update_svg_digests import DIGESTS, MANIFEST, digests, generate


def read_digests():
    out = {}
    with open(DIGESTS, encoding="utf-8") as fh:
        for line in fh:
            if line.strip() and not line.startswith("#"):
                name, digest = line.rstrip("\n").split("\t")
                out[name] = digest
    return out


class GenArt(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.mkdtemp(prefix="gen_art_test.")
        self.addCleanup(shutil.rmtree, self._tmp, ignore_errors=True)
        self.out = os.path.join(self._tmp, "svg")

    def generate(self, manifest=MANIFEST):
        run = generate(self.out, manifest)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run

    def test_every_svg_matches_its_recorded_digest(self):
        self.generate()
        want, got = read_digests(), digests(self.out)
        self.assertEqual(sorted(set(want) - set(got)), [], "recorded but not written")
        self.assertEqual(sorted(set(got) - set(want)), [], "written but not recorded")
        changed = sorted(n for n in want if want[n] != got[n])
        self.assertEqual(changed, [], "differ from svg-digests.tsv; after a deliberate art change "
                                      "run tests/assets/update_svg_digests.py")

    def test_a_second_run_rewrites_nothing_and_repairs_a_changed_file(self):
        self.generate()
        names = sorted(os.listdir(self.out))
        before = {n: os.stat(os.path.join(self.out, n)) for n in names}
        spoilt = os.path.join(self.out, names[0])
        with open(spoilt, "rb") as fh:
            first = fh.read()
        with open(spoilt, "a", encoding="utf-8") as fh:
            fh.write("<!-- edited -->")
        self.generate()
        self.assertEqual(sorted(os.listdir(self.out)), names, "no stray temporary files")
        for n in names[1:]:
            after = os.stat(os.path.join(self.out, n))
            self.assertEqual((after.st_ino, after.st_mtime_ns), (before[n].st_ino, before[n].st_mtime_ns), n)
        with open(spoilt, "rb") as fh:
            self.assertEqual(fh.read(), first)

    def test_a_picture_without_a_drawing_fails_and_names_it(self):
        manifest = os.path.join(self._tmp, "manifest.tsv")
        with open(manifest, "w", encoding="utf-8") as fh:
            fh.write("# a comment\nBT_Play_1_1-ipad.png\t260\t110\nNo_Such_Picture.png\t10\t10\n"
                     "Some_sound.mp3\t-\t-\n")
        run = generate(self.out, manifest)
        self.assertEqual(run.returncode, 1)
        self.assertIn("No_Such_Picture", run.stderr)
        self.assertEqual(os.listdir(self.out), ["BT_Play_1_1-ipad.svg"])


if __name__ == "__main__":
    unittest.main()
