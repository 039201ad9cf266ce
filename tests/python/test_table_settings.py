"""Table settings, text settings, explicit lines, boxes and page geometries as the table
functions read them from plain Python values: what each refusal raises, word for word, and what
the accepted values change in the tables found."""
import re

import pytest

import _veltrin
from tablegen import BOX, edge, grid_chars, grid_rects, one_page_pdf

DOC = _veltrin.PDFDocument(one_page_pdf())
GEOMETRY = (BOX, BOX, 0.0, False)


def from_objects(settings=None, objects=None):
    objects = {"rect": grid_rects(), "char": grid_chars()} if objects is None else objects
    return _veltrin._extract_tables_from_page_objects(objects, BOX, BOX, table_settings=settings)


SETTINGS_REFUSED = [
    ([], ValueError, "table_settings must be a dict when provided"),
    ("lines", ValueError, "table_settings must be a dict when provided"),
    ({"text_settings": [1]}, ValueError, "text_settings must be a dict when provided"),
    ({"text_settings": "x"}, ValueError, "text_settings must be a dict when provided"),
    ({"text_line_dir": "RTL"}, ValueError, "Invalid text direction: RTL"),
    ({"text_settings": {"char_dir": "Ltr"}}, ValueError, "Invalid text direction: Ltr"),
    ({"text_settings": {"line_dir_rotated": "up"}}, ValueError, "Invalid text direction: up"),
    ({"explicit_vertical_lines": 5}, ValueError, "explicit lines must be a list/tuple"),
    ({"explicit_horizontal_lines": {"x0": 1}}, ValueError, "explicit lines must be a list/tuple"),
    # A str would only ever give characters to skip: the lines meant are refused, not lost.
    ({"explicit_vertical_lines": "100"}, ValueError, "explicit lines must be a list/tuple"),
    # Values of the wrong kind: the conversion's TypeError, naming the key.
    ({"snap_tolerance": None}, TypeError, "snap_tolerance"),
    ({"join_x_tolerance": "3"}, TypeError, "join_x_tolerance"),
    ({"vertical_strategy": 5}, TypeError, "vertical_strategy"),
    ({"min_words_vertical": 1.5}, TypeError, "min_words_vertical"),
    ({"text_layout": 1}, TypeError, "text_layout"),
    ({"text_keep_blank_chars": 1}, TypeError, "keep_blank_chars"),
    ({"text_settings": {"use_text_flow": None}}, TypeError, "use_text_flow"),
    ({"text_x_tolerance_ratio": None}, TypeError, "x_tolerance_ratio"),
    ({"text_settings": {"tolerance": None}}, TypeError, "tolerance"),
    ({"text_char_dir": None}, TypeError, "char_dir"),
    ({"text_split_at_punctuation": b"."}, TypeError, "split_at_punctuation"),
    ({1: 2}, TypeError, "table_settings keys must be str"),
    ({"text_settings": {1: 2}}, TypeError, "text_settings keys must be str"),
    ({"explicit_vertical_lines": [{"pts": [[0, 0], [0, 9]]}]}, TypeError, "pts"),
    ({"explicit_vertical_lines": [{"pts": "ab"}]}, TypeError, "pts"),
    ({"explicit_vertical_lines": [{"pts": None}]}, TypeError, "pts"),
    # A negative count overflows.
    ({"min_words_vertical": -1}, OverflowError, "min_words_vertical"),
    ({"min_words_horizontal": -(2**70)}, OverflowError, "min_words_horizontal"),
]


@pytest.mark.parametrize("settings, error, message", SETTINGS_REFUSED, ids=repr)
def test_refused_settings(settings, error, message):
    exact = error is ValueError
    pattern = "^%s$" % re.escape(message) if exact else re.escape(message)
    with pytest.raises(error, match=pattern) as raised:
        from_objects(settings)
    assert type(raised.value) is error
    # The document functions read their settings the same way, before any geometry.
    with pytest.raises(error, match=pattern):
        _veltrin.extract_tables_from_document(DOC, 5, settings)
    with pytest.raises(error, match=pattern):
        _veltrin._extract_tables_core(DOC, 0, BOX, BOX, table_settings=settings)


