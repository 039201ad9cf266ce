"""Tables of whole documents and of single pages: generated documents with known tables, the
arguments and their refusals, the shared corpus and the 1,611-page book, and the same tables
with the caches off and on one processor."""
import json
import os
import pathlib
import subprocess
import sys

import pytest

import _veltrin
from gil_check import ticks_during
from tablegen import (BOX, TEXT_STRATEGY, ALIGNED_CELLS, full_page_geometries, numbered_document,
                      one_page_pdf, pages_pdf, grid_content, table_document, wide_document)

HERE = pathlib.Path(__file__).resolve().parent
SHARED = HERE.parents[2] / "shared" / "corpus"
BOOK = SHARED / "books" / "source3.pdf"
SAMPLES = sorted((SHARED / "sample-files").glob("*.pdf")) if SHARED.is_dir() else []
PASSWORDS = {"libreoffice-writer-password.pdf": "openpassword"}
GRID = [[["A", "B"], ["C", "D"], ["E", "F"]]]


def document_tables(data, settings=None, **open_args):
    doc = _veltrin.PDFDocument(data, **open_args)
    return _veltrin.extract_tables_from_document(doc, full_page_geometries(doc), settings)


def test_generated_tables_page_by_page():
    data, expected = table_document()
    doc = _veltrin.PDFDocument(data)
    geometries = full_page_geometries(doc)
    assert _veltrin.extract_tables_from_document(doc, geometries) == expected
    for index, geometry in enumerate(geometries):
        page_bbox, mediabox, doctop, crop = geometry
        assert _veltrin._extract_tables_core(doc, index, page_bbox, mediabox, doctop) == \
            expected[index]
    # Text aligned in columns, without a line: found by the text strategy only.
    assert _veltrin.extract_tables_from_document(doc, geometries, TEXT_STRATEGY)[3] == \
        [ALIGNED_CELLS]
    assert _veltrin._extract_tables_core(doc, 3, BOX, BOX, table_settings=TEXT_STRATEGY) == \
        [ALIGNED_CELLS]


def test_wide_table_on_a_landscape_page():
    tables = document_tables(wide_document())
    [[table]] = tables
    assert len(table) == 3 and all(len(row) == 16 for row in table)
    assert table[0][15] == "C15" and table[1][15] == "105" and table[2][:3] == ["x", "xx", "xxx"]


def test_results_are_in_page_order():
    data, expected = numbered_document(96, every=3)
    assert document_tables(data) == expected
    assert document_tables(data, caching=False) == expected


def test_geometry_of_each_page_applies_to_that_page():
    doc = _veltrin.PDFDocument(pages_pdf([grid_content()] * 3))
    lower = (0.0, 400.0, 612.0, 792.0)
    geometries = [(BOX, BOX, 0.0, False), (lower, BOX, 792.0, False), (BOX, BOX, 1584.0, True)]
    assert _veltrin.extract_tables_from_document(doc, geometries) == [GRID, [], GRID]
    upper = (0.0, 0.0, 612.0, 400.0)
    assert _veltrin._extract_tables_core(doc, 0, upper, BOX, force_crop=True) == GRID
    assert _veltrin._extract_tables_core(doc, 0, lower, BOX, 0.0, None, None, True) == []


def test_geometry_count_must_match_the_page_count():
    doc = _veltrin.PDFDocument(pages_pdf([grid_content()] * 3))
    geometries = [(BOX, BOX, 0.0, False)] * 3
    for given in (0, 2, 4):
        with pytest.raises(ValueError) as raised:
            _veltrin.extract_tables_from_document(doc, geometries[:1] * given)
        assert str(raised.value) == ("Failed to extract tables: decode error: geometry count "
                                     "mismatch: expected 3, got %d" % given)


def test_single_page_refusals():
    doc = _veltrin.PDFDocument(one_page_pdf())
    with pytest.raises(ValueError, match="^Failed to extract tables: .*page index out of range$"):
        _veltrin._extract_tables_core(doc, 1, BOX, BOX)
    cases = [
        (dict(page_bbox=list(BOX)), TypeError, "page_bbox"),
        (dict(mediabox=(0, 0, 612)), TypeError, "mediabox"),
        (dict(page_index=-1), OverflowError, "page_index"),
        (dict(page_index=0.0), TypeError, "page_index"),
        (dict(doc=one_page_pdf()), TypeError, "doc"),
        (dict(initial_doctop=None), TypeError, "initial_doctop"),
        (dict(force_crop=1), TypeError, "force_crop"),
        (dict(laparams={}), TypeError, "laparams"),
    ]
    for change, error, name in cases:
        args = dict(doc=doc, page_index=0, page_bbox=BOX, mediabox=BOX)
        args.update(change)
        with pytest.raises(error, match=name):
            _veltrin._extract_tables_core(**args)
    with pytest.raises(TypeError, match="doc"):
        _veltrin.extract_tables_from_document(None, [])
    with pytest.raises(TypeError, match="laparams"):
        _veltrin.extract_tables_from_document(doc, [], None, object())


