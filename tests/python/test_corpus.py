"""Every real-world PDF of the shared sample collection opens and reads without a crash."""
import pathlib

import pytest

import _veltrin

CORPUS = pathlib.Path(__file__).resolve().parents[3] / "shared" / "corpus" / "sample-files"
PASSWORDS = {"libreoffice-writer-password.pdf": "openpassword"}
FILES = sorted(CORPUS.glob("*.pdf")) if CORPUS.is_dir() else []


@pytest.mark.skipif(not FILES, reason="the shared corpus is not beside the project")
@pytest.mark.parametrize("path", FILES, ids=lambda p: p.name)
def test_corpus_file_reads(path):
    doc = _veltrin.PDFDocument.from_path(str(path), password=PASSWORDS.get(path.name, ""))
    assert isinstance(doc.catalog, dict)
    assert doc.page_count() >= 0
    for page in doc.get_pages():
        assert page.mediabox is None or len(page.mediabox) == 4
        assert isinstance(page.attrs, dict)
        assert isinstance(page.resources, dict)
        assert isinstance(page.annots, list)
        repr(page)
    assert isinstance(doc.info, list)
    for trailer in doc.xrefs:
        assert isinstance(trailer, dict)
    for ids in doc.xref_objids:
        for objid in ids:
            try:
                doc.getobj(objid)
            except ValueError as e:
                assert str(e).startswith("Failed to resolve object: ")


@pytest.mark.skipif(not FILES, reason="the shared corpus is not beside the project")
@pytest.mark.parametrize("path", FILES, ids=lambda p: p.name)
def test_corpus_file_text(path):
    password = PASSWORDS.get(path.name, "")
    text = _veltrin.extract_text_from_path(str(path), password=password)
    # One form feed ends every page the page tree yields; the object cache changes nothing.
    assert text.count("\f") == len(_veltrin.PDFDocument.from_path(str(path), password).get_pages())
    assert _veltrin.extract_text(path.read_bytes(), password=password, caching=False) == text