@pytest.mark.parametrize("settings", [
    None, {}, {"text_settings": None}, {"text_layout": None}, {"text_settings": {}},
    {"no_such_key": object()}, {"text_no_such_key": object()}, {"text_": None},
    {"Snap_Tolerance": None}, {"explicit_vertical_lines": None},
    {"explicit_vertical_lines": [{"x0": 1}, "abc", None, [1, 2]]},
], ids=repr)
def test_settings_that_change_nothing(settings):
    assert from_objects(settings) == from_objects() == [[["A", "B"], ["C", "D"], ["E", "F"]]]


# One cell holding A and B three points apart on one line and C four points lower: the
# tolerances decide whether A and B make one word (x, default 3) and C joins their line (y).
def cell_text(settings):
    def char(text, x, top=110.0):
        return {"text": text, "x0": x, "x1": x + 7, "top": top, "bottom": top + 12}
    chars = [char("A", 110), char("B", 120), char("C", 130, 114)]
    rects = [{"x0": 100, "x1": 200, "top": 100, "bottom": 150},
             {"x0": 200, "x1": 300, "top": 100, "bottom": 150}]
    [[[text, empty]]] = from_objects(settings, {"rect": rects, "char": chars})
    assert empty == ""
    return text


@pytest.mark.parametrize("settings, text", [
    (None, "AB\nC"),
    ({"text_x_tolerance": 1}, "A B\nC"),
    # Keys with the "text_" prefix apply one at a time: the later one wins.
    ({"text_x_tolerance": 1, "text_tolerance": 5}, "ABC"),
    ({"text_tolerance": 5, "text_x_tolerance": 1}, "A B C"),
    # Inside "text_settings" an explicit axis always wins over "tolerance".
    ({"text_settings": {"x_tolerance": 1, "tolerance": 5}}, "A B C"),
    ({"text_settings": {"tolerance": 5, "x_tolerance": 1}}, "A B C"),
    ({"text_settings": {"tolerance": 1}}, "A B\nC"),
    ({"text_settings": {"tolerance": 5}, "text_x_tolerance": 1}, "A B C"),
    ({"text_x_tolerance": 1, "text_settings": {"y_tolerance": 5}}, "A B C"),
    ({"text_settings": {"x_tolerance": 1.0, "x_tolerance_ratio": 0}}, "A B\nC"),
    ({"text_split_at_punctuation": "B"}, "A B\nC"),
    ({"text_settings": {"split_at_punctuation": "B"}, "text_split_at_punctuation": ""}, "AB\nC"),
    ({"text_layout": True}, "              \n AB           \n    C         "),
    ({"text_settings": {"layout": True}, "text_layout": False}, "AB\nC"),
    ({"text_layout": True, "text_settings": {"layout": False}}, "AB\nC"),
], ids=repr)
def test_text_settings_reach_the_cell_text(settings, text):
    assert cell_text(settings) == text


# Two horizontal lines 2 points apart at the bottom of a two-row grid: snapped into one when the
# y snap tolerance reaches them, else they leave a third, thin row.
def grid_rows(settings):
    lines = [edge(x, x, 100, 202) for x in (100, 200, 300)]
    lines += [edge(100, 300, y, y) for y in (100, 150, 200, 202)]
    [table] = from_objects(settings, {"line": lines})
    return len(table)


@pytest.mark.parametrize("settings, rows", [
    (None, 2),
    ({"snap_y_tolerance": 1}, 3),
    ({"snap_tolerance": 5, "snap_y_tolerance": 1}, 3),
    ({"snap_y_tolerance": 1, "snap_tolerance": 5}, 2),
    ({"snap_y_tolerance": True}, 3),  # a bool is a number
    ({"snap_x_tolerance": 1}, 2),
], ids=repr)
def test_a_later_key_overrides_an_earlier_one(settings, rows):
    assert grid_rows(settings) == rows


