"""Text extraction against other tools, on the same files in one run: veltrin's extract_text on
all processors and on one (taskset -c 0), poppler's pdftotext, PyMuPDF's page text and
pypdfium2's text pages; then veltrin's time per character as a document grows, and its peak
memory.

    .venv/bin/python bench/compare_text.py [--repeat N] [--skip-peers] [--skip-scaling]
                                           [--baseline OTHER_BUILD_DIR]

Run after scripts/build. Files: the 117-page book of the shared corpus, the 1,611-page book, and
a generated 10,000-page text document (bench/make_text_corpus.py, written to build/text-corpus
on first use). PyMuPDF and pypdfium2 are installed on first use into a throwaway virtual
environment under /tmp (VELTRIN_BENCH_PEERS_VENV), never into the project's. The other tools run
on one processor (taskset -c 0) too, as they use one thread. Prints pages per second per tool and
file, and veltrin's ratio to each tool (above 1: veltrin is faster): wall-clock time for all
processors, processor time for one. Times are the best of `repeat` runs after one warm-up run,
each tool in a process of its own; on a busy machine they vary from run to run, so compare
figures taken in one run. A benchmark, not a test.
"""
import argparse
import json
import os
import pathlib
import resource
import shutil
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
CORPUS = ROOT.parent / "shared" / "corpus"
BOOKS = {
    "117-page book": CORPUS / "sample-files" / "GeoTopo-komprimiert.pdf",
    "1,611-page book": CORPUS / "books" / "source3.pdf",
}
BUILD = ROOT / os.environ.get("BUILD_DIR", "build")
PEERS_VENV = pathlib.Path(os.environ.get("VELTRIN_BENCH_PEERS_VENV", "/tmp/veltrin-bench-peers"))
ONE_PROCESSOR = ("taskset", "-c", "0")

# Each worker runs in its own process (so that taskset applies to it alone), warms up on the file
# once, then prints the best of `repeat` wall-clock times and of as many processor times (user
# and system), the text's length and its peak memory as JSON. The page count, when not 0,
# selects the first pages.
WORKER_PRELUDE = """
import json, resource, sys, time
repeat, path, pages = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
def timed():
    run(path)
    wall, cpu, n = None, None, 0
    for _ in range(repeat):
        t, c = time.perf_counter(), time.process_time()
        n = len(run(path))
        t, c = time.perf_counter() - t, time.process_time() - c
        wall = t if wall is None else min(wall, t)
        cpu = c if cpu is None else min(cpu, c)
    rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    print(json.dumps({"wall": wall, "cpu": cpu, "chars": n, "peak_rss": rss}))
"""

VELTRIN_WORKER = WORKER_PRELUDE + """
import _veltrin
def run(p):
    if pages:
        return _veltrin.extract_text_from_path(p, page_numbers=list(range(pages)))
    return _veltrin.extract_text_from_path(p)
timed()
"""

PYMUPDF_WORKER = WORKER_PRELUDE + """
import pymupdf
def run(p):
    with pymupdf.open(p) as doc:
        return "".join(page.get_text() for page in doc)
timed()
"""

PYPDFIUM2_WORKER = WORKER_PRELUDE + """
import pypdfium2
def run(p):
    pdf = pypdfium2.PdfDocument(p)
    try:
        out = []
        for i in range(len(pdf)):
            page = pdf[i]
            textpage = page.get_textpage()
            out.append(textpage.get_text_range())
            textpage.close()
            page.close()
        return "".join(out)
    finally:
        pdf.close()
timed()
"""


def page_count(path):
    sys.path.insert(0, str(BUILD / "python"))
    import _veltrin

    return _veltrin.PDFDocument.from_path(str(path)).page_count()


def run_worker(python, script, path, repeat, prefix=(), env=None, pages=0):
    cmd = [*prefix, str(python), "-c", script, str(repeat), str(path), str(pages)]
    done = subprocess.run(cmd, check=True, capture_output=True, text=True, env=env)
    return json.loads(done.stdout)


def time_veltrin(path, repeat, one_processor, pages=0, build=BUILD):
    prefix = ONE_PROCESSOR if one_processor else ()
    env = dict(os.environ, PYTHONPATH=str(build / "python"))
    return run_worker(ROOT / ".venv" / "bin" / "python", VELTRIN_WORKER, path, repeat, prefix,
                      env, pages)


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def time_pdftotext(path, repeat):
    cmd = [*ONE_PROCESSOR, "pdftotext", "-q", "-enc", "UTF-8", str(path), "-"]
    chars = len(subprocess.run(cmd, check=True, capture_output=True).stdout.decode("utf-8", "replace"))
    wall, cpu = None, None
    for _ in range(repeat):
        t, c = time.perf_counter(), children_cpu()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        t, c = time.perf_counter() - t, children_cpu() - c
        wall = t if wall is None else min(wall, t)
        cpu = c if cpu is None else min(cpu, c)
    return {"wall": wall, "cpu": cpu, "chars": chars, "peak_rss": None}


