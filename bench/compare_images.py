"""Image export against poppler's pdfimages -all, on the same files in one run: veltrin's
pages-with-images entry point (build/bench/extract_images_bench: every page interpreted and
analysed, each image written as it is met) and pdfimages, each on one processor (taskset -c 0,
files one after another) and on all (files shared out among as many workers as processors).

    .venv/bin/python bench/compare_images.py [--repeat N]

Run after scripts/build. Files: every PDF of the shared corpus's sample collection except the
password-protected one (it holds no image); then the 1,611-page book alone, for time and peak
resident memory. pdfimages (poppler-utils) is run as a black box. Prints seconds per tool and
veltrin's ratio to pdfimages (above 1: veltrin is faster). A benchmark, not a test.
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
CORPUS = ROOT.parent / "shared" / "corpus"
BUILD = ROOT / os.environ.get("BUILD_DIR", "build")
BENCH = BUILD / "bench" / "extract_images_bench"
SKIP = {"libreoffice-writer-password.pdf"}


def veltrin(paths, repeat, threads, one_processor):
    prefix = ["taskset", "-c", "0"] if one_processor else []
    cmd = [*prefix, str(BENCH), "--repeat", str(repeat), "--threads", str(threads), *map(str, paths)]
    done = subprocess.run(cmd, check=True, capture_output=True, text=True)
    return json.loads(done.stdout)


def run_with_rusage(cmd):
    """Runs cmd; returns its peak resident size in kilobytes."""
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    if os.waitstatus_to_exitcode(status) not in (0, 99):  # 99: pdfimages's "some error"
        raise RuntimeError(f"{cmd} failed with {status}")
    return usage.ru_maxrss


def pdfimages_once(paths, workers, one_processor):
    prefix = ["taskset", "-c", "0"] if one_processor else []
    with tempfile.TemporaryDirectory(prefix="veltrin-pdfimages-") as tmp:
        def one(item):
            i, path = item
            out = pathlib.Path(tmp) / str(i)
            out.mkdir()
            return run_with_rusage([*prefix, "pdfimages", "-all", str(path), str(out / "img")])

        start = time.perf_counter()
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
            peaks = list(pool.map(one, enumerate(paths)))
        seconds = time.perf_counter() - start
        files = sum(len(list((pathlib.Path(tmp) / str(i)).iterdir())) for i in range(len(paths)))
    return seconds, files, max(peaks)


def pdfimages(paths, repeat, workers, one_processor):
    pdfimages_once(paths, workers, one_processor)  # warm-up: the files in the page cache
    runs = [pdfimages_once(paths, workers, one_processor) for _ in range(repeat)]
    best = min(runs)
    return {"seconds": best[0], "written": best[1], "peak_rss_kb": best[2]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=3, help="timed runs (best counts)")
    args = parser.parse_args()
    if not BENCH.exists():
        sys.exit(f"{BENCH} is missing: run scripts/build first")
    if shutil.which("pdfimages") is None or shutil.which("taskset") is None:
        sys.exit("pdfimages (poppler-utils) and taskset (util-linux) are needed")
    sample = sorted(p for p in (CORPUS / "sample-files").glob("*.pdf") if p.name not in SKIP)
    book = CORPUS / "books" / "source3.pdf"
    if not sample:
        sys.exit(f"no corpus at {CORPUS}")
    cpus = len(os.sched_getaffinity(0))
    print(f"processors available: {cpus}; best of {args.repeat} runs after one warm-up run")

    sets = [(f"sample collection ({len(sample)} files)", sample)]
    if book.exists():
        sets.append(("1,611-page book", [book]))
    for name, paths in sets:
        veltrin(paths, 1, 1, False)  # warm-up
        rows = {
            "veltrin (all processors)": veltrin(paths, args.repeat, cpus, False),
            "veltrin (taskset -c 0)": veltrin(paths, args.repeat, 1, True),
            "pdfimages (all processors)": pdfimages(paths, args.repeat, cpus, False),
            "pdfimages (taskset -c 0)": pdfimages(paths, args.repeat, 1, True),
        }
        print(f"\n{name}")
        for tool, r in rows.items():
            print(f"  {tool:28s} {r['seconds']:8.3f} s  {r['written']:4d} files  "
                  f"peak {r['peak_rss_kb'] / 1024:8.1f} MiB")
        for mode in ("all processors", "taskset -c 0"):
            ratio = rows[f"pdfimages ({mode})"]["seconds"] / rows[f"veltrin ({mode})"]["seconds"]
            print(f"  veltrin vs pdfimages ({mode}): {ratio:.2f}x")


if __name__ == "__main__":
    main()
