"""The asynchronous page stream: pages in page order on the running event loop, a failing page,
aclose, awaitables gathered or cancelled (no page lost or reordered), refusals, the stream freed
early, a process that exits with a stream still running, and the 1,611-page book."""
import asyncio
import gc
import inspect
import json
import os
import pathlib
import subprocess
import sys
import time

import pytest

import _veltrin
from tablegen import pages_pdf, slow_page_content

HERE = pathlib.Path(__file__).resolve().parent
BOOK = HERE.parents[2] / "shared" / "corpus" / "books" / "source3.pdf"


def text_pages(count, without_mediabox=()):
    """`count` pages, each showing its own number; the pages at the positions in
    `without_mediabox` fail to load."""
    return pages_pdf(["BT /F1 12 Tf 72 700 Td (Page %d) Tj ET\n" % (i + 1) for i in range(count)],
                     without_mediabox=without_mediabox)


def run(coro):
    return asyncio.run(coro)


async def awaited(make):
    return await make()


async def drain(stream):
    return [page.pageid async for page in stream]


def subprocess_env():
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([str(HERE), str(HERE / "support")] + sys.path[:1] +
                                        [env.get("PYTHONPATH", "")])
    return env


def thread_count():
    return len(os.listdir("/proc/self/task"))


def wait_for_threads(count, limit=60.0):
    end = time.monotonic() + limit
    while thread_count() > count and time.monotonic() < end:
        time.sleep(0.05)
    assert thread_count() <= count


def test_pages_come_in_page_order():
    data = text_pages(120)
    doc = _veltrin.PDFDocument(data)
    cases = [
        (lambda: _veltrin.extract_pages_async(data), list(range(1, 121))),
        (lambda: _veltrin.extract_pages_async(data, caching=False), list(range(1, 121))),
        (lambda: _veltrin.extract_pages_async_from_document(doc), list(range(1, 121))),
        (lambda: _veltrin.extract_pages_async(bytearray(data), "", [9, 0, 3, 9, 500]), [1, 4, 10]),
        (lambda: _veltrin.extract_pages_async_from_document(doc, range(90, 200), 4),
         [91, 92, 93, 94]),
        (lambda: _veltrin.extract_pages_async(memoryview(data), maxpages=2), [1, 2]),
        (lambda: _veltrin.extract_pages_async_from_document(doc, page_numbers=()), []),
    ]
    for make, expected in cases:
        assert run(drain(make())) == expected


def test_pages_are_layout_pages():
    params = _veltrin.LAParams(boxes_flow=None)

    async def first():
        stream = _veltrin.extract_pages_async(text_pages(2), laparams=params)
        assert stream.__aiter__() is stream
        return await stream.__anext__()

    page = run(first())
    assert type(page) is _veltrin.LTPage
    assert page.pageid == 1 and page.bbox == (0.0, 0.0, 612.0, 792.0)
    assert "".join(box.get_text() for box in page) == "Page 1\n"


def test_a_failing_page_is_raised_once_then_the_stream_ends():
    async def go():
        stream = _veltrin.extract_pages_async(text_pages(8, without_mediabox=(5,)))
        got = [(await stream.__anext__()).pageid for _ in range(5)]
        with pytest.raises(ValueError, match="^Failed to extract pages: PDF syntax error: "
                                             "MediaBox missing$"):
            await stream.__anext__()
        for _ in range(3):
            with pytest.raises(StopAsyncIteration):
                await stream.__anext__()
        return got

    assert run(go()) == [1, 2, 3, 4, 5]


def test_aclose():
    async def go():
        stream = _veltrin.extract_pages_async(text_pages(60))
        assert (await stream.__anext__()).pageid == 1
        assert await stream.aclose() is None
        assert await stream.aclose() is None
        with pytest.raises(StopAsyncIteration):
            await stream.__anext__()
        assert await drain(stream) == []

    run(go())


def test_gathered_awaitables_take_successive_pages():
    async def go():
        stream = _veltrin.extract_pages_async(text_pages(10))
        first = await asyncio.gather(stream.__anext__(), stream.__anext__())
        second = await asyncio.gather(*[stream.__anext__() for _ in range(10)],
                                      return_exceptions=True)
        return [p.pageid for p in first], second

    first, second = run(go())
    assert first == [1, 2]
    assert [p.pageid for p in second[:8]] == list(range(3, 11))
    assert all(type(e) is StopAsyncIteration for e in second[8:])


