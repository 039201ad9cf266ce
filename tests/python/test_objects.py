import collections.abc
import inspect

import pytest

import _veltrin


def test_names_and_interning():
    assert _veltrin.KWD(b"q") is _veltrin.KWD("q")
    assert _veltrin.LIT("F1") is _veltrin.LIT(b"F1") is _veltrin.LIT([70, 49])
    fresh = _veltrin.PSKeyword(b"q")
    assert fresh is not _veltrin.KWD("q") and fresh != _veltrin.KWD("q")
    assert repr(_veltrin.LIT("Type")) == "/Type"
    assert repr(_veltrin.PSLiteral(b"\xff")) == "/\ufffd"
    assert repr(_veltrin.KWD("q")) == "/q"
    assert _veltrin.LIT("abc").name == b"abc"
    with pytest.raises(TypeError):
        _veltrin.LIT(1.5)


def test_isnumber():
    for value, expected in [(True, True), (2**80, True), (1.5, True), (3, True),
                            ("1", False), (None, False), (b"1", False)]:
        assert _veltrin.isnumber(value) is expected, value


def test_pdfstream_from_python():
    attrs = {"Length": 3}
    s = _veltrin.PDFStream(attrs, "abc")
    assert s.get_data() == b"abc"
    assert s.attrs is attrs
    assert s.rawdata == b"abc" and s.rawdata is not s.rawdata
    assert s.get_rawdata() == b"abc"
    assert s.decipher is None
    assert repr(s) == "PDFStream(3 bytes)"
    with pytest.raises(TypeError, match="^rawdata must be bytes or str$"):
        _veltrin.PDFStream({}, bytearray(b"x"))
    with pytest.raises(TypeError, match="attrs"):
        _veltrin.PDFStream([], b"x")
    odd = _veltrin.PDFStream({}, b"x", doc=object())
    with pytest.raises(TypeError):
        odd.get_data()


class Ref:
    """A reference-like object: objid plus resolve()."""

    def __init__(self, objid, target):
        self.objid = objid
        self.target = target

    def resolve(self):
        return self.target


@pytest.mark.parametrize(
    "tree, values",
    [
        ({"Nums": [3, "x", 1, "y"]}, [(3, "x"), (1, "y")]),
        ({"Nums": [1, "a", 2]}, [(1, "a")]),
        ({"Nums": ["k", "a", 2, "b"]}, [(2, "b")]),
        ({"Nums": 5}, []),
        ({"Kids": [{"Nums": [1, "a"]}, {"Nums": [2, "b"]}], "Nums": [0, "z"]},
         [(0, "z"), (1, "a"), (2, "b")]),
        (None, []),
        (5, []),
    ],
)
def test_number_tree_values(tree, values):
    assert _veltrin.NumberTree(tree).values == values
    assert list(_veltrin.NumberTree(tree)) == values


def test_number_tree_lookup_stops_at_a_greater_key():
    tree = _veltrin.NumberTree({"Nums": [3, "x", 1, "y"]})
    assert tree.lookup(3) == "x"
    assert tree.lookup(1) is None
    assert _veltrin.NumberTree(5).lookup(1) is None


def test_number_tree_cycles_end():
    root = {"Nums": [1, "a"]}
    ref = Ref(7, root)
    root["Kids"] = [ref]
    assert _veltrin.NumberTree(ref).values == [(1, "a")]
    selfish = {"Nums": [1, "a"]}
    selfish["Kids"] = [selfish]
    assert len(_veltrin.NumberTree(selfish).values) > 1  # bounded, not endless


def test_constants_and_signatures():
    assert inspect.signature(_veltrin.LIT).parameters.keys() == {"name"}
    assert list(inspect.signature(_veltrin.PDFStream).parameters) == ["attrs", "rawdata", "doc"]
    assert list(inspect.signature(_veltrin.PSBaseParser.seek).parameters) == ["self", "pos"]
    assert list(inspect.signature(_veltrin.PSBaseParser(b"").seek).parameters) == ["pos"]
    assert list(inspect.signature(_veltrin.NumberTree.lookup).parameters) == ["self", "key"]
    assert isinstance(_veltrin.NumberTree({}), collections.abc.Iterable)


def test_decode_text_and_constants():
    assert _veltrin.decode_text(b"\xfe\xff\x00A") == "A"
    assert _veltrin.decode_text(b"A") == "A"
    assert _veltrin.decode_text(bytearray(b"\x80")) == "\u2022"
    with pytest.raises(TypeError, match="^decode_text expects bytes-like object$"):
        _veltrin.decode_text("A")
    assert len(_veltrin.PDFDocEncoding) == 256 and _veltrin.PDFDocEncoding[65] == "A"
    assert _veltrin.INF == 2147483647
    assert _veltrin.MATRIX_IDENTITY == (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)
    assert all(isinstance(v, float) for v in _veltrin.MATRIX_IDENTITY)
    assert _veltrin.KEYWORD_DICT_BEGIN is _veltrin.KWD("<<")
    assert _veltrin.KEYWORD_PROC_END is _veltrin.KWD(b"}")
    assert _veltrin.KWD("[") is _veltrin.PSBaseParser(b"[").nexttoken()[1] is _veltrin.KEYWORD_ARRAY_BEGIN


def test_number_tree_raises_attribute_lookup_errors_other_than_attribute_error():
    class Broken:
        @property
        def objid(self):
            raise RuntimeError("broken objid")

    with pytest.raises(RuntimeError, match="broken objid"):
        _veltrin.NumberTree(Broken()).values


def test_a_dict_changed_while_it_converts_is_read_from_a_snapshot():
    attrs = {}

    class Shrinks:
        def __index__(self):
            attrs.clear()
            attrs.update({"K%d" % i: i for i in range(50)})
            return 5

    attrs.update({"Length": Shrinks(), "Filter": "FlateDecode"})
    stream = _veltrin.PDFStream(attrs, b"raw")
    assert stream.get_rawdata() == b"raw"
