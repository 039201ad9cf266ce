"""The font classes PDFCIDFont, PDFFont and EncodingDB and the font functions."""

import inspect

import pytest

from _veltrin import (CMap, EncodingDB, IdentityCMap, IdentityCMapByte, LIT, PDFCIDFont, PDFFont,
                      font_metrics, get_widths, glyphname2unicode, latin_encoding, name2unicode)
from pdfminer.pdftypes import PDFObjRef
from pdfminer.psparser import PSLiteral


class Named:
    def __init__(self, name):
        self.name = name


# --- PDFCIDFont -----------------------------------------------------------------------------


def test_cid_font_arguments():
    PDFCIDFont(object(), {})
    PDFCIDFont(None, {}, strict=True)
    with pytest.raises(TypeError, match="^spec must be a dict$"):
        PDFCIDFont(None, [("Subtype", "Type1")])
    with pytest.raises(TypeError, match="strict"):
        PDFCIDFont(None, {}, strict=1)
    with pytest.raises(TypeError, match="strict"):  # strict is looked at before spec
        PDFCIDFont(None, [], 1)
    with pytest.raises(TypeError):
        PDFCIDFont(None, {1: "x"})
    with pytest.raises(TypeError, match="^unsupported PDF object type$"):
        PDFCIDFont(None, {"Widths": {1, 2}})
    # A dict subclass is a dict.
    PDFCIDFont(None, type("D", (dict,), {})(BaseFont="Courier"))


def test_cid_font_widths_and_text():
    helvetica = PDFCIDFont(None, {"BaseFont": "Helvetica"})
    assert helvetica.char_width(65) == pytest.approx(0.667)
    assert helvetica.to_unichr(65) == "A"
    assert helvetica.to_unichr(0x27) == "\u2019"  # StandardEncoding quoteright
    assert helvetica.to_unichr(300) is None
    widths = PDFCIDFont(None, {"FirstChar": 65, "Widths": [500, 250.5], "DW": 700,
                               "BaseFont": LIT("NoSuchFont")})
    assert [widths.char_width(c) for c in (65, 66, 67)] == pytest.approx([0.5, 0.2505, 0.7])
    with pytest.raises(OverflowError):
        widths.char_width(-1)
    differences = PDFCIDFont(None, {"Encoding": {"BaseEncoding": PSLiteral(b"WinAnsiEncoding"),
                                                 "Differences": [65, LIT("Euro"), LIT("B")]}})
    assert [differences.to_unichr(c) for c in (65, 66, 0x80)] == ["\u20ac", "B", "\u20ac"]


def test_references_cannot_be_handed_in():
    with pytest.raises(TypeError, match="^unsupported PDF object type$"):
        PDFCIDFont(None, {"BaseFont": PDFObjRef(None, 5)})


@pytest.mark.parametrize(
    "encoding, kind, data, cids",
    [
        (None, CMap, b"ab", ()),
        ("Identity-H", IdentityCMap, b"\x01\x02\x03", (0x0102,)),
        ("OneByteIdentityV", IdentityCMapByte, b"\x01\x02", (1, 2)),
        ("90ms-RKSJ-V", CMap, b"\x12\x34", (0x1234,)),
        ("Unknown-H", CMap, b"\x12\x34", ()),
    ],
)
def test_cid_font_cmap(encoding, kind, data, cids):
    spec = {} if encoding is None else {"Encoding": LIT(encoding)}
    font = PDFCIDFont(None, spec)
    first, second = font.cmap, font.cmap
    assert type(first) is kind and first is not second
    assert first.decode(data) == cids
    other = font.get_cmap_from_spec([1, 2])
    assert type(other) is kind and other.decode(data) == cids
    with pytest.raises(TypeError, match="strict"):
        font.get_cmap_from_spec({}, strict=None)