def test_cancelled_awaitables_lose_no_page():
    # Pages 1, 40 and 80 take a while: awaitables time out while they are made.
    contents = ["BT /F1 12 Tf 72 700 Td (Page %d) Tj ET\n" % (i + 1) for i in range(100)]
    for i in (0, 39, 79):
        contents[i] = slow_page_content(4)
    data = pages_pdf(contents)

    async def tiny_timeouts():
        stream = _veltrin.extract_pages_async(data)
        got, timeouts = [], 0
        while True:
            try:
                page = await asyncio.wait_for(stream.__anext__(), 1e-4)
            except asyncio.TimeoutError:
                timeouts += 1
                continue
            except StopAsyncIteration:
                return got, timeouts
            got.append(page.pageid)

    got, timeouts = run(tiny_timeouts())
    assert got == list(range(1, 101))
    assert timeouts > 0  # the timeouts did cut awaitables short

    async def cancel_in_the_middle():
        # A failing page is kept for the next awaitable just as a page is.
        stream = _veltrin.extract_pages_async(text_pages(3, without_mediabox=(1,)))
        waits = [stream.__anext__() for _ in range(4)]
        waits[1].cancel()
        waits[2].cancel()
        first = await waits[0]
        with pytest.raises(ValueError, match="MediaBox missing"):
            await waits[3]
        return first.pageid

    assert run(cancel_in_the_middle()) == 1


def test_the_loop_runs_while_pages_are_awaited():
    async def go():
        stream = _veltrin.extract_pages_async(
            pages_pdf([slow_page_content(12)] + ["BT ET\n"] * 40))
        ticks = 0

        async def ticker():
            nonlocal ticks
            while True:
                ticks += 1
                await asyncio.sleep(0)

        task = asyncio.create_task(ticker())
        await asyncio.sleep(0)
        pages = []
        async for page in stream:
            pages.append(page.pageid)
            if len(pages) == 1:
                ticks_at_first = ticks
        task.cancel()
        return pages, ticks_at_first, ticks

    pages, ticks_at_first, ticks = run(go())
    assert pages == list(range(1, 42))
    # Each awaited page lets the loop go round at least once; the slow first page, many times.
    assert ticks_at_first > 100
    assert ticks - ticks_at_first >= 40


def test_async_runtime_poc():
    async def go():
        return await _veltrin.async_runtime_poc()

    assert run(go()) == 42
    with pytest.raises(RuntimeError, match="no running event loop"):
        _veltrin.async_runtime_poc()


def test_refusals_start_nothing():
    data = text_pages(2)
    doc = _veltrin.PDFDocument(data)
    bad = _veltrin.LAParams()
    bad.boxes_flow = 2.0
    cases = [
        (lambda: _veltrin.extract_pages_async(b"%PDF-1."), ValueError,
         "^Failed to extract pages: PDF syntax error: Invalid PDF header$"),
        (lambda: _veltrin.extract_pages_async(b"not a pdf at all"), ValueError,
         "^Failed to extract pages: "),
        (lambda: _veltrin.extract_pages_async("text"), TypeError,
         "^data must be a bytes-like object$"),
        (lambda: _veltrin.extract_pages_async(data, password=b"x"), TypeError, "'password'"),
        (lambda: _veltrin.extract_pages_async(data, page_numbers="12"), TypeError,
         "'page_numbers'"),
        (lambda: _veltrin.extract_pages_async(data, page_numbers=[-1]), OverflowError,
         "'page_numbers'"),
        (lambda: _veltrin.extract_pages_async(data, maxpages=-1), OverflowError, "'maxpages'"),
        (lambda: _veltrin.extract_pages_async(data, caching=1), TypeError, "'caching'"),
        (lambda: _veltrin.extract_pages_async(data, laparams={}), TypeError, "'laparams'"),
        (lambda: _veltrin.extract_pages_async(data, laparams=bad), ValueError,
         "^boxes_flow should be None, or a number between -1 and \\+1$"),
        (lambda: _veltrin.extract_pages_async_from_document(data), TypeError, "'doc'"),
        (lambda: _veltrin.extract_pages_async_from_document(doc, maxpages=1.0), TypeError,
         "'maxpages'"),
        (lambda: _veltrin.extract_pages_async_from_document(doc, laparams=bad), ValueError,
         "^boxes_flow"),
    ]
    run(awaited(_veltrin.async_runtime_poc))  # the module's worker pool is up
    before = thread_count()
    for make, error, pattern in cases:
        with pytest.raises(error, match=pattern):
            make()
    assert thread_count() == before


def test_functions_and_the_stream_class():
    assert [n for n in vars(_veltrin) if "async" in n] == \
        ["async_runtime_poc", "extract_pages_async", "extract_pages_async_from_document"]
    assert str(inspect.signature(_veltrin.extract_pages_async)) == \
        "(data, password='', page_numbers=None, maxpages=0, caching=True, laparams=None)"
    assert str(inspect.signature(_veltrin.extract_pages_async_from_document)) == \
        "(doc, page_numbers=None, maxpages=0, caching=True, laparams=None)"
    assert _veltrin.extract_pages_async.__doc__.endswith(
        "Extract pages asynchronously from PDF bytes.")
    assert _veltrin.extract_pages_async_from_document.__doc__.endswith(
        "Extract pages asynchronously from an existing PDFDocument.")
    stream = _veltrin.extract_pages_async(text_pages(1))
    cls = type(stream)
    assert cls.__name__ == "AsyncPageStream" and not hasattr(_veltrin, "AsyncPageStream")
    with pytest.raises(TypeError):
        cls()
    assert str(inspect.signature(stream.aclose)) == "()"
    # Outside a running loop nothing can be awaited.
    with pytest.raises(RuntimeError, match="no running event loop"):
        stream.__anext__()