def test_length_and_strategy_settings():
    # The merged vertical edges are 150 long.
    assert from_objects({"edge_min_length": 150.5}) == []
    assert from_objects({"edge_min_length": 149.5}) == from_objects()
    assert from_objects({"vertical_strategy": "none", "horizontal_strategy": "lines"}) == []
    assert from_objects({"horizontal_strategy": "lines_strict"}) == []  # rectangles only
    lines = {"line": [edge(x, x, 100, 250) for x in (100, 200, 300)] +
             [edge(100, 300, y, y) for y in (100, 150, 200, 250)], "char": grid_chars()}
    assert from_objects({"vertical_strategy": "lines_strict"}, lines) == from_objects()


CHARS_ONLY = {"char": grid_chars()}
GRID = [[["A", "B"], ["C", "D"], ["E", "F"]]]


@pytest.mark.parametrize("vertical, horizontal, tables", [
    ([100, 200, 300], [100.0, 150, 200, 250], GRID),
    ([100, 200, True + 299], (100, 150, 200, 250), GRID),  # bools are numbers too
    # Edge dicts: orientation from the coordinates (1e-9 apart or less), or given.
    ([edge(x, x + 1e-10, 100, 250) for x in (100, 200, 300)], [100, 150, 200, 250], GRID),
    ([dict(edge(x, x, 100, 250), orientation="v") for x in (100, 200, 300)],
     [100, 150, 200, 250], GRID),
    ([dict(edge(x, x, 100, 250), orientation="h") for x in (100, 200, 300)],
     [100, 150, 200, 250], []),
    ([dict(edge(x, x, 100, 250), orientation="V") for x in (100, 200, 300)],
     [100, 150, 200, 250], GRID),
    ([edge(x, x + 1e-8, 100, 250) for x in (100, 200, 300)], [100, 150, 200, 250], []),
    # A rectangle gives its sides; curves their segments.
    ([{"object_type": "rect", "x0": 100, "x1": 300, "top": 100, "bottom": 250}, 200],
     [100, 150, 200, 250], GRID),
    ([{"pts": [(x, 100), (x, 250)]} for x in (100, 200, 300)], [100, 150, 200, 250], GRID),
    ([{"pts": ((100, 100), (100.0, 250))}, 200, 300], [100, 150, 200, 250], GRID),
    ([{"pts": []}, 100, 200, 300], [100, 150, 200, 250], GRID),
    # Skipped items: missing or non-numeric coordinates, other kinds of value.
    ([{"x0": 100}, {"x0": "a", "x1": 1, "top": 0, "bottom": 1}, "100", [100], None,
      100, 200, 300], [100, 150, 200, 250], GRID),
    ([100, 200], [100, 150, 200, 250], [[["A"], ["C"], ["E"]]]),
], ids=repr)
def test_explicit_lines(vertical, horizontal, tables):
    settings = {"explicit_vertical_lines": vertical, "explicit_horizontal_lines": horizontal}
    assert from_objects(settings, CHARS_ONLY) == tables


def test_explicit_edge_keeps_width_and_height_as_given():
    # An edge's own width and height are not what places it: a vertical edge with a bogus
    # width still counts, and a non-numeric width falls back to x1 - x0.
    lines = [dict(edge(x, x, 100, 250), width=w, height="tall")
             for x, w in ((100, 50), (200, "wide"), (300, -3))]
    settings = {"explicit_vertical_lines": lines,
                "explicit_horizontal_lines": [100, 150, 200, 250]}
    assert from_objects(settings, CHARS_ONLY) == GRID


BAD_GEOMETRIES = [
    (5, ValueError, "geometries must be a list/tuple"),
    (None, ValueError, "geometries must be a list/tuple"),
    ({"page_bbox": BOX}, ValueError, "geometries must be a list/tuple"),
    ([5], ValueError, "geometry must be a dict or 4-item sequence"),
    ([None], ValueError, "geometry must be a dict or 4-item sequence"),
    ([(BOX, BOX, 0.0)], ValueError, "geometry must be a 4-item sequence"),
    ([[BOX, BOX, 0.0, False, None]], ValueError, "geometry must be a 4-item sequence"),
    ([{"mediabox": BOX}], ValueError, "geometry missing page_bbox"),
    ([{"page_bbox": BOX}], ValueError, "geometry missing mediabox"),
    ([{"page_bbox": (0, 0, 10), "mediabox": BOX}], ValueError,
     "page_bbox must be a 4-tuple/list of floats"),
    ([{"page_bbox": "abcd", "mediabox": BOX}], ValueError,
     "page_bbox must be a 4-tuple/list of floats"),
    ([{"page_bbox": BOX, "mediabox": (0, 0, 1, "1")}], ValueError,
     "mediabox must be a 4-tuple/list of floats"),
    ([(BOX, {1: 2}, 0.0, False)], ValueError, "mediabox must be a 4-tuple/list of floats"),
    ([(None, BOX, 0.0, False)], ValueError, "page_bbox must be a 4-tuple/list of floats"),
    # The doctop and the crop flag are converted before the boxes are parsed.
    ([(None, BOX, "0", False)], TypeError, "initial_doctop"),
    ([(None, BOX, 0.0, 0)], TypeError, "force_crop"),
    ([{"page_bbox": None, "mediabox": BOX, "initial_doctop": None}], TypeError,
     "initial_doctop"),
    ([{"page_bbox": BOX, "mediabox": BOX, "force_crop": 1}], TypeError, "force_crop"),
]


