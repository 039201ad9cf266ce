"""Tables for the table tests: a small grid as page-object dicts and as a PDF page written with
`pdfgen`, and documents of real tables laid out by ReportLab (ruled grids, merged cells, wide
tables, text-only alignments) with the cell texts they must give."""
import functools
import io
import zlib

from reportlab.lib.pagesizes import landscape, letter
from reportlab.pdfgen import canvas
from reportlab.platypus import Table, TableStyle

from pdfgen import build_pdf

BOX = (0.0, 0.0, 612.0, 792.0)
LETTERS = "ABCDEF"
# Columns 100-200 and 200-300, rows 100-150, 150-200 and 200-250 (top-left frame).
COLUMNS = (100, 200)
ROW_TOPS = (100, 150, 200)


def edge(x0, x1, top, bottom):
    return {"x0": x0, "x1": x1, "top": top, "bottom": bottom}


def grid_rects():
    return [edge(x, x + 100, top, top + 50) for top in ROW_TOPS for x in COLUMNS]


def grid_chars():
    """One letter in each cell, row by row."""
    return [{"text": LETTERS[2 * r + c], "x0": x + 10, "x1": x + 17, "top": top + 10,
             "bottom": top + 22}
            for r, top in enumerate(ROW_TOPS) for c, x in enumerate(COLUMNS)]


def grid_content():
    """The same grid as page content: the cells stroked as rectangles, the letters in
    Helvetica (font resource F1)."""
    out = ["0.5 w"]
    for top in ROW_TOPS:
        for x in COLUMNS:
            out.append("%d %d 100 50 re S" % (x, 792 - top - 50))
    for r, top in enumerate(ROW_TOPS):
        for c, x in enumerate(COLUMNS):
            out.append("BT /F1 12 Tf %d %d Td (%s) Tj ET" % (x + 10, 792 - top - 20,
                                                             LETTERS[2 * r + c]))
    return "\n".join(out) + "\n"


def pages_pdf(contents, without_mediabox=()):
    """One page of 612 x 792 per content stream (str, bytes, or a pair of stream dictionary
    entries and data), all sharing Helvetica as F1. The pages whose
    positions are in `without_mediabox` have no media box: they fail to load."""
    objects = {1: "<< /Type /Catalog /Pages 2 0 R >>",
               3: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}
    kids = []
    for i, content in enumerate(contents):
        num = 10 + 2 * i
        kids.append("%d 0 R" % num)
        mediabox = "" if i in without_mediabox else "/MediaBox [0 0 612 792]"
        objects[num] = ("<< /Type /Page /Parent 2 0 R %s /Resources << /Font << /F1 3 0 R >> >> "
                        "/Contents %d 0 R >>" % (mediabox, num + 1))
        objects[num + 1] = content if isinstance(content, tuple) else ("", content)
    objects[2] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), len(contents))
    return build_pdf(objects)


@functools.lru_cache(maxsize=None)
def slow_page_content(megabytes=24):
    """Page content that paints nothing but takes a while to interpret (about a second for
    24 MB): pairs of save and restore operators, compressed to a few tens of kilobytes. A
    (stream dictionary entries, data) pair, as pages_pdf takes it."""
    return ("/Filter /FlateDecode", zlib.compress(b"q Q " * (megabytes * 262144), 9))


def one_page_pdf():
    return pages_pdf([grid_content()])


def full_page_geometries(doc):
    """One geometry per page: the whole media box, pages stacked for the document offset."""
    out = []
    doctop = 0.0
    for page in doc.get_pages():
        x0, y0, x1, y1 = page.mediabox or BOX
        out.append(((0.0, 0.0, x1 - x0, y1 - y0), (x0, y0, x1, y1), doctop, False))
        doctop += y1 - y0
    return out


# ReportLab tables. Each page is a list of (table data, extra style commands, ruled, x, top);
# `ruled` draws the full grid.
def reportlab_pdf(pages, pagesize=letter):
    buf = io.BytesIO()
    c = canvas.Canvas(buf, pagesize=pagesize, invariant=1)
    for tables in pages:
        for data, style, ruled, x, top in tables:
            commands = [("FONT", (0, 0), (-1, -1), "Helvetica", 9)]
            if ruled:
                commands.append(("GRID", (0, 0), (-1, -1), 0.5, "black"))
            table = Table(data)
            table.setStyle(TableStyle(commands + list(style)))
            _, height = table.wrapOn(c, pagesize[0], pagesize[1])
            table.drawOn(c, x, pagesize[1] - top - height)
        c.showPage()
    c.save()
    return buf.getvalue()


PRICES = [["Name", "Qty", "Price"], ["Apple", "3", "1.20"], ["Pear", "10", "0.80"],
          ["Plum", "7", "2.05"]]
# A merged cell fills the slot of its first column; the slots it covers are None.
MERGED = [["Region", "Q1", "Q2"], ["North", "5", "6"], ["Total", "11", ""]]
MERGED_CELLS = [["Region", "Q1", "Q2"], ["North", "5", "6"], ["Total", "11", None]]
WIDE = [["C%d" % i for i in range(16)], [str(i * 7) for i in range(16)],
        ["x" * (i % 3 + 1) for i in range(16)]]
ALIGNED = [["Item", "Count", "Cost"], ["Bolts", "120", "4.50"], ["Nuts", "80", "2.25"],
           ["Washers", "300", "1.10"]]
# The text strategy puts an edge at the top and the bottom of every line of words, so the
# gaps between lines come out as empty rows.
ALIGNED_CELLS = [ALIGNED[0], ["", "", ""], ALIGNED[1], ["", "", ""], ALIGNED[2],
                 ["", "", ""], ALIGNED[3]]
TEXT_STRATEGY = {"vertical_strategy": "text", "horizontal_strategy": "text"}


def table_document():
    """Four letter pages: a ruled grid; a merged cell with a second grid below it; no table;
    text aligned in columns without any line. Returns the bytes and each page's tables under
    the default settings."""
    pages = [
        [(PRICES, (), True, 72, 72)],
        [(MERGED, [("SPAN", (1, 2), (2, 2))], True, 72, 72), (PRICES, (), True, 300, 400)],
        [],
        [(ALIGNED, (), False, 72, 72)],
    ]
    return reportlab_pdf(pages), [[PRICES], [MERGED_CELLS, PRICES], [], []]


def wide_document():
    """A landscape page holding a table of sixteen columns."""
    return reportlab_pdf([[(WIDE, (), True, 20, 100)]], pagesize=landscape(letter))


def numbered_document(count, every=1):
    """`count` pages; every `every`-th page holds a ruled table whose first cell names the page
    ("P0", "P1", ...), the others hold only a line of text. Returns the bytes and the tables
    of each page."""
    pages, expected = [], []
    for i in range(count):
        if i % every == 0:
            data = [["P%d" % i, "x"], [str(i * i), "y"]]
            pages.append([(data, (), True, 72, 72)])
            expected.append([data])
        else:
            pages.append([([["only text %d" % i]], (), False, 72, 72)])
            expected.append([])
    return reportlab_pdf(pages), expected