def test_freeing_the_stream_stops_its_threads():
    before = thread_count()

    async def go():
        # The consumer stops after one page; the pump fills the channel and waits.
        stream = _veltrin.extract_pages_async(text_pages(300))
        assert (await stream.__anext__()).pageid == 1
        await asyncio.sleep(0.3)
        # An awaitable still pending when the stream object goes keeps its page.
        pending = stream.__anext__()
        del stream
        gc.collect()
        return (await pending).pageid

    assert run(go()) == 2
    wait_for_threads(before)

    async def slow():
        stream = _veltrin.extract_pages_async(pages_pdf(["BT ET\n"] + [slow_page_content()] * 12))
        assert (await stream.__anext__()).pageid == 1
        start = time.monotonic()
        del stream
        return time.monotonic() - start

    assert run(slow()) < 1.0
    wait_for_threads(before)


# Exits while streams are still at work: the pump waits on a full channel, the core's workers
# are on slow pages, an awaitable is pending, a document over the caller's bytes is held by the
# workers.
EXIT_SCRIPT = r"""
import asyncio, sys
import _veltrin
from tablegen import pages_pdf, slow_page_content
data = pages_pdf(["BT ET\n"] + [slow_page_content(4)] * 30)
book = open(sys.argv[1], "rb").read()
keep = []
async def main():
    for make in (lambda: _veltrin.extract_pages_async(data),
                 lambda: _veltrin.extract_pages_async_from_document(_veltrin.PDFDocument(book)),
                 lambda: _veltrin.extract_pages_async(book)):
        stream = make()
        await stream.__anext__()
        keep.append((stream, stream.__anext__()))
    await asyncio.sleep(float(sys.argv[2]))
asyncio.run(main())
print("done")
"""


@pytest.mark.skipif(not BOOK.is_file(), reason="the shared corpus is not beside the project")
@pytest.mark.parametrize("pause", ["0", "0.5"])
def test_a_process_exits_with_streams_running(pause):
    start = time.monotonic()
    out = subprocess.run([sys.executable, "-c", EXIT_SCRIPT, str(BOOK), pause],
                         capture_output=True, text=True, env=subprocess_env(), timeout=60)
    assert (out.returncode, out.stdout, out.stderr) == (0, "done\n", "")
    assert time.monotonic() - start < 20


# Streams the book while a second task counts how often the loop gets to it. After the first
# page the consumer sleeps for three seconds, time enough for the workers to run far ahead if
# nothing held them back. Prints the peak resident size after that pause and at the end.
BOOK_SCRIPT = r"""
import asyncio, json, resource, sys
import _veltrin
peak = lambda: resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
out = {"pages": 0, "ticks": 0, "in_order": True}
async def main():
    async def ticker():
        while True:
            out["ticks"] += 1
            await asyncio.sleep(0)
    task = asyncio.create_task(ticker())
    stream = _veltrin.extract_pages_async_from_document(_veltrin.PDFDocument.from_path(sys.argv[1]))
    async for page in stream:
        out["pages"] += 1
        out["in_order"] &= page.pageid == out["pages"]
        if out["pages"] == 1:
            await asyncio.sleep(3)
            out["early"] = peak()
    out["end"] = peak()
    task.cancel()
asyncio.run(main())
print(json.dumps(out))
"""


@pytest.mark.skipif(not BOOK.is_file(), reason="the shared corpus is not beside the project")
def test_the_book_streams_in_order_with_bounded_memory():
    out = subprocess.run([sys.executable, "-c", BOOK_SCRIPT, str(BOOK)], capture_output=True,
                         text=True, env=subprocess_env(), timeout=600)
    assert out.returncode == 0, out.stderr
    result = json.loads(out.stdout)
    assert result["pages"] == 1611 and result["in_order"]
    # Every awaited page lets the loop go round at least once.
    assert result["ticks"] >= 1611
    if "asan" not in os.environ.get("LD_PRELOAD", ""):  # its quarantine holds freed memory
        # The channel holds 50 pages and the workers stay a channel ahead, however long the
        # consumer waits: about 0.3 GiB at the pause and 0.5 GiB at the end, where the book's
        # pages held at once take about 3.5 GiB.
        assert result["early"] < 1 << 30 and result["end"] < 1 << 30, result
