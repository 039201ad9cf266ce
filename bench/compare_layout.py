"""Layout pages in Python against PyMuPDF, on the same file in one run: veltrin's extract_pages with
every item of every page made into a Python object (all processors, and one with taskset -c 0),
veltrin's extract_pages reading only get_text() of the text boxes, and PyMuPDF's
page.get_text("rawdict"), which makes one Python dict per character.

    .venv/bin/python bench/compare_layout.py [--repeat N] [FILE]

Run after scripts/build. FILE defaults to the 117-page book of the shared corpus. PyMuPDF is
installed on first use into a throwaway virtual environment under /tmp (see compare_text.py).
Prints pages per second per tool and veltrin's ratio to PyMuPDF (above 1: veltrin is faster).
A benchmark, not a test.
"""
import argparse
import os
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "bench"))
import compare_text  # noqa: E402  (shares the worker runner and the PyMuPDF environment)

# The end of each worker: one warm-up run, then the best of `repeat` timed runs per file as JSON.
TIMING_LOOP = """
out = {}
for p in paths:
    run(p)
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        run(p)
        times.append(time.perf_counter() - t)
    out[p] = min(times)
print(json.dumps(out))
"""

# Each worker warms up once, then prints the best of `repeat` wall-clock times per file as JSON.
# `mode` "all" walks every item, characters included; "text" reads only the boxes' text.
VELTRIN_WORKER = """
import json, sys, time
import _veltrin
repeat, mode, paths = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
def walk(items):
    n = 0
    for item in items:
        n += 1
        if hasattr(item, "__iter__"):
            n += walk(item)
    return n
def run(p):
    pages = _veltrin.extract_pages_from_path(p)
    if mode == "all":
        return sum(walk(page) for page in pages)
    return sum(len(item.get_text()) for page in pages for item in page
               if hasattr(item, "get_text"))
""" + TIMING_LOOP

PYMUPDF_WORKER = """
import json, sys, time
import pymupdf
repeat, paths = int(sys.argv[1]), sys.argv[2:]
def run(p):
    n = 0
    with pymupdf.open(p) as doc:
        for page in doc:
            for block in page.get_text("rawdict")["blocks"]:
                for line in block.get("lines", ()):
                    for span in line["spans"]:
                        n += len(span["chars"])
    return n
""" + TIMING_LOOP


def time_veltrin(path, repeat, mode, one_processor):
    env = dict(os.environ, PYTHONPATH=str(compare_text.BUILD / "python"))
    prefix = ("taskset", "-c", "0") if one_processor else ()
    python = ROOT / ".venv" / "bin" / "python"
    # The worker's arguments after the repeat count: the mode, then the file.
    times = compare_text.run_worker(python, VELTRIN_WORKER, [mode, path], repeat, prefix, env)
    return times[str(path)]


def time_pymupdf(path, repeat):
    python = compare_text.pymupdf_python()
    return compare_text.run_worker(python, PYMUPDF_WORKER, [path], repeat)[str(path)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=3, help="timed runs (best counts)")
    parser.add_argument("file", nargs="?", default=str(compare_text.BOOK))
    args = parser.parse_args()
    if not (compare_text.BUILD / "python").is_dir():
        sys.exit("the module is not built: run scripts/build first")
    path = pathlib.Path(args.file)
    pages = compare_text.page_counts([path])[str(path)]

    times = {
        "veltrin, every item (all processors)": time_veltrin(path, args.repeat, "all", False),
        "veltrin, every item (taskset -c 0)": time_veltrin(path, args.repeat, "all", True),
        "veltrin, boxes' text only (all processors)": time_veltrin(path, args.repeat, "text",
                                                                   False),
        'PyMuPDF get_text("rawdict")': time_pymupdf(path, args.repeat),
    }
    print(f"{path.name}: {pages} pages; processors available: "
          f"{len(os.sched_getaffinity(0))} (machine: {os.cpu_count()}); "
          f"best of {args.repeat} runs after one warm-up run")
    reference = times['PyMuPDF get_text("rawdict")']
    for tool, seconds in times.items():
        ratio = "" if seconds == reference else f"  ({reference / seconds:.2f}x PyMuPDF)"
        print(f"  {tool:44s} {pages / seconds:8.1f} pages/s  {1000 * seconds:8.1f} ms{ratio}")


if __name__ == "__main__":
    main()
