import inspect
import os
import zlib

import pytest

import _veltrin
from _veltrin import CCITTFaxDecoder, CCITTG4Parser

FIXTURES = os.path.join(os.path.dirname(__file__), "..", "fixtures", "ccitt")
CEILING = 268435456
MAX_WIDTH = 1 << 20

# Group 4 codes (ITU-T T.6): vertical modes, pass mode and the end-of-block code.
V0, VL3, PASS = "1", "0000010", "0001"
EOFB = "000000000001" * 2


def pack(bits):
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


# Three lines of 8 pixels: white; white to 5 then black (VL3 against a white reference line,
# then V0); the same again (V0, V0 against the line above).
LINES = [V0, VL3 + V0, V0 + V0]
EXPECTED = bytes([0xFF, 0xF8, 0xF8])


@pytest.mark.parametrize("data, bytealign", [
    (pack("".join(LINES) + EOFB), False),
    (b"".join(pack(line) for line in LINES) + pack(EOFB), True),
])
def test_decoder_gives_the_coded_lines(data, bytealign):
    for reversed_, expected in ((False, EXPECTED), (True, bytes(255 - b for b in EXPECTED))):
        decoder = CCITTFaxDecoder(8, bytealign=bytealign, reversed=reversed_)
        decoder.feedbytes(data)
        assert decoder.close() == expected
        decoder.feedbytes(data)  # nothing after the end of the block
        assert decoder.close() == expected


def fixture_image():
    doc = _veltrin.PDFDocument(open(os.path.join(FIXTURES, "g4-pattern.pdf"), "rb").read())
    stream = doc.getobj(7)
    assert stream.attrs["DecodeParms"] == {"Rows": 108, "Columns": 2600, "K": -1}
    pbm = zlib.decompress(open(os.path.join(FIXTURES, "pattern.pbm.zlib"), "rb").read())
    header = b"P4\n2600 108\n"
    assert pbm.startswith(header)
    return stream.rawdata, pbm[len(header):]


def test_libtiff_image_decodes_to_its_bitmap():
    raw, bitmap = fixture_image()
    whole = CCITTFaxDecoder(2600, reversed=True)
    whole.feedbytes(raw)
    assert whole.close() == bitmap
    pieces = CCITTFaxDecoder(2600, False, True)
    for i in range(0, len(raw), 7):
        pieces.feedbytes(memoryview(raw)[i:i + 7])
    assert pieces.close() == bitmap
    parser = CCITTG4Parser(2600)
    parser.feedbytes(bytearray(raw))
    assert parser._curpos == -1 and parser._color == 1  # stopped at the end of the block


@pytest.mark.parametrize("bits, reversed_, expected", [
    ([0, 2, 0, 0, 0, 0, 0, 1], False, b"\x41"),
    ([0, 2, 0, 0, 0, 0, 0, 1], True, b"\xbe"),
    ((1,) * 9, False, b"\xff\x80"),
    ([True, False, -5], False, b"\xa0"),
    ([2**63 - 1, -(2**63)], False, b"\xc0"),
    (b"\x00\x05", False, b"\x40"),
    (bytearray(b"\x01"), True, b"\x00"),
    (memoryview(b"\x00\x00\x09"), False, b"\x20"),
    ([], False, b""),
])
def test_output_line_packs_a_line(bits, reversed_, expected):
    decoder = CCITTFaxDecoder(8, reversed=reversed_)
    decoder.output_line(0, bits)
    assert decoder.close() == expected


@pytest.mark.parametrize("bits", ["0101", 5, None, [1, "1"], [1.0], [2**63], [1, None]])
def test_output_line_refuses_other_bits(bits):
    with pytest.raises(TypeError, match="^bits must be bytes-like or a sequence of ints$"):
        CCITTFaxDecoder(8).output_line(0, bits)


def test_close_copies_and_never_clears():
    decoder = CCITTFaxDecoder(8)
    decoder.output_line(0, [1])
    first = decoder.close()
    assert decoder.close() == first == b"\x80"
    decoder.output_line(5, [0, 1])
    assert decoder.close() == b"\x80\x40" and first == b"\x80"


def test_parser_attributes():
    p = CCITTG4Parser(4)
    assert (p._curline, p._curpos, p._color) == ([1, 1, 1, 1], -1, 1)
    p._curline = (0, -128, 127)
    p._curpos = -(2**63)
    p._color = -128
    assert (p._curline, p._curpos, p._color) == ([0, -128, 127], -(2**63), -128)
    p._curline = []
    assert p._curline == []
    line = p._curline
    line.append(1)
    assert p._curline == []  # a copy


@pytest.mark.parametrize("attr, value, error", [
    ("_curline", [0, 1, 200], OverflowError),
    ("_curline", "0101", TypeError),
    ("_curline", 5, TypeError),
    ("_curline", [0, 1.0], TypeError),
    ("_curpos", 2**63, OverflowError),
    ("_curpos", 1.5, TypeError),
    ("_color", 128, OverflowError),
    ("_color", "1", TypeError),
])
def test_parser_attribute_refusals(attr, value, error):
    p = CCITTG4Parser(4)
    before = getattr(p, attr)
    with pytest.raises(error, match="value"):
        setattr(p, attr, value)
    assert getattr(p, attr) == before


@pytest.mark.parametrize("attr", ["_curline", "_curpos", "_color"])
def test_parser_attributes_cannot_be_deleted(attr):
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        delattr(CCITTG4Parser(4), attr)


def test_horizontal_mode():
    p = CCITTG4Parser(4)
    p._do_horizontal(3, 2)
    assert (p._curline, p._curpos, p._color) == ([1, 1, 1, 0], 4, 1)
    assert p._get_bits() == "1110"
    p._curpos = 1
    p._color = 0
    p._do_horizontal(1, 10)
    assert (p._curline, p._curpos) == ([1, 0, 1, 1], 4)
    p._curpos = 2
    p._do_horizontal(0, 0)
    assert p._curpos == 2


