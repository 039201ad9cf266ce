"""The blocking table stream: pages in page order, selections, refusals, a failing page, an
early stop, a second caller while the first waits on a slow page, and memory over the
1,611-page book."""
import json
import os
import pathlib
import subprocess
import sys
import threading
import time

import pytest

import _veltrin
from gil_check import ticks_during
from tablegen import (BOX, TEXT_STRATEGY, full_page_geometries, grid_content, numbered_document,
                      pages_pdf, slow_page_content, table_document)

HERE = pathlib.Path(__file__).resolve().parent
BOOK = HERE.parents[2] / "shared" / "corpus" / "books" / "source3.pdf"
GRID = [[["A", "B"], ["C", "D"], ["E", "F"]]]


def stream(data, **kw):
    doc = _veltrin.PDFDocument(data)
    return _veltrin.extract_tables_stream_from_document(doc, full_page_geometries(doc), **kw)


def thread_count():
    return len(os.listdir("/proc/self/task"))


def wait_for_threads(count, limit=60.0):
    """Waits until the process is back to `count` threads: a stream's workers end on their own,
    and none should outlive the test that started it."""
    end = time.monotonic() + limit
    while thread_count() > count and time.monotonic() < end:
        time.sleep(0.05)
    assert thread_count() <= count


def test_pages_come_in_page_order():
    data, expected = numbered_document(96, every=3)
    assert list(stream(data)) == list(enumerate(expected))
    assert list(stream(data, caching=False)) == list(enumerate(expected))
    # The selection is taken in ascending order without repeats.
    assert list(stream(data, page_numbers=[9, 0, 3, 9, 500])) == \
        [(i, expected[i]) for i in (0, 3, 9)]
    assert list(stream(data, page_numbers=range(90, 200), maxpages=4)) == \
        [(i, expected[i]) for i in (90, 91, 92, 93)]
    assert list(stream(data, maxpages=2)) == [(0, expected[0]), (1, expected[1])]
    assert list(stream(data, page_numbers=())) == []


def test_tables_match_the_whole_document_call():
    data, expected = table_document()
    doc = _veltrin.PDFDocument(data)
    geometries = full_page_geometries(doc)
    for settings in (None, TEXT_STRATEGY):
        whole = _veltrin.extract_tables_from_document(doc, geometries, settings)
        streamed = _veltrin.extract_tables_stream_from_document(doc, geometries, settings)
        assert list(streamed) == list(enumerate(whole))
    params = _veltrin.LAParams(boxes_flow=None)
    assert [t for _, t in stream(data, laparams=params)] == expected


def test_the_stream_object():
    s = stream(pages_pdf([grid_content()]))
    assert iter(s) is s
    assert type(s).__name__ == "PyTableStream" and _veltrin.PyTableStream is type(s)
    with pytest.raises(TypeError):
        _veltrin.PyTableStream()
    item = next(s)
    assert type(item) is tuple and type(item[0]) is int and item == (0, GRID)
    # The end is kept: every later call ends the iteration again.
    for _ in range(3):
        with pytest.raises(StopIteration):
            next(s)
    import inspect
    assert str(inspect.signature(_veltrin.extract_tables_stream_from_document)) == \
        ("(doc, geometries, table_settings=None, laparams=None, page_numbers=None, maxpages=0, "
         "caching=True)")
    assert _veltrin.extract_tables_stream_from_document.__doc__ == \
        "Extract tables as a blocking stream from an existing PDFDocument."


def test_refusals_start_nothing():
    doc = _veltrin.PDFDocument(pages_pdf([grid_content()] * 3))
    geometries = [(BOX, BOX, 0.0, False)] * 3
    before = thread_count()
    cases = [
        (dict(doc=None), TypeError, "doc"),
        (dict(page_numbers="01"), TypeError, "page_numbers"),
        (dict(page_numbers=[-1]), OverflowError, "page_numbers"),
        (dict(maxpages=-1), OverflowError, "maxpages"),
        (dict(caching=1), TypeError, "caching"),
        (dict(laparams=5), TypeError, "laparams"),
        (dict(table_settings=[]), ValueError, "^table_settings must be a dict when provided$"),
        (dict(geometries=5), ValueError, "^geometries must be a list/tuple$"),
        (dict(laparams=_veltrin.LAParams(boxes_flow=-1.5)), ValueError,
         r"^boxes_flow should be None, or a number between -1 and \+1$"),
        # One geometry per page of the document, whatever the selection.
        (dict(geometries=geometries[:1], page_numbers=[0]), ValueError,
         "^Failed to extract tables: decode error: geometry count mismatch: expected 3, got 1$"),
        (dict(geometries=geometries * 2), ValueError,
         "^Failed to extract tables: decode error: geometry count mismatch: expected 3, got 6$"),
    ]
    for change, error, pattern in cases:
        args = dict(doc=doc, geometries=geometries)
        args.update(change)
        with pytest.raises(error, match=pattern):
            _veltrin.extract_tables_stream_from_document(**args)
    # Threads of earlier tests may still be ending: the count must not grow.
    assert thread_count() <= before


