"""What extract_text writes for small documents: fonts and encodings, writing direction, page
rotation, forms, marked content and invisible text, and the layout parameters that shape lines.

Each page's text is its text boxes (each line ending in a line feed, each box followed by one
more), then the characters of forms as they were drawn, then a form feed."""
import pathlib
import sys

import pytest

import layoutgen as L
import textgen as g
from _veltrin import LAParams, extract_pages, extract_text, extract_text_from_path

FIXTURES = pathlib.Path(__file__).resolve().parents[1] / "fixtures"


def box(*lines):
    return "".join(line + "\n" for line in lines) + "\n"


IDENTITY_UCS = g.tounicode_cmap(bfchars=[("0001", "0048"), ("0002", "0069"), ("0006", "00660069")],
                                bfranges=[("0003", "0005", "0041")])

CASES = {
    # Standard-14 fonts: WinAnsi accents and the euro sign, Differences over a base encoding,
    # and StandardEncoding when the font names none (its quote is a right single quote).
    "winansi": (g.standard_font_document(g.text_line(r"(Caf\351 cr\350me br\373l\351e \200 5)")),
                box("Café crème brûlée € 5")),
    # (The glyph list gives the name Omega the ohm sign, U+2126.)
    "differences": (g.standard_font_document(g.text_line("(AB)"), g.TIMES_DIFFERENCES),
                    box("\u2126ß")),
    "standard encoding": (g.standard_font_document(g.text_line(r"(It's \341)"), g.HELVETICA),
                          box("It’s Æ")),
    # A simple TrueType font: its encoding gives the text; a ToUnicode entry wins where it has one.
    "truetype": (g.truetype_document(g.text_line(r"(Gr\374\337e)")), box("Grüße")),
    "truetype tounicode": (g.truetype_document(
        g.text_line(r"(Gr\374\337e)"),
        tounicode=g.tounicode_cmap(bfchars=[("47", "0393")], code_bytes=1)), box("Γrüße")),
    # Composite fonts with two-byte codes: ToUnicode (single codes, a range, a ligature), none at
    # all, and none but an embedded program whose cmap names the glyphs.
    "identity-h tounicode": (g.type0_document(g.text_line("<0001000200060003>"),
                                              tounicode=IDENTITY_UCS), box("HifiA")),
    "identity-h bare": (g.type0_document(g.text_line("<00480069>")), box("(cid:72)(cid:105)")),
    "identity-h program": (g.type0_document(g.text_line(g.glyph_ids("Hi")), embed_program=True),
                           box("Hi")),
    # Vertical writing without vertical detection: one line per glyph, top to bottom, one box.
    "identity-v": (g.type0_document(g.text_line("<000300040005>", x=300, size=10),
                                    encoding="Identity-V", tounicode=IDENTITY_UCS),
                   box("A", "B", "C")),
    # Rotated pages: text set upright on a page turned by 90 degrees, and a page turned upside
    # down, whose glyphs run right to left in drawing order.
    "rotate 90": (g.document(["BT /F1 12 Tf 0 1 -1 0 300 100 Tm (Landscape text) Tj ET"],
                             fonts={"F1": 10}, extra={10: g.HELVETICA}, page_attrs="/Rotate 90"),
                  box("Landscape text")),
    "rotate 180": (g.document([g.text_line("(Upside down)")], fonts={"F1": 10},
                              extra={10: g.HELVETICA}, page_attrs="/Rotate 180"),
                   box("Upside down")),
    # A form's characters are not grouped into lines: they follow the page's boxes as drawn.
    "form": (g.form_document(g.text_line("(Page text)"), g.text_line("(Form text)", y=600)),
             box("Page text") + "Form text"),
    "form without fonts": (g.form_document(g.text_line("(Page text)"),
                                           g.text_line("(No font)", y=600), form_fonts=False),
                           box("Page text") + "No font"),
    # Marked content changes nothing in the text; two lines 14 points apart share one box.
    "marked content": (g.standard_font_document(
        "/Span << /MCID 0 >> BDC " + g.text_line("(Tagged)") + "EMC /Artifact BMC "
        + g.text_line("(Artifact)", y=686) + "EMC"), box("Tagged", "Artifact")),
    # Invisible text yields nothing.
    "invisible": (g.standard_font_document(
        "BT /F1 12 Tf 72 700 Td 3 Tr (Hidden) Tj 0 Tr (Shown) Tj ET"), box("Shown")),
    # A gap of half an em (TJ -500 at 12 points) is a word space at the default word margin.
    "kerned gap": (g.standard_font_document("BT /F1 12 Tf 72 700 Td [(Hello) -500 (world)] TJ ET"),
                   box("Hello world")),
    "empty page": (g.document([""]), ""),
}


