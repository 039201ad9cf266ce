"""Writes the generated text-heavy corpus of the text-extraction comparison: by default ten
documents of 100 pages and one of 1,000 pages, and (long_document) one of 10,000 pages. Each page
is a letter-size page of body text (about 55 lines of 90 characters in 10-point Helvetica, words
kerned with TJ like typeset text), a bold heading and a page number, in a Flate-compressed
content stream; every page differs.

    .venv/bin/python bench/make_text_corpus.py [OUTPUT_DIR]   (default build/text-corpus)
"""
import pathlib
import random
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "python"))

from pdfgen import build_pdf  # noqa: E402

LAYOUT = [(f"text-100-{i:02d}.pdf", 100) for i in range(10)] + [("text-1000.pdf", 1000)]
LONG = ("text-10000.pdf", 10000)
WORDS = ("the of and to in is that for it as was with be by on not he this are or his from at "
         "which but have an they you were her she there been one all we their has would when "
         "who will more no if out so said what up its about into than them can only other new "
         "some could time these two may then do first any my now such like our over man me even "
         "most made after also did many before must through back years where much your way well "
         "down should because each just those people how too little state good very make world "
         "still own see men work long get here between both life being under never day same "
         "another know while last might us great old year off come since against go came right "
         "used take three ecology gardens physician schooling über café naïve façade").split()


def page_content(rng, number):
    out = [f"BT /F2 16 Tf 72 740 Td (Chapter {number // 10 + 1}, section {number % 10 + 1}) Tj ET"]
    out.append("BT /F1 10 Tf 12 TL 72 710 Td")
    for _ in range(55):
        parts = []
        length = 0
        while length < 85:
            word = rng.choice(WORDS)
            length += len(word) + 1
            text = (word + " ").encode("cp1252").replace(b"(", b"\\(").replace(b")", b"\\)")
            parts.append(b"(" + text + b")")
            if rng.random() < 0.3:
                parts.append(str(rng.randint(-40, 40)).encode())
        out.append(b"[" + b" ".join(parts) + b"] TJ T*")
    out.append(f"ET BT /F1 9 Tf 300 40 Td ({number + 1}) Tj ET")
    return b"\n".join(p if isinstance(p, bytes) else p.encode() for p in out)


def text_document(pages, seed):
    rng = random.Random(seed)
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        3: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        4: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
    }
    kids = []
    for i in range(pages):
        num = 10 + 2 * i
        kids.append(f"{num} 0 R")
        objects[num] = (f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                        f"/Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents {num + 1} 0 R >>")
        objects[num + 1] = ("/Filter /FlateDecode", zlib.compress(page_content(rng, i)))
    objects[2] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {pages} >>"
    return build_pdf(objects)


def main(out_dir):
    out_dir.mkdir(parents=True, exist_ok=True)
    paths = []
    for seed, (name, pages) in enumerate(LAYOUT):
        path = out_dir / name
        if not path.exists():
            path.write_bytes(text_document(pages, seed))
        paths.append(path)
    return paths


def long_document(out_dir):
    """The 10,000-page document (written on first use)."""
    out_dir.mkdir(parents=True, exist_ok=True)
    name, pages = LONG
    path = out_dir / name
    if not path.exists():
        path.write_bytes(text_document(pages, len(LAYOUT)))
    return path


if __name__ == "__main__":
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build" / "text-corpus"
    for p in main(target) + [long_document(target)]:
        print(p)