def test_cid_font_code2cid_of_a_range():
    cmap = PDFCIDFont(None, {"Encoding": "UniJIS-UCS2-H"}).cmap
    assert repr(cmap) == "<CMap: UniJIS-UCS2-H>"
    tree = cmap.code2cid
    assert len(tree) == 256 and all(len(v) == 256 for v in tree.values())
    assert tree[0x12][0x34] == 0x1234 and tree[0xFF][0xFF] == 0xFFFF
    assert cmap.code2cid is tree


# --- PDFFont --------------------------------------------------------------------------------


def test_pdf_font_widths():
    font = PDFFont(None, {65: 500, "66": 600, 67: None, "abc": 1, 68: "x", "+69": 250,
                          -1: 9, 2**32: 9, 1.0: 9, 70: 100, "70": 200}, 1000)
    assert [font.char_width(c) for c in (65, 66, 67, 68, 69, 70, 71)] == pytest.approx(
        [0.5, 0.6, 1.0, 1.0, 0.25, 0.2, 1.0])
    assert font.to_unichr(65) == "65"
    assert font.to_unichr(0) == "0"
    assert font.to_unichr(4294967295) == "4294967295"


def test_pdf_font_arguments():
    assert PDFFont(object(), {}).char_width(7) == 0.0
    assert PDFFont(None, {}, default_width=True).char_width(1) == 0.001

    class Half:
        def __float__(self):
            return 500.0

    assert PDFFont(None, {1: Half()}, Half()).char_width(1) == 0.5
    with pytest.raises(TypeError, match="^widths must be a dict$"):
        PDFFont(None, [(65, 500)])
    with pytest.raises(TypeError, match="default_width"):
        PDFFont(None, {}, "1")
    with pytest.raises(OverflowError):
        PDFFont(None, {}).char_width(2**32)


# --- EncodingDB -----------------------------------------------------------------------------


def test_base_encodings():
    win = EncodingDB.get_encoding("WinAnsiEncoding")
    assert win[0x80] == "\u20ac" and win[65] == "A"
    standard = EncodingDB.get_encoding("StandardEncoding")
    assert standard[0x27] == "\u2019" and 0x80 not in standard
    assert EncodingDB.get_encoding("NoSuchEncoding") == standard
    assert EncodingDB.get_encoding("MacRomanEncoding")[0x80] == "\u00c4"
    assert EncodingDB.get_encoding("PDFDocEncoding")[0xA0] == "\u20ac"


def test_differences():
    base = EncodingDB.get_encoding("StandardEncoding")
    assert EncodingDB.get_encoding("StandardEncoding", 5) == base
    assert EncodingDB.get_encoding("StandardEncoding", {65: LIT("B")}) == base
    assert EncodingDB.get_encoding("StandardEncoding", "AB") == base
    changed = EncodingDB.get_encoding(
        "StandardEncoding",
        [LIT("C"), 65, Named(b"B"), PSLiteral(b"Euro"), 256, "x", LIT("nosuchglyph"), LIT("D"),
         255, Named("E"), Named("F")])
    expected = dict(base)
    # The name before any code is dropped; 256 and the str are skipped; an unknown name leaves
    # its code (67) as it was; names past 255 are dropped.
    expected.update({65: "B", 66: "\u20ac", 68: "D", 255: "E"})
    assert changed == expected
    assert EncodingDB.get_encoding("StandardEncoding", (32, LIT("A")))[32] == "A"


def test_differences_that_cannot_be_read():
    class NoLength:
        def __getitem__(self, i):
            return 65

        def __len__(self):
            raise RuntimeError("no length")

    class BadItem:
        def __getitem__(self, i):
            raise ValueError("no item")

        def __len__(self):
            return 1

    with pytest.raises(RuntimeError, match="no length"):
        EncodingDB.get_encoding("StandardEncoding", NoLength())
    with pytest.raises(ValueError, match="no item"):
        EncodingDB.get_encoding("StandardEncoding", BadItem())
    with pytest.raises(TypeError):
        EncodingDB()
    with pytest.raises(TypeError, match="name"):
        EncodingDB.get_encoding(b"StandardEncoding")
    assert list(inspect.signature(EncodingDB.get_encoding).parameters) == ["name", "diff"]


