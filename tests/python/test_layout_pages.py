"""Layout pages from Python: LTPage and its lazy items, the page iterator, and the functions that
make pages (extract_pages and its path twin, process_page, process_pages) and repair_pdf."""
import ctypes
import inspect
import io
import pathlib
import sys

import pytest

import _veltrin
import layoutgen as L
import textgen as g
from _veltrin import LAParams, extract_pages, extract_pages_from_path
from pdfgen import build_pdf

FIXTURES = pathlib.Path(__file__).resolve().parents[1] / "fixtures"
SHARED = pathlib.Path(__file__).resolve().parents[3] / "shared" / "corpus"
CORPUS = sorted((SHARED / "sample-files").glob("*.pdf")) if SHARED.is_dir() else []
PASSWORDS = {"libreoffice-writer-password.pdf": "openpassword"}
BOOK = SHARED / "books" / "source3.pdf"
BOXES_FLOW = "^boxes_flow should be None, or a number between -1 and \\+1$"
PAGES = g.pages_document(["one", "two", "three"])


class MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in (
        "arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks",
        "fordblks", "keepcost")]


LIBC = ctypes.CDLL(None)
LIBC.mallinfo2.restype = MallInfo2


def heap_in_use():
    """Bytes the C allocator has handed out from the main thread's arena (glibc's mallinfo2)."""
    info = LIBC.mallinfo2()
    return info.uordblks + info.hblkhd


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096


def snapshot(pages):
    """Every item of every page as (class name, instance dictionary), depth first."""
    return [[(type(item).__name__, vars(item)) for item in L.walk(page)] for page in pages]


