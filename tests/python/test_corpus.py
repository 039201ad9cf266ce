"""Every real-world PDF of the shared sample collection opens and reads without a crash."""
import pathlib
import re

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


GEOTOPO = CORPUS / "GeoTopo-komprimiert.pdf"


@pytest.mark.skipif(not GEOTOPO.is_file(), reason="the shared corpus is not beside the project")
def test_tex_math_book_reads_its_symbols():
    # A LaTeX book whose math fonts carry no ToUnicode: primes, angle brackets, big delimiters
    # and operators read as text through the fonts' glyph names. What stays a placeholder draws
    # no character: the pieces of horizontal braces and the glyphs of picture fonts (175 of them;
    # 1380 when the TeX glyph names were not read).
    text = _veltrin.extract_text_from_path(str(GEOTOPO))
    assert len(re.findall(r"\(cid:\d+\)", text)) <= 175
    for symbol in "′⟨⟩∑⋃↦∥△":
        assert symbol in text, symbol
