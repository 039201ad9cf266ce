"""Text extraction against other tools, on the same files in one run: veltrin's extract_text with
all processors and with one (taskset -c 0), poppler's pdftotext and PyMuPDF's page text.

    .venv/bin/python bench/compare_text.py [--repeat N] [--skip-pymupdf]

Run after scripts/build. Files: the 117-page book of the shared corpus and the generated
text-heavy corpus (bench/make_text_corpus.py, written to build/text-corpus on first use).
PyMuPDF is installed on first use into a throwaway virtual environment under /tmp
(VELTRIN_BENCH_PYMUPDF_VENV), never into the project's. Prints pages per second per tool and
file set, and veltrin's ratio to each tool (above 1: veltrin is faster). A benchmark, not a test.
"""
import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
BOOK = ROOT.parent / "shared" / "corpus" / "sample-files" / "GeoTopo-komprimiert.pdf"
BUILD = ROOT / os.environ.get("BUILD_DIR", "build")
PYMUPDF_VENV = pathlib.Path(os.environ.get("VELTRIN_BENCH_PYMUPDF_VENV", "/tmp/veltrin-bench-pymupdf"))

# Each worker runs in its own process (so that taskset applies to it alone), warms up on every
# file once, then prints the best of `repeat` wall-clock times per file as JSON.
VELTRIN_WORKER = """
import json, sys, time
import _veltrin
repeat, paths = int(sys.argv[1]), sys.argv[2:]
out = {}
for p in paths:
    _veltrin.extract_text_from_path(p)
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        _veltrin.extract_text_from_path(p)
        times.append(time.perf_counter() - t)
    out[p] = min(times)
print(json.dumps(out))
"""

PYMUPDF_WORKER = """
import json, sys, time
import pymupdf
repeat, paths = int(sys.argv[1]), sys.argv[2:]
def run(p):
    with pymupdf.open(p) as doc:
        return "".join(page.get_text() for page in doc)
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


def page_counts(paths):
    sys.path.insert(0, str(BUILD / "python"))
    import _veltrin

    return {str(p): _veltrin.PDFDocument.from_path(str(p)).page_count() for p in paths}


def run_worker(python, script, paths, repeat, prefix=(), env=None):
    cmd = [*prefix, str(python), "-c", script, str(repeat), *map(str, paths)]
    done = subprocess.run(cmd, check=True, capture_output=True, text=True, env=env)
    return json.loads(done.stdout)


def time_veltrin(paths, repeat, one_processor):
    env = dict(os.environ, PYTHONPATH=str(BUILD / "python"))
    prefix = ("taskset", "-c", "0") if one_processor else ()
    return run_worker(ROOT / ".venv" / "bin" / "python", VELTRIN_WORKER, paths, repeat, prefix, env)


def time_pdftotext(paths, repeat):
    out = {}
    for p in paths:
        cmd = ["pdftotext", "-q", str(p), "/dev/null"]
        subprocess.run(cmd, check=True)
        times = []
        for _ in range(repeat):
            t = time.perf_counter()
            subprocess.run(cmd, check=True)
            times.append(time.perf_counter() - t)
        out[str(p)] = min(times)
    return out


def pymupdf_python():
    python = PYMUPDF_VENV / "bin" / "python"
    probe = [str(python), "-c", "import pymupdf"] if python.exists() else None
    if probe is None or subprocess.run(probe, capture_output=True).returncode != 0:
        print(f"installing PyMuPDF into {PYMUPDF_VENV} (throwaway, for this benchmark only)",
              file=sys.stderr)
        subprocess.run([sys.executable, "-m", "venv", "--clear", str(PYMUPDF_VENV)], check=True)
        pip = subprocess.run([str(python), "-m", "pip", "install", "-q", "pymupdf"],
                             capture_output=True, text=True)
        if pip.returncode != 0:
            sys.exit("installing PyMuPDF failed:\n" + pip.stdout + pip.stderr)
    return python


def time_pymupdf(paths, repeat):
    return run_worker(pymupdf_python(), PYMUPDF_WORKER, paths, repeat)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=3, help="timed runs per file (best counts)")
    parser.add_argument("--skip-pymupdf", action="store_true")
    args = parser.parse_args()

    if not (BUILD / "python").is_dir():
        sys.exit("the module is not built: run scripts/build first")
    if shutil.which("pdftotext") is None or shutil.which("taskset") is None:
        sys.exit("pdftotext (poppler-utils) and taskset (util-linux) are needed: run scripts/setup")
    sys.path.insert(0, str(ROOT / "bench"))
    import make_text_corpus

    sets = {"generated text corpus": make_text_corpus.main(BUILD / "text-corpus")}
    if BOOK.exists():
        sets = {"117-page book": [BOOK], **sets}
    else:
        print(f"note: {BOOK} is missing; the book is left out", file=sys.stderr)

    tools = {
        "veltrin (all processors)": lambda ps: time_veltrin(ps, args.repeat, False),
        "veltrin (taskset -c 0)": lambda ps: time_veltrin(ps, args.repeat, True),
        "pdftotext": lambda ps: time_pdftotext(ps, args.repeat),
    }
    if not args.skip_pymupdf:
        tools["PyMuPDF"] = lambda ps: time_pymupdf(ps, args.repeat)

    print(f"processors available: {len(os.sched_getaffinity(0))} (machine: {os.cpu_count()}); "
          f"best of {args.repeat} runs per file after one warm-up run")
    for set_name, paths in sets.items():
        counts = page_counts(paths)
        pages = sum(counts.values())
        rates = {}
        for tool, timer in tools.items():
            seconds = sum(timer(paths).values())
            rates[tool] = pages / seconds
        print(f"\n{set_name}: {len(paths)} file(s), {pages} pages")
        for tool, rate in rates.items():
            print(f"  {tool:26s} {rate:10.1f} pages/s")
        for mine in ("veltrin (all processors)", "veltrin (taskset -c 0)"):
            ratios = ", ".join(f"{rates[mine] / rates[other]:.2f}x {other}"
                               for other in rates if not other.startswith("veltrin"))
            print(f"  {mine} vs: {ratios}")


if __name__ == "__main__":
    main()
