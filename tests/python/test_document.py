import gc
import os
import pathlib
import weakref

import pytest

import _veltrin
from pdfgen import build_pdf, simple_pdf
from pdfminer.pdftypes import PDFObjRef
from pdfminer.psparser import PSLiteral

FIXTURES = pathlib.Path(__file__).resolve().parent.parent / "fixtures"
SAMPLE = FIXTURES / "sample.pdf"


def test_open_from_bytes_and_path():
    data = SAMPLE.read_bytes()
    for doc in (_veltrin.PDFDocument(data), _veltrin.PDFDocument.from_path(str(SAMPLE))):
        assert doc.xref_fallbacks == [False]
        assert doc.xref_objids == [[1, 2, 3, 4, 5]]
        catalog = doc.catalog
        assert isinstance(catalog["Type"], PSLiteral) and catalog["Type"].name == b"Catalog"
        assert isinstance(catalog["Pages"], PDFObjRef) and catalog["Pages"].objid == 2
        assert catalog["Pages"].doc is doc
        assert doc.info == []
        (trailer,) = doc.xrefs
        assert trailer["Size"] == 6 and trailer["Root"].objid == 1


def test_argument_errors():
    data = SAMPLE.read_bytes()
    with pytest.raises(TypeError, match="^data must be a bytes-like object$"):
        _veltrin.PDFDocument(str(SAMPLE))
    with pytest.raises(TypeError, match="caching"):
        _veltrin.PDFDocument(data, caching=1)
    with pytest.raises(TypeError, match="password"):
        _veltrin.PDFDocument(data, password=b"x")
    with pytest.raises(TypeError, match="path"):
        _veltrin.PDFDocument.from_path(SAMPLE)
    doc = _veltrin.PDFDocument(data)
    for bad in (-1, 2**32):
        with pytest.raises(OverflowError, match="objid"):
            doc.getobj(bad)
    with pytest.raises(TypeError, match="objid"):
        doc.getobj("1")


def test_open_and_resolve_failures(tmp_path):
    with pytest.raises(ValueError, match="^Failed to parse PDF: no valid xref table found$"):
        _veltrin.PDFDocument(b"not a pdf")
    with pytest.raises(ValueError, match="^Failed to open PDF: No such file or directory$"):
        _veltrin.PDFDocument.from_path(str(tmp_path / "missing.pdf"))
    with pytest.raises(ValueError, match="^Failed to open PDF: Invalid argument$"):
        _veltrin.PDFDocument.from_path(str(SAMPLE) + "\0.ignored")
    doc = _veltrin.PDFDocument(SAMPLE.read_bytes())
    with pytest.raises(ValueError, match="^Failed to resolve object: PDF object not found: 99$"):
        doc.getobj(99)


@pytest.mark.parametrize("caching", [True, False])
def test_getobj_returns_the_identical_object(caching):
    doc = _veltrin.PDFDocument(SAMPLE.read_bytes(), caching=caching)
    assert doc.getobj(1) is doc.getobj(1)
    assert doc.info is not doc.info or doc.info == []
    assert doc.catalog is not doc.catalog


def test_subclasses():
    class Sub(_veltrin.PDFDocument):
        pass

    assert type(Sub(SAMPLE.read_bytes())) is Sub
    assert type(Sub.from_path(str(SAMPLE))) is _veltrin.PDFDocument


def test_info_resolves_references_once_per_value():
    data = simple_pdf(
        extra_objects={5: "<< /Producer (p) /Both [6 0 R 6 0 R] /Self 5 0 R /Gone 77 0 R >>",
                       6: "(shared)"},
        trailer_extra="/Info 5 0 R",
    )
    doc = _veltrin.PDFDocument(data)
    (info,) = doc.info
    assert info["Producer"] == b"p"
    assert info["Both"] == [b"shared", None]
    assert info["Gone"] is None
    assert isinstance(info["Self"], dict)  # expanded where met first, then None inside
    assert info["Self"]["Self"] is None


def test_streams_decode_through_their_document():
    import zlib

    data = simple_pdf(extra_objects={5: ("/Filter /FlateDecode", zlib.compress(b"hello"))})
    doc = _veltrin.PDFDocument(data)
    stream = doc.getobj(5)
    assert isinstance(stream, _veltrin.PDFStream)
    assert stream.get_data() == b"hello"
    assert stream.attrs["Filter"].name == b"FlateDecode"
    assert stream.get_rawdata() == zlib.compress(b"hello")


def test_readonly_view_of_mutable_memory_is_copied():
    original = SAMPLE.read_bytes()
    buf = bytearray(original)
    doc = _veltrin.PDFDocument(memoryview(buf).toreadonly())
    buf[:] = b"\0" * len(buf)
    assert doc.getobj(1)["Type"].name == b"Catalog"
    stepped = memoryview(bytearray(original + original))[::2]
    with pytest.raises(ValueError):
        _veltrin.PDFDocument(stepped)


def test_document_is_collected_despite_reference_cycles():
    import zlib

    data = simple_pdf(extra_objects={5: ("/Filter /FlateDecode", zlib.compress(b"x"))})
    doc = _veltrin.PDFDocument(data)
    ref = weakref.ref(doc)
    held = [doc.getobj(1), doc.getobj(5)]  # a PDFObjRef and a PDFStream pointing back at doc
    assert held[0]["Pages"].doc is doc and held[1].get_data() == b"x"
    del doc, held
    gc.collect()
    assert ref() is None


ENCRYPTED = [
    ("rc4-40-r2.pdf", "user", "owner"),
    ("rc4-128-r3.pdf", "user", "owner"),
    ("rc4-128-r4.pdf", "user", "owner"),
    ("aes-128-r4.pdf", "user", "owner"),
    ("aes-128-r4-clear-metadata.pdf", "user", "owner"),
    ("aes-256-r5.pdf", "user", "owner"),
    ("aes-256-r6.pdf", "user", "owner"),
    ("aes-256-r6-empty-user.pdf", "", "owner"),
]


@pytest.mark.parametrize("name, user, owner", ENCRYPTED)
def test_encrypted_fixtures(name, user, owner):
    data = (FIXTURES / "encrypted" / name).read_bytes()
    for password in (user, owner):
        doc = _veltrin.PDFDocument(data, password=password)
        page = doc.getobj(3)
        content = doc.getobj(page["Contents"].objid)
        assert b"Hello from veltrin" in content.get_data()
    with pytest.raises(ValueError, match="^Failed to parse PDF: encryption error: Incorrect password$"):
        _veltrin.PDFDocument(data, password="wrong")