@pytest.mark.parametrize("geometries, error, message", BAD_GEOMETRIES, ids=repr)
def test_refused_geometries(geometries, error, message):
    pattern = "^%s$" % re.escape(message) if error is ValueError else re.escape(message)
    with pytest.raises(error, match=pattern):
        _veltrin.extract_tables_from_document(DOC, geometries)


@pytest.mark.parametrize("geometry", [
    GEOMETRY, [BOX, BOX, 0.0, False], (list(BOX), list(BOX), 0, False),
    {"page_bbox": BOX, "mediabox": BOX}, {"page_bbox": list(BOX), "mediabox": BOX,
                                          "initial_doctop": 3, "force_crop": True},
    ((0, 0, 612.0, 792), (0, 0, 612, 792), 0.0, False),
], ids=repr)
def test_accepted_geometries(geometry):
    assert _veltrin.extract_tables_from_document(DOC, [geometry]) == [GRID]
    assert _veltrin.extract_tables_from_document(DOC, (geometry,)) == [GRID]


def test_boxes_of_the_page_objects_function():
    for box in ([0, 0, 612, 792], (0, 0, 612, 792), (0.0, 0, 612, 792.0)):
        assert from_objects() == _veltrin._extract_tables_from_page_objects(
            {"rect": grid_rects(), "char": grid_chars()}, box, box)
    for box in [(0, 0, 10), "abcd", None, (0, 0, 10, "x"), {0: 0, 1: 0, 2: 0, 3: 0}, 5]:
        with pytest.raises(ValueError, match="^page_bbox must be a 4-tuple/list of floats$"):
            _veltrin._extract_tables_from_page_objects({}, box, BOX)
        with pytest.raises(ValueError, match="^mediabox must be a 4-tuple/list of floats$"):
            _veltrin._extract_tables_from_page_objects({}, BOX, box)


def test_order_of_refusals():
    # Settings first, then the layout parameters, then the geometries.
    bad_laparams = _veltrin.LAParams(boxes_flow=2.0)
    boxes_flow = "^boxes_flow should be None, or a number between -1 and \\+1$"
    with pytest.raises(ValueError, match="table_settings"):
        _veltrin.extract_tables_from_document(DOC, 5, [], bad_laparams)
    with pytest.raises(ValueError, match=boxes_flow):
        _veltrin.extract_tables_from_document(DOC, 5, None, bad_laparams)
    with pytest.raises(ValueError, match=boxes_flow):
        _veltrin._extract_tables_core(DOC, 0, BOX, BOX, laparams=bad_laparams)
    # Page objects: the crop flag, then the settings, then the boxes, then the objects.
    with pytest.raises(TypeError, match="force_crop"):
        _veltrin._extract_tables_from_page_objects([], None, None, table_settings=[],
                                                   force_crop=1)
    with pytest.raises(ValueError, match="table_settings"):
        _veltrin._extract_tables_from_page_objects([], None, None, table_settings=[])
    with pytest.raises(ValueError, match="page_bbox"):
        _veltrin._extract_tables_from_page_objects([], None, None)
    with pytest.raises(ValueError, match="^page objects must be a dict$"):
        _veltrin._extract_tables_from_page_objects([], BOX, BOX)