def test_a_failing_page_ends_the_stream():
    doc = _veltrin.PDFDocument(pages_pdf([grid_content()] * 6, without_mediabox=(3,)))
    s = _veltrin.extract_tables_stream_from_document(doc, [(BOX, BOX, 0.0, False)] * 6)
    assert [next(s) for _ in range(3)] == [(0, GRID), (1, GRID), (2, GRID)]
    with pytest.raises(ValueError, match="^Failed to extract tables: PDF syntax error: "
                                         "MediaBox missing$"):
        next(s)
    assert list(s) == []


def test_break_and_del_return_at_once():
    # Every page after the first keeps a worker busy for a second or more.
    before = thread_count()
    data = pages_pdf([grid_content()] + [slow_page_content()] * 12)
    doc = _veltrin.PDFDocument(data)
    s = _veltrin.extract_tables_stream_from_document(doc, full_page_geometries(doc))
    for index, tables in s:
        assert (index, tables) == (0, GRID)
        break
    start = time.monotonic()
    del s
    assert time.monotonic() - start < 1.0
    # The workers stop after the page each has in hand.
    wait_for_threads(before)


def test_a_second_caller_is_refused_while_the_first_waits():
    before = thread_count()
    data = pages_pdf([slow_page_content(), grid_content()])
    doc = _veltrin.PDFDocument(data)
    s = _veltrin.extract_tables_stream_from_document(doc, full_page_geometries(doc))
    started = threading.Event()
    got = []

    def first():
        started.set()
        got.append(next(s))

    thread = threading.Thread(target=first)
    thread.start()
    started.wait()
    time.sleep(0.2)  # the first caller is inside __next__ by now, waiting for the slow page
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        next(s)
    assert got == [] and thread.is_alive()  # visibly still waiting
    thread.join()
    assert got == [(0, [])]
    assert next(s) == (1, GRID)
    with pytest.raises(StopIteration):
        next(s)
    wait_for_threads(before)


def test_other_threads_run_while_a_caller_waits():
    doc = _veltrin.PDFDocument(pages_pdf([slow_page_content(12)]))
    s = _veltrin.extract_tables_stream_from_document(doc, full_page_geometries(doc))
    item, ticks = ticks_during(lambda: next(s))
    assert item == (0, [])
    assert ticks > 10


# Streams the book's tables with the text strategy (every page gives tables), keeping none. The
# consumer stops for three seconds after the first page, time enough for the workers to run far
# ahead if nothing held them back. Prints the peak resident size after the first page and at
# the end, with the counts.
BOOK_SCRIPT = r"""
import json, resource, sys, time
import _veltrin
from tablegen import TEXT_STRATEGY, full_page_geometries
doc = _veltrin.PDFDocument.from_path(sys.argv[1])
s = _veltrin.extract_tables_stream_from_document(doc, full_page_geometries(doc), TEXT_STRATEGY)
peak = lambda: resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
out = {"pages": 0, "tables": 0}
for index, tables in s:
    assert index == out["pages"]
    out["pages"] += 1
    out["tables"] += len(tables)
    if index == 0:
        out["early"] = peak()
        time.sleep(3)
out["end"] = peak()
print(json.dumps(out))
"""


@pytest.mark.skipif(not BOOK.is_file(), reason="the shared corpus is not beside the project")
@pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""),
                    reason="AddressSanitizer's quarantine holds freed memory")
def test_memory_stays_bounded_over_the_book():
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([str(HERE), str(HERE / "support")] +
                                        sys.path[:1] + [env.get("PYTHONPATH", "")])
    done = subprocess.run([sys.executable, "-c", BOOK_SCRIPT, str(BOOK)], capture_output=True,
                          text=True, env=env, timeout=600)
    assert done.returncode == 0, done.stderr
    out = json.loads(done.stdout)
    assert out["pages"] == 1611 and out["tables"] > 1000
    # What the rest of the book adds: the document's bounded caches and the pages in flight
    # (about 20 MB), not the tables of the whole book (about 80 MB when held at once).
    assert out["end"] - out["early"] < 40 * 2**20, out
