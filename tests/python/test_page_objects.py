"""Tables of a page given as dictionaries of characters, lines, rectangles and curves: what each
kind of dict gives, what is skipped without a word, and what is refused."""
import collections.abc

import pytest

import _veltrin
from tablegen import BOX, edge, grid_chars, grid_rects

GRID = [[["A", "B"], ["C", "D"], ["E", "F"]]]


def tables(objects, settings=None, **kw):
    return _veltrin._extract_tables_from_page_objects(objects, BOX, BOX, table_settings=settings,
                                                      **kw)


def grid_lines():
    """The grid as line dicts: three verticals, four horizontals."""
    return ([edge(x, x, 100, 250) for x in (100, 200, 300)] +
            [edge(100, 300, y, y) for y in (100, 150, 200, 250)])


class Seq(collections.abc.Sequence):
    """A sequence that is neither a list nor a tuple."""

    def __init__(self, items):
        self.items = list(items)

    def __len__(self):
        return len(self.items)

    def __getitem__(self, i):
        return self.items[i]


def test_rectangles_lines_and_curves_give_the_same_grid():
    assert tables({"rect": grid_rects(), "char": grid_chars()}) == GRID
    assert tables({"line": grid_lines(), "char": grid_chars()}) == GRID
    curves = [{"pts": [(l["x0"], l["top"]), (l["x1"], l["bottom"])]} for l in grid_lines()]
    assert tables({"curve": curves, "char": grid_chars()}) == GRID
    # One curve can draw the whole outline; a path of segments works like points.
    outline = {"pts": [(100, 100), (300, 100), (300, 250), (100, 250), (100, 100)]}
    inner = [{"path": [("m", (200, 100)), ("l", (200, 250))]},
             {"path": [["m", (100, 150)], ("l", (300, 150))]},
             {"path": (("m", (100, 200), (300, 200)),)}]
    assert tables({"curve": [outline] + inner, "char": grid_chars()}) == GRID
    # Every kind together, in any kind of sequence.
    mixed = {"char": tuple(grid_chars()), "line": Seq(grid_lines()[:3]),
             "rect": [edge(100, 300, 100, 250)], "curve": Seq([inner[1], inner[2]])}
    assert tables(mixed) == GRID


def test_empty_input():
    assert tables({}) == []
    assert tables({"char": [], "line": (), "rect": Seq([]), "curve": []}) == []
    assert tables({"char": grid_chars()}) == []
    # Other keys are not read.
    assert tables({"rects": 5, "rect": grid_rects(), "char": grid_chars(), "image": None}) == GRID


@pytest.mark.parametrize("objects, message", [
    ([], "page objects must be a dict"),
    (None, "page objects must be a dict"),
    ([("rect", grid_rects())], "page objects must be a dict"),
    ({"char": {}}, "char objects must be a list/tuple"),
    ({"char": None}, "char objects must be a list/tuple"),
    ({"line": 5}, "line objects must be a list/tuple"),
    ({"rect": {"x0": 1}}, "rect objects must be a list/tuple"),
    ({"curve": iter([])}, "curve objects must be a list/tuple"),
    # The kinds are read in order: a good "char" does not hide a bad "curve".
    ({"curve": 1, "char": grid_chars(), "rect": grid_rects()},
     "curve objects must be a list/tuple"),
])
def test_refused_structure(objects, message):
    with pytest.raises(ValueError, match="^%s$" % message):
        tables(objects)


def test_errors_of_a_sequence_are_passed_on():
    class Broken(Seq):
        def __getitem__(self, i):
            raise KeyError("item %d" % i)

    class NoLength(Seq):
        def __len__(self):
            raise RuntimeError("no length")

    with pytest.raises(KeyError, match="item 0"):
        tables({"rect": Broken([1])})
    # A sequence whose length cannot be read counts as empty.
    assert tables({"rect": NoLength(grid_rects()), "line": grid_lines(),
                   "char": grid_chars()}) == GRID


def test_defective_items_are_skipped():
    junk = [None, 5, "x", [1, 2], edge(1, 2, 3, None), {"x0": 1, "x1": 2, "top": 3},
            {"x0": "1", "x1": 2, "top": 3, "bottom": 4}]
    chars = grid_chars() + [dict(c, text=t) for c, t in zip(grid_chars(), [5, None, [b"A"]])]
    chars += [{"text": "Z", "x0": 110, "x1": 117, "top": 110}, {"x0": 110}, 3]
    chars.append({"text": "\ud800", "x0": 110, "x1": 117, "top": 110, "bottom": 122})
    objects = {"char": chars, "rect": grid_rects() + junk, "line": junk,
               "curve": junk + [{"pts": [(0, 0)]}, {"pts": 5, "path": None}]}
    assert tables(objects) == GRID


def test_lookup_errors_of_an_item_are_dropped():
    class Loud(float):
        def __float__(self):
            raise RuntimeError("no float")

    chars = grid_chars()
    chars[0] = dict(chars[0], width=Loud(1.0), size=Loud(2.0))
    rects = grid_rects() + [dict(edge(0, 1, 0, 1), x0=Loud(0))]
    assert tables({"char": chars, "rect": rects}) == GRID


def cell(chars, settings=None):
    rects = [edge(100, 200, 100, 150), edge(200, 300, 100, 150)]
    [[[text, empty]]] = tables({"rect": rects, "char": chars}, settings)
    assert empty == ""
    return text


def char(text, x=110.0, **extra):
    return dict({"text": text, "x0": x, "x1": x + 7, "top": 110.0, "bottom": 122.0}, **extra)


