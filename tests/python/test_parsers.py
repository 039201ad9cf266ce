import io

import pytest

import _veltrin
from pdfminer.pdftypes import PDFObjRef
from pdfminer.psexceptions import PSEOF, PSSyntaxError


def tokens(parser):
    out = []
    while True:
        try:
            out.append(parser.nexttoken())
        except PSEOF:
            return out


def test_base_parser_tokens_and_eof_repeats():
    p = _veltrin.PSBaseParser(b"/Name 12 (abc)")
    pos, lit = p.nexttoken()
    assert (pos, lit) == (0, _veltrin.LIT("Name")) and lit is _veltrin.LIT("Name")
    assert p.nexttoken() == (6, 12)
    assert p.nexttoken() == (9, b"abc")
    for _ in range(2):
        with pytest.raises(PSEOF, match="Unexpected EOF"):
            p.nexttoken()


def test_base_parser_skips_comments_and_seeks():
    p = _veltrin.PSBaseParser(b"  % comment\n42")
    assert p.nexttoken() == (12, 42)
    assert p.tell() == 14
    p.seek(0)
    assert p.nexttoken() == (12, 42)
    p.seek(1000)
    with pytest.raises(PSEOF):
        p.nexttoken()


def test_keywords_are_interned_with_kwd():
    p = _veltrin.PSBaseParser(b"q Q foo")
    _, q = p.nexttoken()
    assert q is _veltrin.KWD(b"q") is _veltrin.KWD("q")
    assert p.nexttoken()[1] is _veltrin.KWD("Q")
    assert p.nexttoken()[1] is _veltrin.KWD("foo")


def test_base_parser_syntax_error():
    p = _veltrin.PSBaseParser(b"+.x")
    with pytest.raises(PSSyntaxError, match=r"^invalid token at position 0: invalid number$"):
        p.nexttoken()


def test_seek_refuses_negative_and_non_integers():
    p = _veltrin.PSBaseParser(b"1")
    with pytest.raises(OverflowError, match="pos"):
        p.seek(-1)
    with pytest.raises(TypeError, match="pos"):
        p.seek(1.0)


def test_stack_parser_objects():
    p = _veltrin.PSStackParser(b"[1 2] << /A 3 >>")
    assert p.nextobject() == (0, [1, 2])
    pos, d = p.nextobject()
    assert pos == 6 and d == {"A": 3}
    with pytest.raises(PSEOF):
        p.nextobject()


def test_pdf_parser_objects():
    p = _veltrin.PDFParser(b"  1 0 R")
    pos, ref = p.nextobject()
    assert pos == 0
    assert isinstance(ref, PDFObjRef) and ref.objid == 1 and ref.doc is None
    with pytest.raises(PSSyntaxError, match="^unexpected end of input$"):
        p.nextobject()


def test_pdf_parser_names_and_keys_are_interned_literals():
    p = _veltrin.PDFParser(b"<< /F1 /Helvetica /N null >>")
    _, d = p.nextobject()
    assert set(d) == {_veltrin.LIT("F1"), _veltrin.LIT("N")}
    assert d[_veltrin.LIT("F1")] is _veltrin.LIT("Helvetica")
    assert d[_veltrin.LIT("N")] is None


def test_pdf_parser_keeps_file_position_and_path(tmp_path):
    path = tmp_path / "x.pdf"
    path.write_bytes(b"0123456789[1 2]")
    with open(path, "rb") as f:
        f.seek(10)
        p = _veltrin.PDFParser(f)
        assert f.tell() == 10
        assert p.get_path() == str(path)
        assert p.get_data() == b"[1 2]"
        assert p.nextobject() == (0, [1, 2])
    assert _veltrin.PDFParser(b"1").get_path() is None
    assert _veltrin.PDFParser(str(path)).get_path() == str(path)


def test_input_kinds():
    with pytest.raises(TypeError, match="^expected bytes-like object, file-like object, or path-like$"):
        _veltrin.PSBaseParser("/no/such/file.pdf")
    with pytest.raises(TypeError, match="^expected bytes-like object"):
        _veltrin.PSBaseParser(__file__ + "\0")
    assert tokens(_veltrin.PSBaseParser(bytearray(b"1 2"))) == [(0, 1), (2, 2)]
    assert tokens(_veltrin.PSBaseParser(io.BytesIO(b"7"))) == [(0, 7)]


def test_file_object_whose_tell_fails_is_still_read():
    class NoTell(io.BytesIO):
        def tell(self):
            raise OSError("no tell")

        def seek(self, *args):
            raise AssertionError("must not seek")

    assert tokens(_veltrin.PSBaseParser(NoTell(b"5"))) == [(0, 5)]


def test_parser_classes_share_no_base_and_accept_subclasses():
    classes = (_veltrin.PSBaseParser, _veltrin.PSStackParser, _veltrin.PDFParser)
    for a in classes:
        for b in classes:
            if a is not b:
                assert not issubclass(a, b)
    assert not hasattr(_veltrin.PDFParser, "nexttoken")

    class Sub(_veltrin.PDFParser):
        pass

    assert type(Sub(b"1")) is Sub