def rects_page(count):
    rects = "".join("%d %d 2 2 re f\n" % (10 + (i % 50) * 11, 10 + (i // 50) * 11)
                    for i in range(count))
    return g.document([rects])


# The LTPage class and its iterator.

def test_page_attributes_and_repr():
    page = extract_pages(PAGES)[1]
    assert repr(page) == "LTPage(pageid=2, bbox=(0.0, 0.0, 612.0, 792.0))"
    assert (page.pageid, page.rotate, page.bbox) == (2, 0.0, (0.0, 0.0, 612.0, 792.0))
    assert (page.x0, page.y0, page.x1, page.y1, page.width, page.height) == (
        0.0, 0.0, 612.0, 792.0, 612.0, 792.0)
    assert vars(page) == {}
    cls = _veltrin.LTPage
    assert cls.bbox.__doc__ == "Get bounding box as (x0, y0, x1, y1)"
    assert cls.pageid.__doc__ == "Page identifier (1-based page number)"
    assert cls.rotate.__doc__ == "Page rotation in degrees"
    rotated = g.document([g.text_line("(x)")], fonts={"F1": 10}, extra={10: g.HELVETICA},
                         page_attrs="/Rotate 90")
    turned = extract_pages(rotated)[0]
    assert turned.bbox == (0.0, 0.0, 792.0, 612.0) and type(turned.rotate) is float
    for name in ("bbox", "pageid", "rotate"):
        with pytest.raises(AttributeError):
            setattr(page, name, 1)


def test_len_converts_nothing_and_the_items_are_built_once():
    page = extract_pages(rects_page(2000))[0]
    before = heap_in_use()
    assert len(page) == 2000
    assert heap_in_use() - before < 16 * 1024
    it = iter(page)
    built = heap_in_use() - before
    assert built > 2000 * 64  # every rectangle converted at once
    first = next(it)
    again = heap_in_use()
    second_iter = iter(page)
    assert heap_in_use() - again < 16 * 1024  # the converted list is kept and shared
    other = next(second_iter)
    assert other is not first and vars(other) == vars(first)
    assert len(page) == 2000 == len(list(page))


def test_empty_page_and_exhausted_iterator():
    page = extract_pages(g.document([""]))[0]
    assert len(page) == 0 and list(page) == [] and len(page) == 0
    it = iter(extract_pages(PAGES)[0])
    items = list(it)
    assert items and iter(it) is it and list(it) == [] and next(it, "end") == "end"
    cls = type(it)
    assert cls.__name__ == "PyLTPageIter" and cls.__doc__ == "Iterator over LTPage items"
    assert not hasattr(_veltrin, "PyLTPageIter")
    with pytest.raises(AttributeError):
        it.anything = 1


def test_items_outlive_their_page_and_list():
    pages = extract_pages(L.rich_document())
    box = next(iter(pages[0]))
    line_iter = iter(box)
    del pages
    line = next(line_iter)
    assert line.get_text() == "Hi there\n" and box.get_text() == "Hi there\n"


# extract_pages and extract_pages_from_path.

def test_page_function_signatures_and_docstrings():
    params = ["password", "page_numbers", "maxpages", "caching", "laparams"]
    defaults = ["", None, 0, True, None]
    for fn, head, doc in [
        (extract_pages, ["data"], "Extract pages (layout) from PDF bytes."),
        (extract_pages_from_path, ["path"],
         "Extract pages (layout) from a PDF file path using memory-mapped I/O."),
    ]:
        sig = inspect.signature(fn)
        assert list(sig.parameters) == head + params
        assert [sig.parameters[p].default for p in params] == defaults
        assert fn.__doc__ == doc
    sig = inspect.signature(_veltrin.process_page)
    assert list(sig.parameters) == ["doc", "page", "laparams"]
    assert _veltrin.process_page.__doc__ == (
        "Process a PDF page and return its layout.\n\nArgs:\n    doc: PDFDocument instance\n"
        "    page: PDFPage to process\n    laparams: Layout analysis parameters\n\nReturns:\n"
        "    LTPage with layout analysis results")
    assert list(inspect.signature(_veltrin.process_pages).parameters) == ["doc", "laparams"]
    assert _veltrin.process_pages.__doc__ == (
        "Process all PDF pages and return their layouts.\n\nArgs:\n    doc: PDFDocument instance\n"
        "    laparams: Layout analysis parameters\nReturns:\n    List of LTPage objects")
    assert list(inspect.signature(_veltrin.repair_pdf).parameters) == ["data"]
    assert _veltrin.repair_pdf.__doc__ == "Repair a PDF and return the repaired bytes."
    names = [n for n in vars(_veltrin) if n in (
        "extract_text_from_path", "extract_pages", "extract_pages_from_path", "process_page",
        "process_pages", "repair_pdf", "mult_matrix")]
    assert names == ["extract_text_from_path", "extract_pages", "extract_pages_from_path",
                     "process_page", "process_pages", "repair_pdf", "mult_matrix"]


@pytest.mark.parametrize("kwargs, ids, texts", [
    ({}, [1, 2, 3], ["one", "two", "three"]),
    ({"page_numbers": [2, 0]}, [1, 3], ["one", "three"]),
    ({"page_numbers": []}, [], []),
    ({"page_numbers": None}, [1, 2, 3], ["one", "two", "three"]),
    ({"maxpages": 2}, [1, 2], ["one", "two"]),
    ({"caching": False, "page_numbers": range(1, 3)}, [2, 3], ["two", "three"]),
    ({"laparams": LAParams(boxes_flow=None)}, [1, 2, 3], ["one", "two", "three"]),
])
def test_page_selection(kwargs, ids, texts, tmp_path):
    path = tmp_path / "pages.pdf"
    path.write_bytes(PAGES)
    for pages in (extract_pages(PAGES, **kwargs), extract_pages(bytearray(PAGES), **kwargs),
                  extract_pages_from_path(str(path), **kwargs)):
        assert type(pages) is list
        assert [p.pageid for p in pages] == ids
        assert L.page_text(pages) == "".join(t + "\n\n\f" for t in texts)


def test_page_function_errors(tmp_path):
    with pytest.raises(TypeError, match="^data must be a bytes-like object$"):
        extract_pages("file.pdf")
    with pytest.raises(ValueError, match="^Failed to parse PDF: "):
        extract_pages(b"")
    with pytest.raises(ValueError, match="^Failed to open PDF: "):
        extract_pages_from_path(str(tmp_path / "missing.pdf"))
    with pytest.raises(TypeError, match="path"):
        extract_pages_from_path(tmp_path / "missing.pdf")
    with pytest.raises(OverflowError, match="maxpages"):
        extract_pages(PAGES, maxpages=-1)
    with pytest.raises(TypeError, match="caching"):
        extract_pages(PAGES, caching="yes")
    with pytest.raises(TypeError, match="laparams"):
        extract_pages(PAGES, laparams={})
    bad = LAParams(boxes_flow=2.0)
    # Bytes: refused before the data is read; a path: once the document is open.
    with pytest.raises(ValueError, match=BOXES_FLOW):
        extract_pages("not bytes", laparams=bad)
    with pytest.raises(ValueError, match="^Failed to open PDF: "):
        extract_pages_from_path(str(tmp_path / "missing.pdf"), laparams=bad)
    (tmp_path / "pages.pdf").write_bytes(PAGES)
    with pytest.raises(ValueError, match=BOXES_FLOW):
        extract_pages_from_path(str(tmp_path / "pages.pdf"), laparams=bad)
    doc = _veltrin.PDFDocument(PAGES)
    with pytest.raises(ValueError, match=BOXES_FLOW):
        _veltrin.process_pages(doc, laparams=bad)
    with pytest.raises(ValueError, match=BOXES_FLOW):
        _veltrin.process_page(doc, doc.get_pages()[0], laparams=bad)


@pytest.mark.parametrize("name", ["aes-256-r6.pdf", "rc4-128-r3.pdf"])
def test_encrypted_pages_with_the_user_password(name):
    data = (FIXTURES / "encrypted" / name).read_bytes()
    expected = extract_pages(data, password="user")
    assert L.page_text(expected) == "Hello from veltrin\n\n\f"
    wrong = "^Failed to parse PDF: encryption error: Incorrect password$"
    with pytest.raises(ValueError, match=wrong):
        extract_pages(data, password="wrong")
    doc = _veltrin.PDFDocument(data, password="user")
    assert snapshot(_veltrin.process_pages(doc)) == snapshot(expected)
    assert [p.pageid for p in _veltrin.process_pages(doc)] == [p.pageid for p in expected]


# process_page and process_pages.

def test_process_page_uses_the_page_object_number():
    doc = _veltrin.PDFDocument(PAGES)
    pdf_pages = doc.get_pages()
    pages = [_veltrin.process_page(doc, p, LAParams()) for p in pdf_pages]
    assert [p.pageid for p in pages] == [g.FIRST_PAGE, g.FIRST_PAGE + 2, g.FIRST_PAGE + 4]
    assert L.page_text(pages) == L.page_text(extract_pages(PAGES))
    # Without layout parameters nothing is grouped: the characters stand on the page.
    bare = _veltrin.process_page(doc, pdf_pages[0])
    assert [type(i).__name__ for i in bare] == ["LTChar"] * 3
    assert isinstance(pdf_pages[0].attrs, dict)  # the objects stay usable
    assert L.page_text(_veltrin.process_pages(doc)) == L.page_text(extract_pages(PAGES))


def test_process_page_reads_forms_through_the_document():
    pdf = g.form_document(g.text_line("(Page text)"), g.text_line("(Form text)", y=600))
    doc = _veltrin.PDFDocument(pdf)
    page = _veltrin.process_page(doc, doc.get_pages()[0], LAParams())
    assert L.page_text([page]) == L.page_text(extract_pages(pdf))


def test_process_argument_errors():
    doc = _veltrin.PDFDocument(PAGES)
    page = doc.get_pages()[0]
    for call, name in [(lambda: _veltrin.process_page(PAGES, page), "doc"),
                       (lambda: _veltrin.process_page(doc, doc), "page"),
                       (lambda: _veltrin.process_page(doc, page, laparams=1), "laparams"),
                       (lambda: _veltrin.process_pages(None), "doc")]:
        with pytest.raises(TypeError, match=name):
            call()


# repair_pdf.

def inverted_boxes_pdf():
    return build_pdf({
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [612 792 0 0] /CropBox [600 700 10 20] "
           "/Contents 4 0 R >>",
        4: ("", "BT ET"),
    })


def test_repair_pdf_turns_inverted_boxes_around(tmp_path):
    data = inverted_boxes_pdf()
    assert _veltrin.PDFDocument(data).get_pages()[0].mediabox == (612.0, 792.0, 0.0, 0.0)
    path = tmp_path / "inverted.pdf"
    path.write_bytes(data)
    results = [_veltrin.repair_pdf(data), _veltrin.repair_pdf(str(path)),
               _veltrin.repair_pdf(path), _veltrin.repair_pdf(io.BytesIO(data))]
    assert all(type(r) is bytes and r == results[0] for r in results)
    repaired = results[0]
    assert len(repaired) == len(data)
    page = _veltrin.PDFDocument(repaired).get_pages()[0]
    assert (page.mediabox, page.cropbox) == ((0.0, 0.0, 612.0, 792.0), (10.0, 20.0, 600.0, 700.0))
    assert extract_pages(repaired)[0].bbox == (0.0, 0.0, 612.0, 792.0)
    assert _veltrin.repair_pdf(PAGES) == PAGES
    with pytest.raises(TypeError):
        _veltrin.repair_pdf(12)


# Real documents.

@pytest.mark.skipif(not CORPUS, reason="the shared corpus is not beside the project")
@pytest.mark.parametrize("path", CORPUS, ids=lambda p: p.name)
def test_corpus_boxes_give_the_text_of_extract_text(path):
    password = PASSWORDS.get(path.name, "")
    pages = extract_pages_from_path(str(path), password=password)
    assert L.page_text(pages) == _veltrin.extract_text_from_path(str(path), password=password)
    uncached = extract_pages(path.read_bytes(), password=password, caching=False)
    assert snapshot(uncached) == snapshot(pages)


@pytest.mark.skipif(not BOOK.exists(), reason="the shared corpus is not beside the project")
def test_walking_the_whole_book_does_not_grow_memory():
    # The book in slices of pages, every item of every page made into an object; a slice is
    # dropped before the next one is made, so memory must stay where the first slices left it.
    count = _veltrin.PDFDocument.from_path(str(BOOK)).page_count()
    assert count > 1600
    step = 100
    marks = []
    items = 0
    for start in range(0, count, step):
        selection = range(start, min(start + step, count))
        pages = extract_pages_from_path(str(BOOK), page_numbers=selection)
        assert [p.pageid for p in pages] == list(range(start + 1, min(start + step, count) + 1))
        for page in pages:
            for item in L.walk(page):
                items += 1
                vars(item)
        del pages, page, item
        marks.append((resident_bytes(), sys.getallocatedblocks()))
    assert items > 3_000_000
    # The allocator keeps some freed memory per thread arena, so resident size wanders by a
    # slice or so; keeping every slice's pages would add over a gigabyte.
    rss = [mark[0] for mark in marks]
    assert min(rss[-3:]) - max(rss[:3]) < 256 * 1024 * 1024, marks
    assert marks[-1][1] - marks[2][1] < 10_000, marks  # Python objects: none left behind


# extract_pages_with_images and its path twin.

def test_pages_with_images(tmp_path):
    data = L.rich_document()
    path = tmp_path / "rich.pdf"
    path.write_bytes(data)
    expected = snapshot(extract_pages(data))
    for i, call in enumerate([
            lambda out: _veltrin.extract_pages_with_images(data, out),
            lambda out: _veltrin.extract_pages_with_images_from_path(str(path), out)]):
        out = tmp_path / f"images{i}" / "nested"
        pages = call(str(out))
        assert snapshot(pages) == expected
        assert len(list(out.iterdir())) == 1
    for fn, first, doc in [
        (_veltrin.extract_pages_with_images, "data",
         "Extract pages (layout) from PDF bytes while exporting images."),
        (_veltrin.extract_pages_with_images_from_path, "path",
         "Extract pages (layout) from a PDF file path while exporting images."),
    ]:
        sig = inspect.signature(fn)
        assert list(sig.parameters) == [first, "output_dir", "password", "page_numbers",
                                        "maxpages", "caching", "laparams"]
        assert fn.__doc__ == doc
    assert _veltrin.extract_pages_with_images(data, str(tmp_path / "none"), page_numbers=[]) == []
    with pytest.raises(TypeError, match="output_dir"):
        _veltrin.extract_pages_with_images(data, tmp_path)
    with pytest.raises(ValueError, match=BOXES_FLOW):
        _veltrin.extract_pages_with_images("not bytes", str(tmp_path),
                                           laparams=LAParams(boxes_flow=2.0))
    blocked = tmp_path / "file"
    blocked.write_bytes(b"")
    with pytest.raises(ValueError, match="^Failed to extract pages: "):
        _veltrin.extract_pages_with_images(data, str(blocked / "sub"))