# --- glyph names, tables --------------------------------------------------------------------


@pytest.mark.parametrize(
    "name, text",
    [("A", "A"), ("Euro", "\u20ac"), ("uni20AC", "\u20ac"), ("uni00410042", "AB"),
     ("u1F600", "\U0001F600"), ("f_f_i", "ffi"), ("A.sc", "A"), ("fi", "\ufb01")],
)
def test_name2unicode(name, text):
    assert name2unicode(name) == text


@pytest.mark.parametrize("name", ["nosuchglyph", "", ".notdef", "uD800", "u110000", "A_nosuch",
                                  "x\0y"])
def test_name2unicode_failures(name):
    with pytest.raises(KeyError) as info:
        name2unicode(name)
    assert info.value.args == ('Could not convert unicode name "%s" to character' % name,)


def test_glyph_table():
    table = glyphname2unicode()
    assert table["A"] == "A" and table["Euro"] == "\u20ac"
    assert all(len(v) == 1 for v in table.values())
    table["A"] = "changed"
    assert glyphname2unicode()["A"] == "A"


def test_latin_encoding():
    rows = latin_encoding()
    assert len(rows) == 230
    assert rows[0] == ("A", 65, 65, 65, 65)
    names = [r[0] for r in rows]
    assert names == sorted(names, key=lambda n: n.encode())
    euro = dict((r[0], r[1:]) for r in rows)["Euro"]
    assert (euro[0], euro[2], euro[3]) == (None, 0x80, 0xA0)
    rows.clear()
    assert len(latin_encoding()) == 230


def test_font_metrics():
    table = font_metrics()
    descriptor, widths = table["Courier"]
    assert list(descriptor) == ["FontName", "Ascent", "Descent"]
    assert descriptor == {"FontName": "Courier", "Ascent": 627.0, "Descent": -194.0}
    assert widths["A"] == 600 and type(widths["A"]) is int
    assert table["Arial"][0]["FontName"] == "Arial"
    assert len(table) == 26
    assert table["Helvetica"][1]["A"] == 667


# --- get_widths -----------------------------------------------------------------------------


def test_get_widths():
    assert get_widths([1, [500, 600], 10, 12, 250]) == {1: 500.0, 2: 600.0, 10: 250.0,
                                                       11: 250.0, 12: 250.0}
    assert get_widths([]) == {}
    assert get_widths((5, [1.5])) == {5: 1.5}
    widths = get_widths([0, 4294967295, 500])
    assert len(widths) == 65536 and widths[65535] == 500.0 and 65536 not in widths
    with pytest.raises(TypeError, match="^get_widths expects a sequence$"):
        get_widths(5)
    with pytest.raises(TypeError, match="^get_widths expects a sequence$"):
        get_widths({1: 2})
    with pytest.raises(TypeError, match="^unsupported PDF object type$"):
        get_widths([1, {2}])


def test_get_widths_resolves_the_outer_items():
    class Ref:
        def __init__(self, value):
            self.value = value

        def resolve(self):
            return self.value

    class Broken(int):
        def resolve(self):
            raise RuntimeError("cannot resolve")

    class Hostile:
        @property
        def resolve(self):
            raise ValueError("lookup failed")

    assert get_widths([1, Ref([500, 600])]) == {1: 500.0, 2: 600.0}
    assert get_widths([Ref(3), Ref(4), Ref(100)]) == {3: 100.0, 4: 100.0}
    # A failing resolve() leaves the object itself.
    assert get_widths([Broken(7), [250]]) == {7: 250.0}
    # The outside reference class resolves through its document; without one it gives None.
    assert get_widths([1, PDFObjRef(None, 3), [9]]) == {1: 9.0}
    with pytest.raises(ValueError, match="lookup failed"):
        get_widths([Hostile()])
    # Only the outermost object is resolved.
    with pytest.raises(TypeError, match="^unsupported PDF object type$"):
        get_widths([1, [Ref(500)]])
