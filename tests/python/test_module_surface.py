import inspect
import sys
import zlib

import pytest

import _veltrin
from pdfgen import simple_pdf


def test_attribute_order_follows_the_groups():
    names = [n for n in vars(_veltrin) if not n.startswith("__") or n == "__version__"]
    order = ["__version__", "LAParams",
             "safe_int", "safe_float", "safe_matrix", "safe_rgb", "safe_cmyk", "safe_rect",
             "safe_rect_list",
             "ascii85decode", "asciihexdecode", "lzwdecode", "lzwdecode_with_earlychange",
             "rldecode", "Arcfour", "CCITTG4Parser", "CCITTFaxDecoder",
             "PDFResourceManager", "PSLiteral", "PSKeyword", "PSBaseParser",
             "PSStackParser", "PDFParser", "PDFDocument", "PDFStream", "PDFPage", "NumberTree",
             "LIT", "KWD", "decode_text", "isnumber", "PDFDocEncoding", "INF", "MATRIX_IDENTITY",
             "KEYWORD_PROC_BEGIN", "KEYWORD_DICT_END", "ImageWriter",
             "LTPage", "LTChar", "LTTextLineHorizontal", "LTTextLineVertical",
             "LTTextBoxHorizontal", "LTTextBoxVertical", "LTImage", "LTFigure", "LTRect", "LTLine",
             "LTCurve", "LTAnno", "TextConverter", "HTMLConverter", "XMLConverter",
             "HOCRConverter", "TagExtractor", "async_runtime_poc", "extract_pages_async",
             "extract_pages_async_from_document", "PyTableStream",
             "extract_tables_stream_from_document",
             "extract_text", "extract_text_from_path", "extract_pages", "extract_pages_from_path",
             "extract_pages_with_images", "extract_pages_with_images_from_path",
             "process_page", "process_pages", "extract_tables_from_document",
             "_extract_tables_core", "_extract_tables_from_page_objects", "repair_pdf",
             "mult_matrix", "translate_matrix", "apply_matrix_pt", "apply_matrix_rect",
             "format_int_alpha", "format_int_roman", "shorten_str", "reorder_text_for_output",
             "unpad_aes", "Plane"]
    positions = [names.index(n) for n in order]
    assert positions == sorted(positions)


def public_callables():
    for name, obj in vars(_veltrin).items():
        if name.startswith("_"):
            continue
        if isinstance(obj, type):
            yield name, obj
            for attr, member in vars(obj).items():
                method = callable(member) or isinstance(member, classmethod)
                if not attr.startswith("_") and method:
                    yield f"{name}.{attr}", getattr(obj, attr)
        elif callable(obj):
            yield name, obj


@pytest.mark.parametrize("name, obj", list(public_callables()), ids=lambda v: v if isinstance(v, str) else "")
def test_every_callable_has_a_signature(name, obj):
    # Not made by calling the class.
    if name in ("PDFPage", "CMapDB", "EncodingDB", "PyTableStream", "LTPage", "LTChar",
                "LTTextLineHorizontal", "LTTextLineVertical", "LTTextBoxHorizontal",
                "LTTextBoxVertical", "LTImage", "LTFigure"):
        return
    sig = inspect.signature(obj)
    assert all(p.name.isidentifier() for p in sig.parameters.values()), name


def test_ps_exception_falls_back_to_value_error(monkeypatch):
    monkeypatch.setitem(sys.modules, "pdfminer.psexceptions", None)
    parser = _veltrin.PSBaseParser(b"")
    with pytest.raises(ValueError, match="^Unexpected EOF$"):
        parser.nexttoken()
    with pytest.raises(ValueError, match="^unexpected end of input$"):
        _veltrin.PDFParser(b"").nextobject()


DOC = None


def decoded(attrs, data):
    global DOC
    DOC = DOC or _veltrin.PDFDocument(simple_pdf())
    return _veltrin.PDFStream(attrs, data, doc=DOC).get_data()


def test_python_values_reach_the_core_with_their_kinds():
    # Row 0 of each sample is filtered by "Up" (predictor 12): undone only when the core sees an
    # integer Predictor, so the results tell how each Python value was converted.
    raw = b"\x02\x05\x07"
    packed = zlib.compress(raw)
    assert decoded({"Filter": "FlateDecode"}, packed) == raw
    assert decoded({"Filter": _veltrin.LIT("FlateDecode")}, packed) == raw
    assert decoded({"Filter": [_veltrin.KWD("FlateDecode")]}, packed) == raw
    assert decoded({"Filter": ("FlateDecode",)}, packed) == raw
    assert decoded({"Filter": b"FlateDecode"}, packed) == packed  # bytes are a string, not a name
    for predictor, applied in [(12, True), (True, False), (12.0, False), (2**70, False)]:
        params = {"Predictor": predictor, "Columns": 2}
        out = decoded({"Filter": "FlateDecode", "DecodeParms": params}, packed)
        assert (out == b"\x05\x07") is applied, predictor


def test_python_values_that_cannot_be_converted():
    loop = []
    loop.append(loop)
    cases = [({1: 2}, TypeError), ({"A": {1, 2}}, TypeError), ({"A": loop}, ValueError),
             ({"A": "\ud800"}, TypeError), ({"A": object()}, TypeError)]
    for attrs, error in cases:
        with pytest.raises(error):
            _veltrin.PDFStream(attrs, b"")
    with pytest.raises(TypeError, match="^unsupported PDF object type$"):
        _veltrin.PDFStream({"A": {1}}, b"")


def test_stream_keeps_the_dictionary_it_was_made_with():
    attrs = {"Filter": "FlateDecode"}
    stream = _veltrin.PDFStream(attrs, zlib.compress(b"abc"), doc=_veltrin.PDFDocument(simple_pdf()))
    attrs["Filter"] = "Other"
    assert stream.attrs is attrs
    assert stream.get_data() == b"abc"