def peers_python():
    python = PEERS_VENV / "bin" / "python"
    probe = [str(python), "-c", "import pymupdf, pypdfium2"] if python.exists() else None
    if probe is None or subprocess.run(probe, capture_output=True).returncode != 0:
        print(f"installing PyMuPDF and pypdfium2 into {PEERS_VENV} (throwaway, for this "
              "benchmark only)", file=sys.stderr)
        subprocess.run([sys.executable, "-m", "venv", "--clear", str(PEERS_VENV)], check=True)
        pip = subprocess.run([str(python), "-m", "pip", "install", "-q", "pymupdf", "pypdfium2"],
                             capture_output=True, text=True)
        if pip.returncode != 0:
            sys.exit("installing the peer tools failed:\n" + pip.stdout + pip.stderr)
    return python


def time_peer(script, path, repeat):
    return run_worker(peers_python(), script, path, repeat, ONE_PROCESSOR)


def compare(files, args):
    tools = {
        "veltrin (all processors)": lambda p: time_veltrin(p, args.repeat, False),
        "veltrin (taskset -c 0)": lambda p: time_veltrin(p, args.repeat, True),
        "pdftotext": lambda p: time_pdftotext(p, args.repeat),
    }
    if args.baseline:
        base = pathlib.Path(args.baseline).resolve()
        tools["baseline (all processors)"] = lambda p: time_veltrin(p, args.repeat, False, 0, base)
        tools["baseline (taskset -c 0)"] = lambda p: time_veltrin(p, args.repeat, True, 0, base)
    if not args.skip_peers:
        tools["PyMuPDF"] = lambda p: time_peer(PYMUPDF_WORKER, p, args.repeat)
        tools["pypdfium2"] = lambda p: time_peer(PYPDFIUM2_WORKER, p, args.repeat)
    for name, path in files.items():
        pages = page_count(path)
        results = {tool: timer(path) for tool, timer in tools.items()}
        print(f"\n{name}: {path.name}, {pages} pages")
        for tool, r in results.items():
            rss = f"   peak {r['peak_rss'] / 2**20:7.1f} MB" if r["peak_rss"] else ""
            print(f"  {tool:26s} wall {r['wall']:8.3f} s {pages / r['wall']:8.1f} pages/s   "
                  f"cpu {r['cpu']:8.3f} s   {r['chars']:10d} chars{rss}")
        # All processors: wall-clock time. One processor: processor time, which a busy machine
        # disturbs less than the wall-clock time of a process pinned to a shared processor.
        for mine, key in (("veltrin (all processors)", "wall"), ("veltrin (taskset -c 0)", "cpu")):
            mode = mine[mine.index("("):]
            others = [other for other in results if not other.startswith("veltrin") and
                      (not other.startswith("baseline") or other.endswith(mode))]
            ratios = ", ".join(f"{results[other][key] / results[mine][key]:.2f}x {other}"
                               for other in others)
            print(f"  {mine} ({key} time) vs: {ratios}")


def scaling(path, args):
    # Each size in a fresh process on one processor: the time per character of the first 1,000
    # pages against that of the first 8,000.
    print(f"\ntime per character on one processor, {path.name}:")
    figures = {}
    for pages in (1000, 8000):
        r = time_veltrin(path, args.repeat, True, pages)
        figures[pages] = r["cpu"] / r["chars"] * 1e9
        print(f"  first {pages:5d} pages: {r['chars']:10d} chars, cpu {r['cpu']:8.3f} s "
              f"{figures[pages]:7.1f} ns/char   peak {r['peak_rss'] / 2**20:7.1f} MB")
    print(f"  8,000 against 1,000 pages: {figures[8000] / figures[1000]:.3f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=3, help="timed runs per file (best counts)")
    parser.add_argument("--skip-peers", action="store_true", help="leave out PyMuPDF, pypdfium2")
    parser.add_argument("--skip-scaling", action="store_true")
    parser.add_argument("--baseline", metavar="BUILD_DIR",
                        help="also time the module of another build (its python/ directory), "
                             "for before-and-after figures taken in one run")
    args = parser.parse_args()

    if not (BUILD / "python").is_dir():
        sys.exit("the module is not built: run scripts/build first")
    if shutil.which("pdftotext") is None or shutil.which("taskset") is None:
        sys.exit("pdftotext (poppler-utils) and taskset (util-linux) are needed: run scripts/setup")
    sys.path.insert(0, str(ROOT / "bench"))
    import make_text_corpus

    files = {}
    for name, path in BOOKS.items():
        if path.exists():
            files[name] = path
        else:
            print(f"note: {path} is missing; it is left out", file=sys.stderr)
    long_document = make_text_corpus.long_document(BUILD / "text-corpus")
    files["generated 10,000-page document"] = long_document

    print(f"processors available: {len(os.sched_getaffinity(0))} (machine: {os.cpu_count()}); "
          f"load average {os.getloadavg()[0]:.1f}; best of {args.repeat} runs after a warm-up")
    compare(files, args)
    if not args.skip_scaling:
        scaling(long_document, args)


if __name__ == "__main__":
    main()
