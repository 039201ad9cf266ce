"""extract_text and extract_text_from_path as callers meet them: signatures, inputs, page
selection, passwords, damaged files, argument errors and the order in which they are checked."""
import array
import inspect
import math
import pathlib
import threading

import pytest

import _veltrin
import textgen as g
from _veltrin import LAParams, extract_text, extract_text_from_path

FIXTURES = pathlib.Path(__file__).resolve().parents[1] / "fixtures"
HELLO = "Hello from veltrin\n\n\f"
BOXES_FLOW = "^boxes_flow should be None, or a number between -1 and \\+1$"
PAGES = g.pages_document(["one", "two", "three"])


def pages(*texts):
    return "".join(t + "\n\n\f" for t in texts)


def test_signatures_and_docstrings():
    params = ["password", "page_numbers", "maxpages", "caching", "laparams"]
    defaults = ["", None, 0, True, None]
    for fn, first, doc in [
        (extract_text, "data", "Extract text from PDF bytes."),
        (extract_text_from_path, "path", "Extract text from a PDF file path using memory-mapped I/O."),
    ]:
        sig = inspect.signature(fn)
        assert list(sig.parameters) == [first] + params
        assert [p.default for p in list(sig.parameters.values())[1:]] == defaults
        assert fn.__doc__ == doc
    names = list(vars(_veltrin))
    assert names.index("extract_text") + 1 == names.index("extract_text_from_path")
    assert names.index("PDFDocument") < names.index("extract_text") < names.index("mult_matrix")


def test_bytes_like_inputs_and_path():
    data = (FIXTURES / "sample.pdf").read_bytes()
    for value in (data, bytearray(data), memoryview(data), memoryview(bytearray(data)),
                  array.array("B", data)):
        assert extract_text(value) == HELLO
    assert extract_text(data=data, password="", page_numbers=None, maxpages=0, caching=True,
                        laparams=None) == HELLO
    assert extract_text_from_path(str(FIXTURES / "sample.pdf")) == HELLO


@pytest.mark.parametrize("kwargs, expected", [
    ({}, pages("one", "two", "three")),
    ({"page_numbers": [2, 0]}, pages("one", "three")),
    ({"page_numbers": (1,)}, pages("two")),
    ({"page_numbers": range(1, 3)}, pages("two", "three")),
    ({"page_numbers": [5, 1, 1, 99]}, pages("two")),
    ({"page_numbers": []}, ""),
    ({"maxpages": 2}, pages("one", "two")),
    ({"maxpages": 5}, pages("one", "two", "three")),
    ({"page_numbers": [2, 1], "maxpages": 1}, pages("two")),
    ({"caching": False}, pages("one", "two", "three")),
    ({"caching": False, "page_numbers": [1]}, pages("two")),
])
def test_page_selection(kwargs, expected, tmp_path):
    assert extract_text(PAGES, **kwargs) == expected
    path = tmp_path / "pages.pdf"
    path.write_bytes(PAGES)
    assert extract_text_from_path(str(path), **kwargs) == expected


ENCRYPTED = ["rc4-40-r2.pdf", "rc4-128-r3.pdf", "rc4-128-r4.pdf", "aes-128-r4.pdf",
             "aes-128-r4-clear-metadata.pdf", "aes-256-r5.pdf", "aes-256-r6.pdf"]


@pytest.mark.parametrize("name", ENCRYPTED)
def test_every_encryption_with_user_owner_and_wrong_password(name):
    path = FIXTURES / "encrypted" / name
    data = path.read_bytes()
    for password in ("user", "owner"):
        assert extract_text(data, password=password) == HELLO
        assert extract_text_from_path(str(path), password) == HELLO
    for password in ("wrong", ""):
        with pytest.raises(ValueError, match="^Failed to parse PDF: encryption error: Incorrect password$"):
            extract_text(data, password=password)
        with pytest.raises(ValueError, match="^Failed to parse PDF: encryption error: Incorrect password$"):
            extract_text_from_path(str(path), password=password)


def test_empty_user_password_opens_without_one():
    data = (FIXTURES / "encrypted" / "aes-256-r6-empty-user.pdf").read_bytes()
    assert extract_text(data) == HELLO
    assert extract_text(data, password="owner") == HELLO


def test_damaged_cross_references():
    # Object streams named only by a cross-reference stream, with the last startxref pointing
    # past the end: the whole-file scan finds the objects inside the object stream too.
    assert extract_text((FIXTURES / "objstm.pdf").read_bytes()) == HELLO * 3
    assert extract_text((FIXTURES / "objstm-bad-startxref.pdf").read_bytes()) == HELLO * 3
    encrypted = (FIXTURES / "strings-aes128-objstm-bad-startxref.pdf").read_bytes()
    assert extract_text(encrypted, password="user") == HELLO
    # A classic table whose subsection header is unreadable.
    assert extract_text(g.break_xref_table(PAGES)) == pages("one", "two", "three")


def test_documents_that_do_not_open(tmp_path):
    for data in (b"", b"not a PDF at all, just some text"):
        with pytest.raises(ValueError, match="^Failed to parse PDF: no valid xref table found$"):
            extract_text(data)
    empty = tmp_path / "empty.pdf"
    empty.write_bytes(b"")
    with pytest.raises(ValueError, match="^Failed to parse PDF: no valid xref table found$"):
        extract_text_from_path(str(empty))
    with pytest.raises(ValueError, match="^Failed to open PDF: No such file or directory$"):
        extract_text_from_path(str(tmp_path / "missing.pdf"))
    with pytest.raises(ValueError, match="^Failed to open PDF: "):
        extract_text_from_path("sample\0.pdf")