def test_vertical_and_pass_modes_against_a_reference_line():
    def parser():
        p = CCITTG4Parser(8)
        p._curline = [1, 1, 0, 0, 0, 0, 1, 1]
        p._reset_line()
        assert (p._curline, p._curpos, p._color) == ([1] * 8, -1, 1)
        return p

    p = parser()
    p._do_vertical(0)
    assert (p._get_bits(), p._color) == ("11", 0)
    p._do_vertical(0)
    assert (p._get_bits(), p._color) == ("110000", 1)
    p._do_vertical(1)
    assert (p._get_bits(), p._curpos) == ("11000011", 8)

    p = parser()
    p._do_vertical(-1)
    assert p._get_bits() == "1"
    p = parser()
    p._do_pass()
    assert (p._get_bits(), p._color) == ("111111", 1)


@pytest.mark.parametrize("curline, curpos", [
    ([1, 1, 1, 1], -1), ([1, 1, 1, 1], 5), ([1, -1, 1], 2), ([1, 10], 2),
])
def test_get_bits_raises_where_no_string_can_be_formed(curline, curpos):
    p = CCITTG4Parser(4)
    p._curline = curline
    p._curpos = curpos
    with pytest.raises(ValueError, match="_get_bits"):
        p._get_bits()


def test_get_bits_reads_digits_before_the_position():
    p = CCITTG4Parser(4)
    p._curline = [5, 9, 0, -1]
    p._curpos = 3
    assert p._get_bits() == "590"
    p._curpos = 0
    assert p._get_bits() == ""


def test_steps_on_an_empty_line_do_not_fail():
    p = CCITTG4Parser(0)
    p._do_pass()
    p._do_vertical(3)
    p._do_horizontal(2, 2)
    p._reset_line()
    p.feedbytes(b"\xff" * 4)
    assert (p._curline, p._curpos) == ([], -1)


@pytest.mark.parametrize("call, error, param", [
    (lambda: CCITTG4Parser(-1), OverflowError, "width"),
    (lambda: CCITTG4Parser(MAX_WIDTH + 1), OverflowError, "width"),
    (lambda: CCITTFaxDecoder(2**64), OverflowError, "width"),
    (lambda: CCITTFaxDecoder("8"), TypeError, "width"),
    (lambda: CCITTG4Parser(8, bytealign=1), TypeError, "bytealign"),
    (lambda: CCITTFaxDecoder(8, reversed=None), TypeError, "reversed"),
    (lambda: CCITTG4Parser(8)._do_vertical(2**31), OverflowError, "dx"),
    (lambda: CCITTG4Parser(8)._do_horizontal(-1, 0), OverflowError, "n1"),
    (lambda: CCITTG4Parser(8)._do_horizontal(0, "2"), TypeError, "n2"),
    (lambda: CCITTFaxDecoder(8).output_line(-1, []), OverflowError, "y"),
    (lambda: CCITTG4Parser(8).feedbytes("1"),
     TypeError, r"^CCITTG4Parser\.feedbytes expects a bytes-like object$"),
    (lambda: CCITTFaxDecoder(8).feedbytes([1]),
     TypeError, r"^CCITTFaxDecoder\.feedbytes expects a bytes-like object$"),
    (lambda: CCITTFaxDecoder.close(CCITTG4Parser(8)), TypeError, "incompatible"),
])
def test_argument_refusals(call, error, param):
    with pytest.raises(error, match=param):
        call()


def test_widest_lines_are_accepted():
    decoder = CCITTFaxDecoder(MAX_WIDTH)
    decoder.feedbytes(pack(V0))
    assert decoder.close() == b"\xff" * (MAX_WIDTH // 8)


def too_large(name):
    return pytest.raises(ValueError, match=f"^{name}.feedbytes failed: decode error: "
                                           f"decoded data exceeds {CEILING} bytes$")


# Each 1 bit is a vertical code that completes a whole white line of 2**20 pixels, 2**17 bytes
# packed: the ceiling holds 2048 of them.
LINES_AT_CEILING = CEILING // (MAX_WIDTH // 8)


def test_decoder_output_stops_at_the_ceiling():
    decoder = CCITTFaxDecoder(MAX_WIDTH)
    decoder.feedbytes(b"\xff" * (LINES_AT_CEILING // 8))
    assert len(decoder.close()) == CEILING
    # The output is never cleared, so everything decoded before counts.
    with too_large("CCITTFaxDecoder"):
        decoder.feedbytes(b"\x80")
    assert len(decoder.close()) == CEILING


def test_parser_decodes_at_most_the_ceiling_in_one_call():
    parser = CCITTG4Parser(MAX_WIDTH)
    with too_large("CCITTG4Parser"):
        parser.feedbytes(b"\xff" * (LINES_AT_CEILING // 8 + 1))
    parser.feedbytes(b"\xff")


def test_signatures():
    for cls, signature in ((CCITTG4Parser, "(width, bytealign=False)"),
                           (CCITTFaxDecoder, "(width, bytealign=False, reversed=False)")):
        assert str(inspect.signature(cls)) == signature and not cls.__doc__
    p, d = CCITTG4Parser(1), CCITTFaxDecoder(1)
    methods = {p.feedbytes: "(data)", p._reset_line: "()", p._do_vertical: "(dx)",
               p._do_pass: "()", p._do_horizontal: "(n1, n2)", p._get_bits: "()",
               d.feedbytes: "(data)", d.output_line: "(y, bits)", d.close: "()"}
    for method, signature in methods.items():
        assert str(inspect.signature(method)) == signature
        assert not method.__doc__
