import collections.abc
import fractions
import inspect
import math

import pytest

import _veltrin
from _veltrin import safe_cmyk, safe_float, safe_int, safe_matrix, safe_rect, safe_rect_list, safe_rgb


class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class FailingIndex:
    def __index__(self):
        raise RuntimeError("no index")


class Seq(collections.abc.Sequence):
    def __init__(self, items, fail_at=None, bad_len=False):
        self.items, self.fail_at, self.bad_len = items, fail_at, bad_len

    def __len__(self):
        if self.bad_len:
            raise RuntimeError("no length")
        return len(self.items)

    def __getitem__(self, i):
        if i == self.fail_at:
            raise IndexError(i)
        return self.items[i]


@pytest.mark.parametrize("value, expected", [
    (5, 5), (-(2**63), -(2**63)), (2**63 - 1, 2**63 - 1), (Index(7), 7),
    (True, None), (False, None), (5.0, None), ("5", None), (b"5", None), (None, None),
    (2**63, None), (2**70, None), ([5], None), (FailingIndex(), None), (object(), None),
])
def test_safe_int_takes_integers_only(value, expected):
    assert safe_int(value) == expected
    if expected is not None:
        assert type(safe_int(value)) is int


@pytest.mark.parametrize("value, expected", [
    (2, 2.0), (2.5, 2.5), ("2.5", 2.5), (b"2.5", 2.5), ("-1e3", -1000.0), (b"-1e3", -1000.0),
    ("+.5", 0.5), ("5.", 5.0), ("1E2", 100.0), ("1e-400", 0.0), (2**70, float(2**70)),
    (fractions.Fraction(1, 4), 0.25), (Index(3), 3.0), (float("inf"), math.inf),
    (float("-inf"), -math.inf),
    (" 2.5", None), ("2.5 ", None), ("2.5\n", None), ("1_000", None), ("abc", None), ("", None),
    (".", None), ("1e", None), ("0x10", None), (True, None), (None, None), ("inf", None),
    ("-Infinity", None), (b"INF", None), ("1e400", None), ("-1e400", None), (b"\xff1", None),
    ("\ud800", None), (2**1100, None), ([1.0], None), ({"a": 1}, None), (object(), None),
])
def test_safe_float_reads_numbers_and_numeric_text(value, expected):
    result = safe_float(value)
    assert result == expected and (expected is None or type(result) is float)


@pytest.mark.parametrize("text", ["nan", "NaN", b"-nan", float("nan")])
def test_safe_float_accepts_nan(text):
    assert math.isnan(safe_float(text))


def test_safe_rgb_and_its_arguments():
    assert safe_rgb(1, "0.5", 0.25) == (1.0, 0.5, 0.25)
    assert safe_rgb(r=1, g=2, b=3) == (1.0, 2.0, 3.0)
    assert safe_rgb(1, None, 0.5) is None
    assert safe_rgb(1, 2, True) is None
    assert all(type(v) is float for v in safe_rgb(1, 2, 3))


@pytest.mark.parametrize("values", [
    (0, 0, 1, 1), (0.5, "1.5", b"2", -3), (1, 2, 3, "x"), (1, None, 3, 4), ("nan", 1, 2, 3),
])
def test_safe_cmyk_and_safe_rect_are_one_cast(values):
    result = safe_cmyk(*values)
    assert repr(result) == repr(safe_rect(*values))
    if values == (0.5, "1.5", b"2", -3):
        assert result == (0.5, 1.5, 2.0, -3.0)


def test_safe_matrix():
    assert safe_matrix(1, 0, 0, 1, 0, 0) == (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)
    assert safe_matrix(a=1, b=2, c=3, d=4, e="5", f=b"6") == (1.0, 2.0, 3.0, 4.0, 5.0, 6.0)
    for i in range(6):
        args = [1, 0, 0, 1, 0, 0]
        args[i] = [1]
        assert safe_matrix(*args) is None


def self_containing_list():
    items = [1, 2, 3, 4]
    items.append(items)
    return items


def self_containing_dict_list():
    d = {}
    items = [1, 2, 3, 4, d]
    d["x"] = items
    return items


@pytest.mark.parametrize("value, expected", [
    ([0, 0, 612, 792], (0.0, 0.0, 612.0, 792.0)),
    ((1, 2, 3, 4, 5), (1.0, 2.0, 3.0, 4.0)),
    ([1, "2", b"3", 4.5], (1.0, 2.0, 3.0, 4.5)),
    ([1, 2, 3, 4, {"k": [None, True, b"x", "y"]}], (1.0, 2.0, 3.0, 4.0)),
    (range(4), (0.0, 1.0, 2.0, 3.0)),
    (Seq([9, 8, 7, 6]), (9.0, 8.0, 7.0, 6.0)),
    ([1, 2, 3], None),
    ([1, 2, 3, 4, object()], None),
    ([1, 2, 3, 4, {1: 2}], None),
    ([1, 2, 3, 4, "\ud800"], None),
    ([1, 2, 3, {"a": 1}], None),
    ([1, 2, 3, [4]], None),
    (self_containing_list(), None),
    (self_containing_dict_list(), None),
    (Seq([1, 2, 3, 4], fail_at=3), None),
    (Seq([1, 2, 3, 4], bad_len=True), None),
    ("1234", None),
    (b"\x01\x02\x03\x04", None),
    ({"a": 1, "b": 2, "c": 3, "d": 4}, None),
    (5, None),
])
def test_safe_rect_list_converts_the_whole_list(value, expected):
    assert safe_rect_list(value) == expected


def test_containers_that_change_while_converted():
    # A value whose conversion empties the dict it sits in must not leave the cast reading freed
    # entries.
    holder = {}

    class Shrinker:
        def __index__(self):
            holder.clear()
            return 1

    holder.update({f"k{i}": Shrinker() for i in range(20)})
    assert safe_rect_list([1, 2, 3, 4, holder]) == (1.0, 2.0, 3.0, 4.0)


def test_numpy_booleans_are_booleans():
    numpy = pytest.importorskip("numpy")
    for value in (numpy.bool_(True), numpy.bool_(False)):
        assert safe_int(value) is None
        assert safe_float(value) is None
    assert safe_int(numpy.int64(3)) == 3
    assert safe_float(numpy.float32(0.5)) == 0.5


@pytest.mark.parametrize("call", [
    lambda: safe_int(), lambda: safe_int(1, 2), lambda: safe_int(x=1),
    lambda: safe_rgb(1, 2), lambda: safe_matrix(1, 2, 3, 4, 5, 6, 7), lambda: safe_rect_list(),
])
def test_only_the_call_itself_raises(call):
    with pytest.raises(TypeError):
        call()


def test_signatures_are_the_whole_docstrings():
    expected = {
        "safe_int": "(obj)", "safe_float": "(obj)", "safe_matrix": "(a, b, c, d, e, f)",
        "safe_rgb": "(r, g, b)", "safe_cmyk": "(c, m, y, k)", "safe_rect": "(a, b, c, d)",
        "safe_rect_list": "(obj)",
    }
    for name, signature in expected.items():
        function = getattr(_veltrin, name)
        assert str(inspect.signature(function)) == signature
        assert function.__doc__ is None  # nothing beyond the signature
