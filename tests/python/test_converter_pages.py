"""What the converter classes write for layout pages: the text that extract_text gives, XML,
HTML and hOCR documents whose content is the pages' content, the same bytes whatever the file
object, the cache setting or the road the page came by, and the book streamed into files."""
import asyncio
import io
import pathlib
import re
import xml.etree.ElementTree as ET

import pytest

import _veltrin
import layoutgen as L
import textgen as g
from _veltrin import extract_pages

SHARED = pathlib.Path(__file__).resolve().parents[3] / "shared" / "corpus"
CORPUS = sorted((SHARED / "sample-files").glob("*.pdf")) if SHARED.is_dir() else []
PASSWORDS = {"libreoffice-writer-password.pdf": "openpassword"}
BOOK = SHARED / "books" / "source3.pdf"
KINDS = {
    "text": lambda f, **kw: _veltrin.TextConverter(None, f, **kw),
    "xml": lambda f, **kw: _veltrin.XMLConverter(None, f, **kw),
    "html": lambda f, **kw: _veltrin.HTMLConverter(None, f, **kw),
    "hocr": lambda f, **kw: _veltrin.HOCRConverter(None, f, **kw),
}
RICH = L.rich_document()
TEXTS = g.pages_document(["First page", "Second page", "Third page"])


def convert(kind, pages, outfp=None, **kw):
    out = outfp if outfp is not None else io.BytesIO()
    conv = KINDS[kind](out, **kw)
    for page in pages:
        assert conv._receive_layout(page) is None
    assert conv.close() is None
    return out.getvalue() if outfp is None else None


def test_text_is_what_extract_text_gives():
    for data in (RICH, TEXTS):
        pages = extract_pages(data)
        assert convert("text", pages).decode() == _veltrin.extract_text(data)
        assert convert("text", pages).decode() == L.page_text(pages)
    # The page-number line comes first when asked for.
    out = convert("text", extract_pages(TEXTS, maxpages=1), showpageno=True)
    assert out == b"Page 1\nFirst page\n\n\f"  # the line, the end of its box, the page


@pytest.mark.skipif(not CORPUS, reason="the shared corpus is not beside the project")
@pytest.mark.parametrize("path", CORPUS, ids=lambda p: p.name)
def test_corpus_text_and_documents(path):
    password = PASSWORDS.get(path.name, "")
    data = path.read_bytes()
    pages = extract_pages(data, password=password)
    assert convert("text", pages).decode() == _veltrin.extract_text(data, password=password)
    uncached = extract_pages(data, password=password, caching=False)
    for kind in KINDS:
        out = convert(kind, pages)
        # Caches change nothing.
        assert convert(kind, uncached) == out, kind
        if kind == "xml":
            root = ET.fromstring(out)
            assert [int(p.get("id")) for p in root] == list(range(1, len(pages) + 1))
        if kind == "hocr":
            ET.fromstring(out)


def xml_text_of_boxes(page_element):
    return ["".join(t.text or "" for t in box.iter("text"))
            for box in page_element.iter("textbox") if box.find("textline") is not None]


def test_xml_holds_the_pages():
    pages = extract_pages(RICH)
    root = ET.fromstring(convert("xml", pages))
    (page,) = root
    assert page.get("bbox") == "0.000,0.000,612.000,792.000" and page.get("rotate") == "0"
    boxes = [b for b in pages[0] if type(b).__name__.startswith("LTTextBox")]
    # A line's characters, then the line end the writer puts as its own text element.
    assert xml_text_of_boxes(page) == [b.get_text() for b in boxes]
    figures = [f for f in pages[0] if type(f).__name__ == "LTFigure"]
    assert [f.get("name") for f in page.iter("figure")] == [f.name for f in figures]
    assert {e.tag for e in page} >= {"textbox", "figure", "line", "rect", "curve", "layout"}


# Glyphs whose ToUnicode text XML does not allow (real files map glyphs to C0 controls and to
# U+FFFF): a, b and c below, then an ordinary d.
ILLEGAL = g.truetype_document(g.text_line("(abcd)"), tounicode=g.tounicode_cmap(
    bfchars=[("61", "0003"), ("62", "0000"), ("63", "FFFF")], code_bytes=1))


@pytest.mark.parametrize("caching", [True, False])
@pytest.mark.parametrize("strip, expected", [(False, "\ufffd\ufffd\ufffdd"), (True, "d")])
def test_xml_and_hocr_stay_well_formed(caching, strip, expected):
    pages = extract_pages(ILLEGAL, caching=caching)
    assert [c.get_text() for c in L.of_kind(pages[0], "LTChar")] == ["\x03", "\x00", "\uffff", "d"]
    root = ET.fromstring(convert("xml", pages, stripcontrol=strip))
    texts = [t.text or "" for t in root.iter("text") if t.get("font") is not None]
    assert "".join(texts) == expected
    # One element per glyph: with stripcontrol the illegal ones are left empty.
    assert len(texts) == 4
    hocr = ET.fromstring(convert("hocr", pages, stripcontrol=strip))
    words = [w.text or "" for w in hocr.iter("{http://www.w3.org/1999/xhtml}span")
             if w.get("class") == "ocrx_word"]
    assert words == [expected]


def numbers(html):
    """The pixel values of the text block styles (left, top, width, height, font-size)."""
    return [int(n) for n in re.findall(rb"(?:left|top|width|height|font-size):(-?\d+)px", html)]


