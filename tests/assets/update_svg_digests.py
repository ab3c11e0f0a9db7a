#!/usr/bin/python3
"""Rewrites svg-digests.tsv, the SHA-256 of every SVG the art generator writes.

    tests/assets/update_svg_digests.py

gen_art_test.py checks the generator's output against that list byte for byte, so that a
change to the generator that was meant to leave the pictures alone provably does. After
a deliberate change to the art, run this, look at the pictures (tools/assets/preview.py) and
commit the new list with the change: its diff names every picture that changed.
"""

import hashlib
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GENERATOR = os.path.join(ROOT, "tools", "assets", "gen_art.py")
MANIFEST = os.path.join(ROOT, "assets", "manifest.tsv")
DIGESTS = os.path.join(HERE, "svg-digests.tsv")
HEADER = ("# SHA-256 of every SVG tools/assets/gen_art.py writes for assets/manifest.tsv.\n"
          "# Written by tests/assets/update_svg_digests.py, checked by gen_art_test.py.\n")


def generate(out_dir, manifest=MANIFEST):
    """Runs the generator into out_dir; its completed process."""
    return subprocess.run([sys.executable, "-B", GENERATOR, "--manifest", manifest, "--out", out_dir],
                          capture_output=True, text=True)


def digests(out_dir):
    """{file name: SHA-256} of every SVG in out_dir."""
    out = {}
    for name in sorted(os.listdir(out_dir)):
        if name.endswith(".svg"):
            with open(os.path.join(out_dir, name), "rb") as fh:
                out[name] = hashlib.sha256(fh.read()).hexdigest()
    return out


def main():
    with tempfile.TemporaryDirectory() as tmp:
        run = generate(tmp)
        if run.returncode != 0:
            sys.stderr.write(run.stderr)
            return 1
        found = digests(tmp)
    with open(DIGESTS, "w", encoding="utf-8") as fh:
        fh.write(HEADER)
        for name, digest in found.items():
            fh.write(f"{name}\t{digest}\n")
    print(f"{DIGESTS}: {len(found)} pictures")
    return 0


if __name__ == "__main__":
    sys.exit(main())
