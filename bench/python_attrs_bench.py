"""Page attributes (references resolved) over every page of a book, against resolving every
object of the file once: a generated 2,000-page book (a two-level tree, each page with its own
resources and content stream) and the 1,611-page book of the shared corpus.

Run after scripts/build:  PYTHONPATH=build/python .venv/bin/python bench/python_attrs_bench.py
"""
import pathlib
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "python" / "support"))
sys.path.insert(0, str(ROOT / "tests" / "python"))

import _veltrin  # noqa: E402
from pdfgen import build_pdf  # noqa: E402

CORPUS_BOOK = ROOT.parent / "shared" / "corpus" / "books" / "source3.pdf"


def generated_book(pages=2000, per_node=50):
    objects = {1: "<< /Type /Catalog /Pages 2 0 R >>"}
    nodes = (pages + per_node - 1) // per_node
    node_nums = [100000 + n for n in range(nodes)]
    objects[2] = "<< /Type /Pages /Count %d /Kids [%s] >>" % (
        pages, " ".join("%d 0 R" % n for n in node_nums))
    objects[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
    for n, node in enumerate(node_nums):
        kids = range(n * per_node, min(pages, (n + 1) * per_node))
        objects[node] = "<< /Type /Pages /Parent 2 0 R /Count %d /Kids [%s] >>" % (
            len(kids), " ".join("%d 0 R" % (10 + 3 * p) for p in kids))
        for p in kids:
            page = 10 + 3 * p
            objects[page] = ("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] "
                             "/Resources %d 0 R /Contents %d 0 R >>" % (node, page + 1, page + 2))
            objects[page + 1] = "<< /Font << /F1 3 0 R >> /ProcSet [/PDF /Text] >>"
            objects[page + 2] = ("", "BT /F1 12 Tf 72 700 Td (Page %d of the book) Tj ET" % p)
    return build_pdf(objects)


def resolve_all(doc):
    start = time.perf_counter()
    for ids in doc.xref_objids:
        for objid in ids:
            try:
                doc.getobj(objid)
            except ValueError:
                pass
    return time.perf_counter() - start


def attrs_all(doc):
    start = time.perf_counter()
    pages = doc.get_pages()
    for page in pages:
        page.attrs
    return time.perf_counter() - start, len(pages)


def report(name, open_doc):
    baseline = resolve_all(open_doc())
    elapsed, count = attrs_all(open_doc())
    print(f"{name}: {count} pages, attrs of every page {1000 * elapsed:.0f} ms, "
          f"resolving every object once {1000 * baseline:.0f} ms, "
          f"ratio {elapsed / baseline:.1f}")


if __name__ == "__main__":
    data = generated_book()
    report("generated 2,000-page book", lambda: _veltrin.PDFDocument(data))
    if CORPUS_BOOK.exists():
        report(CORPUS_BOOK.name, lambda: _veltrin.PDFDocument.from_path(str(CORPUS_BOOK)))
