"""Opens the 117-page book of the shared corpus from Python and resolves every object.

Run after scripts/build:  PYTHONPATH=build/python .venv/bin/python bench/python_document_bench.py
"""
import pathlib
import sys
import time

import _veltrin

ROOT = pathlib.Path(__file__).resolve().parents[1]
BOOK = ROOT.parent / "shared" / "corpus" / "sample-files" / "GeoTopo-komprimiert.pdf"
sys.path.insert(0, str(ROOT / "tests" / "python" / "support"))


def run(path, caching):
    start = time.perf_counter()
    doc = _veltrin.PDFDocument.from_path(str(path), caching=caching)
    opened = time.perf_counter()
    count = 0
    for ids in doc.xref_objids:
        for objid in ids:
            try:
                doc.getobj(objid)
                count += 1
            except ValueError:
                pass
    done = time.perf_counter()
    print(f"caching={caching}: open {1000 * (opened - start):.1f} ms, "
          f"{count} objects resolved in {1000 * (done - opened):.1f} ms")


if __name__ == "__main__":
    path = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else BOOK
    for caching in (True, False):
        run(path, caching)