def test_html_options():
    pages = extract_pages(TEXTS)
    plain = convert("html", pages)
    assert plain.count(b'<a name="') == 3 and b'<a href="#3">3</a>' in plain
    doubled = convert("html", pages, scale=2.0)
    # Every position, size and font size doubles (each truncated to whole pixels).
    assert len(numbers(doubled)) == len(numbers(plain)) > 10
    assert all(abs(a - 2 * b) <= 1 for a, b in zip(numbers(doubled), numbers(plain)))
    assert numbers(doubled) != numbers(plain)
    # Within the double epsilon of 1 the scale is 1.
    assert convert("html", pages, scale=1.0 + 2.0**-52, fontscale=1.0 - 2.0**-53) == plain
    assert b'<a name="' not in convert("html", pages, showpageno=False)
    exact = convert("html", pages, layoutmode="exact")
    assert b"writing-mode" not in exact and b"First page" not in exact
    # Debug outlines and labels; a given table replaces the outline colours whole, and the
    # labels keep their debug colour.
    debug = convert("html", pages, debug=1)
    assert b"textbox" in debug and b"color:blue" in debug
    only_page = convert("html", pages, debug=1, rect_colors={"page": "red"})
    assert re.findall(rb'<span style="position:absolute; border: (\w+)', only_page) == \
        [b"red"] * 3
    assert b"color:blue" in only_page
    no_labels = convert("html", pages, debug=1, text_colors={})
    assert b"color:blue" not in no_labels
    assert convert("html", pages, codec="").startswith(
        b'<html><head>\n<meta http-equiv="Content-Type" content="text/html">')


def test_hocr_words():
    pages = extract_pages(TEXTS)
    root = ET.fromstring(convert("hocr", pages))
    words = [w.text for w in root.iter("{http://www.w3.org/1999/xhtml}span")
             if w.get("class") == "ocrx_word"]
    assert words == ["First", "page", "Second", "page", "Third", "page"]


class Bytewise:
    """A raw file that takes one byte a call."""

    def __init__(self):
        self.data = bytearray()

    def write(self, b):
        self.data += b[:1]
        return 1


def test_every_file_object_gets_the_same_bytes(tmp_path):
    pages = extract_pages(RICH)
    for kind in KINDS:
        expected = convert(kind, pages)
        slow = Bytewise()
        convert(kind, pages, outfp=slow)
        assert bytes(slow.data) == expected, kind
        path = tmp_path / ("out." + kind)
        with open(path, "wb") as f:
            convert(kind, pages, outfp=f)
        assert path.read_bytes() == expected, kind


def test_pages_keep_their_output_whatever_python_did_to_them():
    doc = _veltrin.PDFDocument(RICH)
    fresh = {kind: convert(kind, extract_pages(RICH)) for kind in KINDS}
    pages = extract_pages(RICH)
    # Iterate everything and change what Python can change on the items.
    for item in L.walk(pages[0]):
        vars(item).clear()
        item.marker = "changed"
    assert len(list(L.walk(pages[0]))) > 10
    for kind in KINDS:
        assert convert(kind, pages) == fresh[kind], kind
        assert convert(kind, pages) == fresh[kind], kind  # the page is not used up

    async def streamed():
        return [page async for page in _veltrin.extract_pages_async_from_document(doc)]

    for kind in KINDS:
        assert convert(kind, asyncio.run(streamed())) == fresh[kind], kind
    # process_page numbers the page by its object, which only the text lines do not show.
    (page,) = list(doc.get_pages())
    processed = _veltrin.process_page(doc, page, _veltrin.LAParams())
    assert convert("text", [processed]) == fresh["text"]


def test_several_pages_and_nested_calls_in_one_document():
    pages = extract_pages(TEXTS)
    out = io.BytesIO()
    conv = _veltrin.XMLConverter(None, out)
    for page in pages + pages[:1]:
        conv._receive_layout(ltpage=page)
    conv.close()
    root = ET.fromstring(out.getvalue())
    assert [p.get("id") for p in root] == ["1", "2", "3", "1"]


# The book, streamed page by page into files: every page into the text and HTML files, every
# 40th into the XML and hOCR files (their documents of the whole book run to 350 and 140 MB).

@pytest.mark.skipif(not BOOK.is_file(), reason="the shared corpus is not beside the project")
def test_the_book_streamed_into_files(tmp_path):
    files = {kind: open(tmp_path / ("book." + kind), "wb") for kind in KINDS}
    convs = {kind: KINDS[kind](f) for kind, f in files.items()}

    async def stream():
        count = 0
        async for page in _veltrin.extract_pages_async_from_document(
                _veltrin.PDFDocument.from_path(str(BOOK))):
            count += 1
            assert page.pageid == count
            for kind, conv in convs.items():
                if kind in ("text", "html") or count % 40 == 1:
                    conv._receive_layout(page)
        return count

    assert asyncio.run(stream()) == 1611
    for kind, conv in convs.items():
        conv.close()
        files[kind].close()
    text = (tmp_path / "book.text").read_text()
    assert text == _veltrin.extract_text_from_path(str(BOOK))
    html = (tmp_path / "book.html").read_bytes()
    assert html.count(b'<a name="') == 1611 and html.endswith(b"</body></html>\n")
    pages = [e.get("id") for _, e in ET.iterparse(tmp_path / "book.xml") if e.tag == "page"]
    assert pages == [str(i) for i in range(1, 1612, 40)]
    hocr = ET.parse(tmp_path / "book.hocr").getroot()
    assert len([e for e in hocr.iter() if e.get("class") == "ocr_page"]) == len(pages)
