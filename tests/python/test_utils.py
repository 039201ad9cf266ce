import array
import inspect
import math

import pytest

import _veltrin
from _veltrin import (apply_matrix_pt, apply_matrix_rect, format_int_alpha, format_int_roman,
                      mult_matrix, reorder_text_for_output, shorten_str, translate_matrix,
                      unpad_aes)

IDENTITY = (1, 0, 0, 1, 0, 0)
# Chosen so that a * x + c * y is 2**-60 with one rounding and 0.0 with two: the products must
# be fused where the formulas fuse them.
A = 1 + 2**-30
Y = 1 + 2**-29


def floats(t):
    return type(t) is tuple and all(type(v) is float for v in t)


@pytest.mark.parametrize("call, expected", [
    (lambda: apply_matrix_pt(IDENTITY, (3.0, 4.0)), (3.0, 4.0)),
    (lambda: apply_matrix_pt((2, 1, 3, 4, 5, 6), (1, 1)), (10.0, 11.0)),
    (lambda: apply_matrix_pt((A, 0, -1, 0, 0, 0), (A, Y)), (2**-60, 0.0)),
    (lambda: mult_matrix((2, 0, 0, 2, 0, 0), (1, 0, 0, 1, 5, 7)), (2.0, 0.0, 0.0, 2.0, 5.0, 7.0)),
    (lambda: mult_matrix((1, 0, 0, 1, 5, 7), (2, 0, 0, 2, 0, 0)), (2.0, 0.0, 0.0, 2.0, 10.0, 14.0)),
    (lambda: mult_matrix((A, Y, 0, 0, 0, 0), (A, 0, -1, 0, 0, 0)), (2**-60, 0.0, 0.0, 0.0, 0.0, 0.0)),
    (lambda: mult_matrix((1, 2, 3, 4, 5, 6), (7, 8, 9, 10, 11, 12)),
     (25.0, 28.0, 57.0, 64.0, 100.0, 112.0)),
    (lambda: translate_matrix((1, 0, 0, 1, 10, 20), (1, 2)), (1.0, 0.0, 0.0, 1.0, 11.0, 22.0)),
    (lambda: translate_matrix((A, 0, -1, 0, 0, 0), (A, Y)), (A, 0.0, -1.0, 0.0, 2**-60, 0.0)),
    (lambda: apply_matrix_rect((0, 1, -1, 0, 0, 0), (0, 0, 2, 1)), (-1.0, 0.0, 0.0, 2.0)),
    (lambda: apply_matrix_rect(IDENTITY, (5, 6, 1, 2)), (1.0, 2.0, 5.0, 6.0)),
    (lambda: apply_matrix_rect(IDENTITY, (math.nan, 0, 2, 1)), (2.0, 0.0, 2.0, 1.0)),
])
def test_matrix_functions(call, expected):
    result = call()
    assert result == expected and floats(result)


@pytest.mark.parametrize("call, param", [
    (lambda: apply_matrix_pt(list(IDENTITY), (3.0, 4.0)), "m"),
    (lambda: apply_matrix_pt(IDENTITY, [3.0, 4.0]), "v"),
    (lambda: apply_matrix_pt(IDENTITY[:5], (3.0, 4.0)), "m"),
    (lambda: apply_matrix_pt(IDENTITY, (3.0, "4")), "v"),
    (lambda: mult_matrix(IDENTITY, None), "m0"),
    (lambda: mult_matrix((1, 0, 0, 1, 0, 0, 0), IDENTITY), "m1"),
    (lambda: translate_matrix(IDENTITY, (1, 2, 3)), "v"),
    (lambda: apply_matrix_rect(IDENTITY, [0, 0, 1, 1]), "rect"),
    (lambda: apply_matrix_rect(IDENTITY, (0, 0, 1)), "rect"),
])
def test_geometric_arguments_are_tuples_of_the_right_length(call, param):
    with pytest.raises(TypeError, match=f"'{param}'"):
        call()


def alpha(n):
    # Bijective base 26, as the numbering is defined.
    out = ""
    while n > 0:
        n -= 1
        out = chr(ord("a") + n % 26) + out
        n //= 26
    return out


@pytest.mark.parametrize("value, expected", [
    (1, "a"), (26, "z"), (27, "aa"), (52, "az"), (53, "ba"), (702, "zz"), (703, "aaa"),
    (4294967295, alpha(4294967295)),
])
def test_format_int_alpha(value, expected):
    assert format_int_alpha(value) == expected


