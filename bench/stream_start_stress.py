"""Starts and ends page streams as fast as several processes can, to catch a crash in the
starting of their threads.

Runs PROCESSES subprocesses at once, each calling _veltrin.extract_pages in a loop for DURATION
seconds on a PDF the script writes itself:

- mode "declared": a one-page document whose page tree declares 9,999,999,999 pages, read with
  page_numbers=range(k, k + 100) and k advancing by 100 each call, so that nearly every stream
  has no page to make and its threads end at once;
- mode "plain": a small one-page document, read whole.

A process that dies by a signal is counted (with the signal's name) and another one takes its
place until the time is up. At the end the script prints, for the mode, the processes started,
those that died by a signal, those that exited with an error, and the calls completed in all.
The exit status is 1 when any process died or failed.

Run after scripts/build (nice keeps the machine usable):
    nice -n 19 .venv/bin/python bench/stream_start_stress.py --python-dir build/python \
        --duration 600 --processes 8 --mode declared
Without --python-dir, _veltrin is imported from PYTHONPATH.
"""
import argparse
import mmap
import os
import pathlib
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "python"))

from pdfgen import build_pdf, simple_pdf  # noqa: E402

DECLARED_PAGES = 9_999_999_999
PAGES_PER_CALL = 100
POLL_SECONDS = 0.1


def declared_pdf():
    return build_pdf({
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count %d >>" % DECLARED_PAGES,
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
        4: ("", ""),
    })


def plain_pdf():
    return simple_pdf({4: ("", "BT /F1 12 Tf 72 720 Td (Hello, stream) Tj ET"),
                       5: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
                      page_extra="/Resources << /Font << /F1 5 0 R >> >>")


def child(mode, deadline, counter_path):
    """Calls extract_pages until the monotonic clock reaches `deadline`, keeping the number of
    completed calls in the file at `counter_path`, so it survives a crash."""
    import _veltrin

    with open(counter_path, "r+b") as f:
        counter = mmap.mmap(f.fileno(), 8)
    calls = 0
    if mode == "declared":
        data = declared_pdf()
        k = 0
        while time.monotonic() < deadline:
            _veltrin.extract_pages(data, page_numbers=range(k, k + PAGES_PER_CALL))
            k = (k + PAGES_PER_CALL) % DECLARED_PAGES
            calls += 1
            struct.pack_into("<Q", counter, 0, calls)
    else:
        data = plain_pdf()
        while time.monotonic() < deadline:
            _veltrin.extract_pages(data)
            calls += 1
            struct.pack_into("<Q", counter, 0, calls)


class Slot:
    """One running child and the file that holds its count."""

    def __init__(self, mode, deadline, env, workdir, serial):
        self.counter_path = pathlib.Path(workdir) / f"calls-{serial}"
        self.counter_path.write_bytes(bytes(8))
        self.process = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), "--child", mode, "--deadline",
             repr(deadline), "--counter", str(self.counter_path)],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def calls(self):
        return struct.unpack("<Q", self.counter_path.read_bytes()[:8])[0]


def run(mode, duration, processes, python_dir):
    env = dict(os.environ)
    if python_dir:
        env["PYTHONPATH"] = os.pathsep.join(
            p for p in (os.path.abspath(python_dir), env.get("PYTHONPATH")) if p)
    probe = subprocess.run([sys.executable, "-c", "import _veltrin; print(_veltrin.__file__)"],
                           env=env, capture_output=True, text=True, check=True)
    print(f"mode {mode}: {processes} processes x {duration:g} s, _veltrin from "
          f"{probe.stdout.strip()}", flush=True)

    deadline = time.monotonic() + duration
    started = 0
    calls = 0
    signals = {}
    failures = []
    with tempfile.TemporaryDirectory() as workdir:
        slots = []
        for _ in range(processes):
            slots.append(Slot(mode, deadline, env, workdir, started))
            started += 1
        while slots:
            time.sleep(POLL_SECONDS)
            for slot in list(slots):
                code = slot.process.poll()
                if code is None:
                    continue
                stderr = slot.process.stderr.read().decode(errors="replace")
                slot.process.stderr.close()
                slots.remove(slot)
                calls += slot.calls()
                if code < 0:
                    name = signal.Signals(-code).name
                    signals[name] = signals.get(name, 0) + 1
                    print(f"  process died by {name} after {slot.calls()} calls", flush=True)
                elif code > 0:
                    failures.append(stderr.strip().splitlines()[-1:] or [f"exit {code}"])
                    print(f"  process exited with {code}: {stderr.strip()[-500:]}", flush=True)
                if code != 0 and time.monotonic() < deadline:
                    slots.append(Slot(mode, deadline, env, workdir, started))
                    started += 1

    died = sum(signals.values())
    by_signal = ", ".join(f"{n} {s}" for s, n in sorted(signals.items())) or "none"
    print(f"mode {mode}: processes started {started}, died by a signal {died} ({by_signal}), "
          f"exited with an error {len(failures)}, calls completed {calls}", flush=True)
    return died == 0 and not failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--python-dir", help="folder holding _veltrin (else PYTHONPATH)")
    parser.add_argument("--duration", type=float, default=60.0, help="seconds (default 60)")
    parser.add_argument("--processes", type=int, default=8, help="processes at once (default 8)")
    parser.add_argument("--mode", choices=("declared", "plain"), default="declared")
    parser.add_argument("--child", choices=("declared", "plain"), help=argparse.SUPPRESS)
    parser.add_argument("--deadline", type=float, help=argparse.SUPPRESS)
    parser.add_argument("--counter", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        child(args.child, args.deadline, args.counter)
        return 0
    return 0 if run(args.mode, args.duration, args.processes, args.python_dir) else 1


if __name__ == "__main__":
    sys.exit(main())
