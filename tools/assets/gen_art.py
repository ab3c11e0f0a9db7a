#!/usr/bin/python3
"""Writes the SVG source of every picture in Pelagor's asset pack.

    gen_art.py --manifest assets/manifest.tsv --out DIR

For every picture named in the manifest (PNG or JPEG) this writes DIR/<stem>.svg with the
manifest's width and height as its canvas; rsvg-convert turns those into the pictures. A
file is rewritten only when its text changes, so the renders downstream of an unchanged
picture stay up to date. The drawings are the package art/ beside this script (its
__init__.py lists the modules); the SHA-256 of every SVG it writes is checked in as
tests/assets/svg-digests.tsv.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from art.pack import write_pack  # noqa: E402  (the package sits beside this script)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--manifest", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    missing = write_pack(args.manifest, args.out)
    if missing:
        print("gen_art.py: no drawing for " + ", ".join(missing), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