@pytest.mark.parametrize("upright, text", [
    (True, "AB"), (None, "AB"), (0, "AB"), ("no", "AB"), (False, "A B"),
])
def test_only_a_bool_false_makes_a_character_not_upright(upright, text):
    # A character of another orientation is read apart from the upright ones.
    extra = {} if upright is None else {"upright": upright}
    assert cell([char("A"), char("B", 120, **extra)]) == text


def test_character_size_defaults_to_zero():
    # With a tolerance ratio the word gap allowed is ratio * size: 0 without a size.
    ratio = {"text_x_tolerance_ratio": 1}
    assert cell([char("A"), char("B", 120)], ratio) == "A B"
    assert cell([char("A", size=10), char("B", 120, size=10)], ratio) == "AB"
    # The gap is measured against the earlier character's size.
    assert cell([char("A", size="10"), char("B", 120, size=10)], ratio) == "A B"


@pytest.mark.parametrize("text, expected", [
    (b"\xff", "\ufffd"), (b"ok", "ok"), ("\u00e9t\u00e9", "\u00e9t\u00e9"),
    (b"\xc3\xa9", "\u00e9"), (bytearray(b"no"), ""),
])
def test_character_text_kinds(text, expected):
    assert cell([char(text)]) == expected


def test_text_is_interned_once_per_call():
    # Many characters sharing a text and many with their own: the texts come back intact.
    many = [char("xy"[i % 2], 101 + i * 0.05) for i in range(1500)]
    assert set(cell(many)) <= {"x", "y", " "}
    words = [char("w%d" % i, 101 + i * 0.01, top=110 + i * 0.001) for i in range(300)]
    assert "w299" in cell(words)


@pytest.mark.parametrize("dy, horizontal", [(0, True), (1e-17, True), (1e-15, False)])
def test_line_orientation_uses_the_machine_epsilon(dy, horizontal):
    # A grid of two rows from y 0 to 100 whose top line runs from top 0 to bottom dy: not flat
    # within 2.2e-16, it counts as vertical, and the first row loses its top.
    lines = [edge(x, x, 0, 100) for x in (100, 200, 300)]
    lines += [edge(100, 300, 0, dy), edge(100, 300, 50, 50), edge(100, 300, 100, 100)]
    chars = [dict(c, top=c["top"] - 100, bottom=c["bottom"] - 100) for c in grid_chars()]
    rows = [["A", "B"], ["C", "D"]] if horizontal else [["C", "D"]]
    assert tables({"line": lines, "char": chars}) == [rows]


def test_rectangle_sizes_are_not_read():
    rects = [dict(r, width=-5, height="x") for r in grid_rects()]
    assert tables({"rect": rects, "char": grid_chars()}) == GRID


def test_curve_points():
    base = [l for l in grid_lines() if l["x0"] != 200]
    pts_cases = [
        ({"pts": [(200, 100), (200, 250)]}, True),
        ({"pts": ((200.0, 100), (200, 175), (200, 250))}, True),
        # Too few points in "pts": "path" is read instead.
        ({"pts": [(200, 100)], "path": [("m", (200, 100)), ("l", (200, 250))]}, True),
        ({"pts": [], "path": [(b"m", (200, 100)), (b"l", (200, 250))]}, True),
        # Points as two-element lists are not points.
        ({"pts": [[200, 100], [200, 250]]}, False),
        ({"path": [("m", [200, 100]), ("l", [200, 250])]}, False),
        ({"pts": [(200, 100), (200, "250")]}, False),
        ({"pts": [(200, 100), (200, 250, 0)]}, False),
        # "pts" with enough points wins over "path".
        ({"pts": [(0, 0), (1, 1)], "path": [("m", (200, 100)), ("l", (200, 250))]}, False),
    ]
    for curve, found in pts_cases:
        got = tables({"line": base, "curve": [curve], "char": grid_chars()})
        assert (got == GRID) is found, curve


def test_slanted_curve_segments_have_no_orientation():
    base = [l for l in grid_lines() if l["x0"] != 200]
    slanted = {"pts": [(200, 100), (200.001, 250)]}
    assert tables({"line": base, "curve": [slanted], "char": grid_chars()}) != GRID


def test_crop_and_offset_arguments():
    objects = {"rect": grid_rects(), "char": grid_chars()}
    lower = (0.0, 300.0, 612.0, 792.0)
    assert _veltrin._extract_tables_from_page_objects(objects, lower, BOX) == GRID
    assert _veltrin._extract_tables_from_page_objects(objects, lower, BOX,
                                                      force_crop=True) == []
    assert _veltrin._extract_tables_from_page_objects(objects, BOX, BOX, 5000.0, None,
                                                      True) == GRID
    with pytest.raises(TypeError, match="initial_doctop"):
        _veltrin._extract_tables_from_page_objects(objects, BOX, BOX, initial_doctop="0")
    with pytest.raises(TypeError, match="force_crop"):
        _veltrin._extract_tables_from_page_objects(objects, BOX, BOX, force_crop=None)


def test_mutating_the_input_while_it_is_read():
    # A value whose conversion empties the dict and the list it sits in reads no freed object.
    chars = grid_chars()
    rects = grid_rects()

    class Sneaky(float):
        def __float__(self):
            rects.clear()
            chars[1].clear()
            return 150.0

    rects[0] = dict(rects[0], bottom=Sneaky(150.0))
    result = tables({"rect": rects, "char": chars})
    assert isinstance(result, list)
