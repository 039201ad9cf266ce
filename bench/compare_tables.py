"""Table extraction against text extraction on the same files, from Python: extract_tables_from_
document (default settings, and the text strategy, which sends every page through the finder)
and extract_text_from_path, each with all processors and with one (taskset -c 0).

    .venv/bin/python bench/compare_tables.py [--repeat N]

Run after scripts/build. Files: the shared corpus's sample files, its 1,611-page book, and a
generated document of ruled tables (tests/python/tablegen.py, written to build/table-corpus on
first use). Prints pages per second per file set and mode, and the ratio of tables to text
(above 1: tables are faster). A benchmark, not a test.
"""
import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
CORPUS = ROOT.parent / "shared" / "corpus"
BOOK = CORPUS / "books" / "source3.pdf"
BUILD = ROOT / os.environ.get("BUILD_DIR", "build")
PASSWORDS = {"libreoffice-writer-password.pdf": "openpassword"}

# Runs in its own process (so that taskset applies to it alone): warms up on every file once,
# then prints the best of `repeat` wall-clock times per file and mode as JSON. "tables" and
# "text strategy" time the call alone, given the open document and its geometries; "tables,
# opening" adds opening the file and reading the page boxes, which a caller needs first.
WORKER = """
import json, sys, time
import _veltrin
repeat, passwords, paths = int(sys.argv[1]), json.loads(sys.argv[2]), sys.argv[3:]
TEXT = {"vertical_strategy": "text", "horizontal_strategy": "text"}

def geometries(doc):
    out, doctop = [], 0.0
    for page in doc.get_pages():
        x0, y0, x1, y1 = page.mediabox or (0.0, 0.0, 612.0, 792.0)
        out.append(((0.0, 0.0, x1 - x0, y1 - y0), (x0, y0, x1, y1), doctop, False))
        doctop += y1 - y0
    return out

def best(fn):
    fn()
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return min(times)

out = {}
for p in paths:
    pw = passwords.get(p.rsplit("/", 1)[-1], "")
    doc = _veltrin.PDFDocument.from_path(p, password=pw)
    geoms = geometries(doc)
    def opened():
        d = _veltrin.PDFDocument.from_path(p, password=pw)
        _veltrin.extract_tables_from_document(d, geometries(d))
    out[p] = {
        "text": best(lambda: _veltrin.extract_text_from_path(p, password=pw)),
        "tables": best(lambda: _veltrin.extract_tables_from_document(doc, geoms)),
        "tables, opening": best(opened),
        "text strategy": best(lambda: _veltrin.extract_tables_from_document(doc, geoms, TEXT)),
    }
print(json.dumps(out))
"""


def run(paths, repeat, one_processor):
    env = dict(os.environ, PYTHONPATH=str(BUILD / "python"))
    prefix = ["taskset", "-c", "0"] if one_processor else []
    cmd = prefix + [str(ROOT / ".venv" / "bin" / "python"), "-c", WORKER, str(repeat),
                    json.dumps(PASSWORDS)] + [str(p) for p in paths]
    done = subprocess.run(cmd, check=True, capture_output=True, text=True, env=env)
    return json.loads(done.stdout)


def generated_tables():
    out = BUILD / "table-corpus" / "ruled-tables.pdf"
    if not out.exists():
        sys.path.insert(0, str(ROOT / "tests" / "python"))
        import tablegen

        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_bytes(tablegen.numbered_document(300, every=1)[0])
    return out


def page_counts(paths):
    sys.path.insert(0, str(BUILD / "python"))
    import _veltrin

    return {str(p): _veltrin.PDFDocument.from_path(str(p), PASSWORDS.get(p.name, "")).page_count()
            for p in paths}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=3, help="timed runs per file (best counts)")
    args = parser.parse_args()
    if not (BUILD / "python").is_dir():
        sys.exit("the module is not built: run scripts/build first")
    if shutil.which("taskset") is None:
        sys.exit("taskset (util-linux) is needed")

    sets = {"generated ruled tables": [generated_tables()]}
    samples = sorted((CORPUS / "sample-files").glob("*.pdf"))
    if samples:
        sets["corpus sample files"] = samples
    if BOOK.exists():
        sets["1,611-page book"] = [BOOK]

    print(f"processors available: {len(os.sched_getaffinity(0))} (machine: {os.cpu_count()}); "
          f"best of {args.repeat} runs per file after one warm-up run")
    for set_name, paths in sets.items():
        pages = sum(page_counts(paths).values())
        print(f"\n{set_name}: {len(paths)} file(s), {pages} pages")
        for label, one in (("all processors", False), ("taskset -c 0", True)):
            times = run(paths, args.repeat, one)
            modes = next(iter(times.values())).keys()
            rates = {m: pages / sum(t[m] for t in times.values()) for m in modes}
            print(f"  {label}:")
            for mode, rate in rates.items():
                print(f"    {mode:16s} {rate:10.1f} pages/s  ({rate / rates['text']:.2f}x text)")


if __name__ == "__main__":
    main()
