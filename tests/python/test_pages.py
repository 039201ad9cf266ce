import pytest

import _veltrin
from pdfgen import build_pdf, simple_pdf
from pdfminer.pdftypes import PDFObjRef


def test_page_facts_and_repr():
    doc = _veltrin.PDFDocument(simple_pdf(page_extra="/Rotate -90 /TrimBox [1 2 3 4]"))
    assert doc.page_count() == 1
    assert doc.page_mediaboxes() == [(0.0, 0.0, 612.0, 792.0)]
    page = doc.get_page(0)
    assert page.pageid == 3
    assert page.mediabox == (0.0, 0.0, 612.0, 792.0)
    assert page.cropbox == page.mediabox  # a missing crop box is the media box
    assert page.trimbox == (1.0, 2.0, 3.0, 4.0)
    assert page.bleedbox is None and page.artbox is None
    assert page.rotate == 270
    assert page.label is None
    assert repr(page) == "PDFPage(pageid=3, mediabox=Some((0.0, 0.0, 612.0, 792.0)), rotate=270)"
    with pytest.raises(TypeError):
        _veltrin.PDFPage()


def test_cached_dictionaries_are_built_once():
    doc = _veltrin.PDFDocument(simple_pdf(
        page_extra="/Resources << /Font << /F1 5 0 R >> >> /Missing 99 0 R",
        extra_objects={5: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}))
    page = doc.get_page(0)
    assert page.attrs is page.attrs
    assert page.resources is page.resources
    assert page.annots is page.annots
    attrs = page.attrs
    assert attrs["Type"] == "Page"  # names are str here
    assert attrs["Missing"] is None  # an unresolvable reference
    assert attrs["Resources"]["Font"]["F1"]["BaseFont"] == "Helvetica"  # resolved
    font_ref = page.resources["Font"]["F1"]
    assert isinstance(font_ref, PDFObjRef) and font_ref.objid == 5 and font_ref.doc is doc


@pytest.mark.parametrize(
    "annots, extra, expected",
    [
        ("", {}, []),
        ("/Annots [5 0 R 6 0 R 99 0 R]", {5: "<< /Subtype /Link >>", 6: "<< /Subtype /Text >>"},
         [{"Subtype": "Link"}, {"Subtype": "Text"}]),
        ("/Annots 7 0 R", {7: "[<< /Subtype /Link >>]"}, [{"Subtype": "Link"}]),
        ("/Annots 98 0 R", {}, []),
        ("/Annots 5", {}, []),
    ],
)
def test_annots(annots, extra, expected):
    doc = _veltrin.PDFDocument(simple_pdf(page_extra=annots, extra_objects=extra))
    assert doc.get_page(0).annots == expected


def test_get_page_and_get_pages():
    data = build_pdf({
        1: "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /r >> 1 << /P (A-) /S /D /St 7 >>] >> >>",
        2: "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 100 200] >>",
        3: "<< /Type /Page /Parent 2 0 R >>",
        4: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 50 60] >>",
    })
    doc = _veltrin.PDFDocument(data)
    pages = doc.get_pages()
    assert [p.pageid for p in pages] == [3, 4]
    assert [p.mediabox for p in pages] == [(0.0, 0.0, 100.0, 200.0), (0.0, 0.0, 50.0, 60.0)]
    assert [p.label for p in pages] == ["i", "A-7"]
    assert doc.get_page_labels() == ["i", "A-7"]
    assert doc.get_pages()[0] is not pages[0]
    assert doc.get_page(1).pageid == 4
    with pytest.raises(ValueError, match=r"^Failed to get page 2: "):
        doc.get_page(2)
    with pytest.raises(OverflowError, match="index"):
        doc.get_page(-1)


def test_missing_labels_and_mediabox():
    doc = _veltrin.PDFDocument(simple_pdf())
    with pytest.raises(ValueError, match="^Failed to get page labels: document has no page labels$"):
        doc.get_page_labels()
    broken = _veltrin.PDFDocument(build_pdf({
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: "<< /Type /Page /Parent 2 0 R >>",
    }))
    with pytest.raises(ValueError, match="^Failed to get page 0: PDF syntax error: MediaBox missing$"):
        broken.get_page(0)
    with pytest.raises(ValueError, match="^Failed to get page 0: PDF syntax error: MediaBox missing$"):
        broken.get_pages()
    with pytest.raises(ValueError, match="^Failed to get mediaboxes: PDF syntax error: Page 0 missing mediabox$"):
        broken.page_mediaboxes()


def test_labels_of_a_hostile_page_count_stay_bounded():
    doc = _veltrin.PDFDocument(build_pdf({
        1: "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /D >>] >> >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1000000000000 >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] >>",
    }))
    assert doc.page_count() == 1000000000000
    assert doc.get_page_labels() == ["1", "2", "3"]