@pytest.mark.parametrize("call, error, message", [
    (lambda: extract_text("sample.pdf"), TypeError, "^data must be a bytes-like object$"),
    (lambda: extract_text(None), TypeError, "^data must be a bytes-like object$"),
    (lambda: extract_text(array.array("d", [1.0])), TypeError, "^data must be a bytes-like object$"),
    (lambda: extract_text_from_path(pathlib.Path("x.pdf")), TypeError,
     "^argument 'path' must be str, not PosixPath$"),
    (lambda: extract_text_from_path(b"x.pdf"), TypeError, "^argument 'path' must be str, not bytes$"),
    (lambda: extract_text(PAGES, password=b"pw"), TypeError, "^argument 'password' must be str"),
    (lambda: extract_text(PAGES, page_numbers="12"), TypeError, "^argument 'page_numbers' "),
    (lambda: extract_text(PAGES, page_numbers={0}), TypeError, "^argument 'page_numbers' "),
    (lambda: extract_text(PAGES, page_numbers=[0.0]), TypeError, "^argument 'page_numbers' must be int"),
    (lambda: extract_text(PAGES, page_numbers=[-1]), OverflowError, "^argument 'page_numbers' "),
    (lambda: extract_text(PAGES, maxpages=-1), OverflowError, "^argument 'maxpages' "),
    (lambda: extract_text(PAGES, maxpages=2**64), OverflowError, "^argument 'maxpages' "),
    (lambda: extract_text(PAGES, maxpages=1.0), TypeError, "^argument 'maxpages' must be int"),
    (lambda: extract_text(PAGES, caching="yes"), TypeError, "^argument 'caching' must be bool"),
    (lambda: extract_text(PAGES, caching=1), TypeError, "^argument 'caching' must be bool"),
    (lambda: extract_text(PAGES, laparams={}), TypeError, "^argument 'laparams' "),
    (lambda: extract_text_from_path("x.pdf", maxpages=-1), OverflowError, "^argument 'maxpages' "),
    (lambda: extract_text(), TypeError, None),
    (lambda: extract_text(PAGES, unknown=1), TypeError, None),
])
def test_argument_errors(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_order_of_checks(tmp_path):
    bad = LAParams(boxes_flow=2.0)
    # Arguments convert in parameter order, before the data is read.
    with pytest.raises(TypeError, match="^argument 'password'"):
        extract_text(PAGES, password=1, maxpages=-1)
    with pytest.raises(OverflowError, match="^argument 'maxpages'"):
        extract_text("not bytes", maxpages=-1)
    # Bytes: the layout parameters are refused before the data is read ...
    with pytest.raises(ValueError, match=BOXES_FLOW):
        extract_text("not bytes", laparams=bad)
    # ... a path: only once the document is open.
    with pytest.raises(ValueError, match="^Failed to open PDF: "):
        extract_text_from_path(str(tmp_path / "missing.pdf"), laparams=bad)
    (tmp_path / "empty.pdf").write_bytes(b"")
    with pytest.raises(ValueError, match="^Failed to parse PDF: "):
        extract_text_from_path(str(tmp_path / "empty.pdf"), laparams=bad)
    (tmp_path / "pages.pdf").write_bytes(PAGES)
    with pytest.raises(ValueError, match=BOXES_FLOW):
        extract_text_from_path(str(tmp_path / "pages.pdf"), laparams=bad)


def test_boxes_flow_range_is_checked_when_used(tmp_path):
    path = tmp_path / "pages.pdf"
    path.write_bytes(PAGES)
    for value in (-1.0, 1.0, 1, None, 0.0):
        assert extract_text(PAGES, laparams=LAParams(boxes_flow=value)) == pages("one", "two", "three")
    for value in (1.5, -1.0000001, math.nan, math.inf):
        params = LAParams(boxes_flow=value)
        for call in (lambda: extract_text(PAGES, laparams=params),
                     lambda: extract_text_from_path(str(path), laparams=params)):
            # An ordinary ValueError, caught like any other bad argument.
            with pytest.raises(ValueError, match=BOXES_FLOW):
                call()
            try:
                call()
            except Exception as e:  # noqa: BLE001
                assert type(e) is ValueError
    params = LAParams()
    params.boxes_flow = 2.0
    with pytest.raises(ValueError, match=BOXES_FLOW):
        extract_text(PAGES, laparams=params)
    params.boxes_flow = 0.5
    assert extract_text(PAGES, laparams=params) == pages("one", "two", "three")


def test_laparams_subclass_is_accepted():
    class Loose(LAParams):
        pass

    assert extract_text(PAGES, laparams=Loose(word_margin=0.2)) == pages("one", "two", "three")


def test_threads_extract_at_once():
    data = g.pages_document([f"page {i}" for i in range(24)])
    expected = pages(*[f"page {i}" for i in range(24)])
    results = []

    def work():
        for _ in range(3):
            results.append(extract_text(data))

    threads = [threading.Thread(target=work) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == [expected] * 12


def test_output_is_the_same_with_and_without_the_object_cache():
    data = (FIXTURES / "objstm-bad-startxref.pdf").read_bytes()
    assert extract_text(data, caching=False) == extract_text(data, caching=True)