def test_layout_parameters_are_accepted():
    doc = _veltrin.PDFDocument(one_page_pdf())
    geometries = [(BOX, BOX, 0.0, False)]
    params = _veltrin.LAParams(char_margin=1.0, boxes_flow=None)
    assert _veltrin.extract_tables_from_document(doc, geometries, None, params) == [GRID]
    assert _veltrin._extract_tables_core(doc, 0, BOX, BOX, laparams=params) == GRID


def test_signatures():
    import inspect
    assert str(inspect.signature(_veltrin.extract_tables_from_document)) == \
        "(doc, geometries, table_settings=None, laparams=None)"
    assert str(inspect.signature(_veltrin._extract_tables_core)) == \
        ("(doc, page_index, page_bbox, mediabox, initial_doctop=0.0, table_settings=None, "
         "laparams=None, force_crop=False)")
    assert str(inspect.signature(_veltrin._extract_tables_from_page_objects)) == \
        "(objects, page_bbox, mediabox, initial_doctop=0.0, table_settings=None, force_crop=False)"
    assert _veltrin.extract_tables_from_document.__doc__ == \
        "Extract tables from a document using per-page geometry."
    assert _veltrin._extract_tables_from_page_objects.__doc__ == "Extract tables from page objects."


@pytest.mark.skipif(not BOOK.is_file(), reason="the shared corpus is not beside the project")
def test_other_threads_run_during_extraction():
    # The book takes long enough for another thread to tick many times, if the call lets it.
    doc = _veltrin.PDFDocument.from_path(str(BOOK))
    geometries = full_page_geometries(doc)
    result, ticks = ticks_during(lambda: _veltrin.extract_tables_from_document(doc, geometries))
    assert len(result) == 1611
    assert ticks > 10


# The tables of the generated documents, the corpus and the book, as JSON-ready values; run
# in-process and in a child pinned to one processor with every cache off.
SCRIPT = r"""
import json, os, sys
if sys.argv[1] == "one":
    os.sched_setaffinity(0, {sorted(os.sched_getaffinity(0))[0]})
import _veltrin
from tablegen import full_page_geometries
caching = sys.argv[1] != "one"
out = {}
for path in sys.argv[3:]:
    password = json.loads(sys.argv[2]).get(os.path.basename(path), "")
    with open(path, "rb") as f:
        doc = _veltrin.PDFDocument(f.read(), password=password, caching=caching)
    out[path] = _veltrin.extract_tables_from_document(doc, full_page_geometries(doc))
print(json.dumps(out))
"""


def run_tables(mode, paths):
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([str(HERE), str(HERE / "support")] +
                                        sys.path[:1] + [env.get("PYTHONPATH", "")])
    done = subprocess.run([sys.executable, "-c", SCRIPT, mode, json.dumps(PASSWORDS)] +
                          [str(p) for p in paths], capture_output=True, text=True, env=env,
                          timeout=600)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def test_caches_off_and_one_processor_give_the_same_tables(tmp_path):
    paths = []
    for name, data in [("tables", table_document()[0]), ("numbered", numbered_document(40)[0])]:
        paths.append(tmp_path / (name + ".pdf"))
        paths[-1].write_bytes(data)
    paths += SAMPLES + ([BOOK] if BOOK.is_file() else [])
    many = run_tables("many", paths)
    one = run_tables("one", paths)
    assert one == many
    assert many[str(paths[0])] == json.loads(json.dumps(table_document()[1]))


@pytest.mark.skipif(not SAMPLES, reason="the shared corpus is not beside the project")
@pytest.mark.parametrize("path", SAMPLES, ids=lambda p: p.name)
def test_corpus_tables(path):
    doc = _veltrin.PDFDocument.from_path(str(path), password=PASSWORDS.get(path.name, ""))
    geometries = full_page_geometries(doc)
    pages = _veltrin.extract_tables_from_document(doc, geometries)
    assert len(pages) == len(geometries)
    for index, tables in enumerate(pages):
        for table in tables:
            assert all(cell is None or isinstance(cell, str) for row in table for cell in row)
        # The single-page call does not probe the page first; where the probe lets a page
        # through, both find the same tables.
        if tables:
            page_bbox, mediabox, doctop, _ = geometries[index]
            assert _veltrin._extract_tables_core(doc, index, page_bbox, mediabox, doctop) == tables


@pytest.mark.skipif(not BOOK.is_file(), reason="the shared corpus is not beside the project")
def test_book_tables():
    doc = _veltrin.PDFDocument.from_path(str(BOOK))
    geometries = full_page_geometries(doc)
    assert len(geometries) == 1611
    pages = _veltrin.extract_tables_from_document(doc, geometries)
    assert len(pages) == 1611
    found = [i for i, tables in enumerate(pages) if tables]
    for index in found:
        page_bbox, mediabox, doctop, _ = geometries[index]
        assert _veltrin._extract_tables_core(doc, index, page_bbox, mediabox, doctop) == \
            pages[index]