@pytest.mark.parametrize("name", CASES)
def test_document_text(name):
    pdf, page = CASES[name]
    assert extract_text(pdf) == page + "\f"
    # Without hierarchical grouping a page of one box reads the same.
    assert extract_text(pdf, laparams=LAParams(boxes_flow=None)) == page + "\f"


def test_vertical_detection_makes_one_vertical_line():
    pdf, _ = CASES["identity-v"]
    assert extract_text(pdf, laparams=LAParams(detect_vertical=True)) == box("ABC") + "\f"


def test_word_margin_decides_the_word_space():
    pdf, _ = CASES["kerned gap"]
    # The gap is 6 points; a margin of 1.0 times the 12-point glyph height allows 12.
    assert extract_text(pdf, laparams=LAParams(word_margin=1.0)) == box("Helloworld") + "\f"
    assert extract_text(pdf, laparams=LAParams(word_margin=0.4)) == box("Hello world") + "\f"


@pytest.mark.parametrize("caching", [True, False])
def test_invisible_text_moves_the_text_position(caching):
    # Hidden (Helvetica widths 722 222 556 556 556 556) is 38.016 points wide at 12 points; the
    # kerned TJ in render mode 7 moves by its glyphs and numbers as drawn text would.
    pdf = g.standard_font_document(
        "BT /F1 12 Tf 72 700 Td 3 Tr (Hidden) Tj 0 Tr (Shown) Tj ET "
        "BT /F1 12 Tf 72 600 Td 7 Tr [(Hid) -1000 (den)] TJ 0 Tr (After) Tj ET")
    (page,) = extract_pages(pdf, caching=caching)
    chars = L.of_kind(page, "LTChar")
    assert "".join(c.get_text() for c in chars) == "ShownAfter"
    assert chars[0].x0 == pytest.approx(72 + 38.016)
    assert chars[5].x0 == pytest.approx(72 + 38.016 + 12)


def test_pages_follow_each_other_with_form_feeds():
    pdf = g.pages_document(["one", "two", "three"])
    assert extract_text(pdf) == box("one") + "\f" + box("two") + "\f" + box("three") + "\f"


def test_compressed_content():
    pdf = g.document([g.text_line("(Deflated)")], fonts={"F1": 10}, extra={10: g.HELVETICA},
                     compress=True)
    assert extract_text(pdf) == box("Deflated") + "\f"


# Two one-line boxes: "Left" low on the left, "Right" 10 points higher far to the right.
COLUMNS = g.standard_font_document(g.text_line("(Left)", x=72, y=603) + g.text_line("(Right)", x=400, y=613))


@pytest.mark.parametrize("boxes_flow, first, second", [
    # Without grouping boxes go top to bottom: the higher one first.
    (None, "Right", "Left"),
    # Grouped, a child's key is (1 - bf) * x0 - (1 + bf) * (y0 + y1): at 0.5 the keys are
    # 36 - 1818 for Left and 200 - 1848 for Right, so the left one reads first; at 1 only the
    # height counts, at -1 only x0.
    (0.5, "Left", "Right"),
    (1.0, "Right", "Left"),
    (-1.0, "Left", "Right"),
])
def test_boxes_flow_orders_boxes(boxes_flow, first, second):
    expected = box(first) + box(second) + "\f"
    assert extract_text(COLUMNS, laparams=LAParams(boxes_flow=boxes_flow)) == expected
    if boxes_flow == 0.5:
        assert extract_text(COLUMNS) == expected


def test_bundled_sample():
    sys.path.insert(0, str(FIXTURES))
    try:
        import make_sample_text
    finally:
        sys.path.remove(str(FIXTURES))
    path = FIXTURES / "sample-text.pdf"
    assert path.read_bytes() == make_sample_text.sample()
    # Title and paragraph are two boxes (26.75 points apart, more than half the title's height).
    expected = (box("veltrin") + box(*make_sample_text.PARAGRAPH) + "\f"
                + box("Accents and symbols: café, naïve, façade, € 5") + "\f")
    assert extract_text_from_path(str(path)) == expected
