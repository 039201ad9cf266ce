"""Pages per second through the asynchronous page stream against the blocking roads, on the
1,611-page book of the shared corpus.

- async stream: `async for` over extract_pages_async_from_document (a fresh document each
  round), each page let go at once; and the same with a second task on the loop that counts how
  often it gets to run (the loop's turns per second while pages stream);
- blocking list: extract_pages, the whole-document call on the same core page stream, which
  holds every page until it returns;
- core stream: the C++ page stream read at full speed (bench/page_stream_bench), when built.

Best of three rounds each. Run after scripts/build:
    PYTHONPATH=build/python .venv/bin/python bench/async_pages_bench.py [PDF]
"""
import asyncio
import gc
import pathlib
import re
import subprocess
import sys
import time

import _veltrin

ROOT = pathlib.Path(__file__).resolve().parents[1]
BOOK = ROOT.parent / "shared" / "corpus" / "books" / "source3.pdf"
ROUNDS = 3


def best(fn):
    """The best pages-per-second figure of ROUNDS runs of fn, which returns (pages, extra)."""
    results = []
    for _ in range(ROUNDS):
        gc.collect()
        start = time.perf_counter()
        pages, extra = fn()
        seconds = time.perf_counter() - start
        results.append((pages / seconds, pages, extra))
    return max(results, key=lambda r: r[0])


def async_stream(path, ticker):
    async def main():
        ticks = 0

        async def tick():
            nonlocal ticks
            while True:
                ticks += 1
                await asyncio.sleep(0)

        task = asyncio.create_task(tick()) if ticker else None
        start = time.perf_counter()
        count = 0
        doc = _veltrin.PDFDocument.from_path(str(path))
        async for _page in _veltrin.extract_pages_async_from_document(doc):
            count += 1
        if task:
            task.cancel()
        return count, ticks / (time.perf_counter() - start)

    return asyncio.run(main())


def blocking_list(data):
    pages = _veltrin.extract_pages(data)
    count = len(pages)
    del pages
    return count, None


def core_stream():
    exe = ROOT / "build" / "bench" / "page_stream_bench"
    if not exe.exists():
        return None
    out = subprocess.run([str(exe), "book", "speed"], capture_output=True, text=True).stdout
    found = re.search(r"stream, read at full speed\s+(\d+) pages .*?([\d.]+) pages/s", out)
    return float(found.group(2)) if found else None


def main():
    path = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else BOOK
    data = path.read_bytes()
    rate, pages, _ = best(lambda: async_stream(path, False))
    print(f"async stream              {pages} pages  {rate:8.1f} pages/s")
    ticked, _, turns = best(lambda: async_stream(path, True))
    print(f"async stream, ticker      {pages} pages  {ticked:8.1f} pages/s"
          f"  (the other task ran {turns:,.0f} times a second)")
    listed, count, _ = best(lambda: blocking_list(data))
    print(f"blocking extract_pages    {count} pages  {listed:8.1f} pages/s")
    print(f"async / blocking list: {rate / listed:.3f}")
    if path == BOOK:
        core = core_stream()
        if core:
            print(f"core stream (C++)         {pages} pages  {core:8.1f} pages/s")
            print(f"async / core stream: {rate / core:.3f}")


if __name__ == "__main__":
    main()