@pytest.mark.parametrize("value, expected", [
    (1, "i"), (4, "iv"), (9, "ix"), (14, "xiv"), (40, "xl"), (90, "xc"), (400, "cd"), (900, "cm"),
    (1994, "mcmxciv"), (3999, "mmmcmxcix"), (2024, "mmxxiv"), (8, "viii"),
])
def test_format_int_roman(value, expected):
    assert format_int_roman(value) == expected


@pytest.mark.parametrize("call, error, message", [
    (lambda: format_int_alpha(0), ValueError, "^value must be positive$"),
    (lambda: format_int_alpha(-1), OverflowError, "value"),
    (lambda: format_int_alpha(2**32), OverflowError, "value"),
    (lambda: format_int_alpha(1.0), TypeError, "value"),
    (lambda: format_int_roman(0), ValueError, r"^value must be in range 1\.\.4000$"),
    (lambda: format_int_roman(4000), ValueError, r"^value must be in range 1\.\.4000$"),
    (lambda: format_int_roman(-1), OverflowError, "value"),
])
def test_number_formatting_refusals(call, error, message):
    with pytest.raises(error, match=message):
        call()


LETTERS = "abcdefghijklmnopqrstuvwxyz"


@pytest.mark.parametrize("s, size, expected", [
    (LETTERS, 10, "ab ... yz"),
    (LETTERS, 11, "abc ... xyz"),
    (LETTERS, 7, "a ... z"),
    (LETTERS, 5, "abcde"),
    (LETTERS, 0, ""),
    (LETTERS, 26, LETTERS),
    (LETTERS, 2**64 - 1, LETTERS),
    ("abc", 6, "abc"),
    ("é" * 10, 15, "é" * 10),
    ("é" * 20, 10, "éé ... éé"),
    ("😀" * 9, 7, "😀 ... 😀"),
    ("日本語テキスト", 3, "日本語"),
])
def test_shorten_str_counts_characters(s, size, expected):
    assert shorten_str(s, size) == expected


def test_shorten_str_arguments():
    with pytest.raises(OverflowError, match="size"):
        shorten_str("abc", -1)
    with pytest.raises(TypeError, match="'s'"):
        shorten_str(b"abc", 3)


@pytest.mark.parametrize("text, expected", [
    ("plain text", "plain text"),
    ("אבג", "גבא"),
    ("אב\nגד", "בא\nדג"),
    ("\ufefb", "\u0644\u0627"),  # an Arabic presentation form, normalised after reordering
    ("", ""),
])
def test_reorder_text_for_output(text, expected):
    assert reorder_text_for_output(text) == expected


BODY = bytes(range(12))


@pytest.mark.parametrize("data, expected", [
    (BODY + b"\x04" * 4, BODY),
    (b"\x10" * 16, b""),
    (b"\x01", b""),
    (BODY + b"\x03\x03\x03\x11", BODY + b"\x03\x03\x03\x11"),
    (BODY + b"\x00", BODY + b"\x00"),
    (BODY + b"\x03\x03\x03\x04", BODY + b"\x03\x03\x03\x04"),
    (b"\x05\x05", b"\x05\x05"),
    (b"", b""),
    (bytearray(BODY + b"\x02\x02"), BODY),
    (memoryview(BODY + b"\x02\x02"), BODY),
    (array.array("B", BODY + b"\x01"), BODY),
])
def test_unpad_aes(data, expected):
    result = unpad_aes(data)
    assert result == expected and type(result) is bytes


@pytest.mark.parametrize("data", ["text", 5, None, array.array("i", [1, 2])])
def test_unpad_aes_needs_bytes(data):
    with pytest.raises(TypeError, match="^expected bytes-like object$"):
        unpad_aes(data)


def test_signatures():
    expected = {
        "mult_matrix": "(m1, m0)", "translate_matrix": "(m, v)", "apply_matrix_pt": "(m, v)",
        "apply_matrix_rect": "(m, rect)", "format_int_alpha": "(value)",
        "format_int_roman": "(value)", "shorten_str": "(s, size)",
        "reorder_text_for_output": "(text)", "unpad_aes": "(data)",
        "Plane": "(bbox, gridsize=50)",
    }
    for name, signature in expected.items():
        assert str(inspect.signature(getattr(_veltrin, name))) == signature, name
