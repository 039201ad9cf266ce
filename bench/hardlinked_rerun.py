"""A second image export into a folder whose equal files a deduplicating tool hard-linked
together: the first run writes every file, equal files are then linked to the first of them,
and the second run writes into the same folder. Prints the seconds and peak resident size of the
second run, and the size of each file after it with whether it is the file the first run wrote.

    PYTHONPATH=build/python .venv/bin/python bench/hardlinked_rerun.py PDF [DIR]

The file bench/make_export_cases.py writes as drawn-twice.pdf draws three images twice each.
"""
import os
import pathlib
import resource
import sys
import tempfile
import time

import _veltrin


def link_equal_files(folder):
    """Hard-links every file to the first earlier file with the same bytes; returns the links."""
    seen = {}
    links = 0
    for path in sorted(folder.iterdir()):
        data = path.read_bytes()
        if data in seen:
            path.unlink()
            os.link(seen[data], path)
            links += 1
        else:
            seen[data] = path
    return links


def main():
    pdf = sys.argv[1]
    folder = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp())
    folder.mkdir(parents=True, exist_ok=True)
    _veltrin.extract_pages_with_images_from_path(pdf, str(folder))
    first = {path.name: path.read_bytes() for path in sorted(folder.iterdir())}
    links = link_equal_files(folder)
    start = time.perf_counter()
    _veltrin.extract_pages_with_images_from_path(pdf, str(folder))
    seconds = time.perf_counter() - start
    peak_kib = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(f"second run: {seconds:.3f} s, peak resident {peak_kib / 1024:.1f} MiB, "
          f"{links} files hard-linked before it")
    for path in sorted(folder.iterdir()):
        data = path.read_bytes()
        same = "as written first" if first.get(path.name) == data else "CHANGED"
        print(f"  {path.name} {len(data)} bytes, {same}")


if __name__ == "__main__":
    main()
