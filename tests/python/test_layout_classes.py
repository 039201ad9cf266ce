"""The layout item classes as a caller meets them: constructors, setters, reprs, instance
dictionaries in their order, attribute values and kinds, and what cannot be changed."""
import inspect
import types

import pytest

import _veltrin
import layoutgen as L
import textgen as g
from _veltrin import LTAnno, LTCurve, LTLine, LTRect
from pdfminer.psparser import PSLiteral

BOX_GROUP = ["x0", "y0", "x1", "y1", "width", "height", "bbox"]
PATH_TAIL = ["linewidth", "stroke", "fill", "non_stroking_color", "stroking_color"]
VARS_ORDER = {
    "LTChar": BOX_GROUP + ["adv", "size", "fontname", "matrix", "upright", "mcid", "tag", "text",
                           "non_stroking_color", "stroking_color"],
    "LTRect": BOX_GROUP + PATH_TAIL,
    "LTLine": BOX_GROUP + ["pts"] + PATH_TAIL,
    "LTCurve": BOX_GROUP + ["pts", "linewidth", "stroke", "fill", "evenodd",
                            "non_stroking_color", "stroking_color"],
    "LTAnno": ["text"],
    "LTTextLineHorizontal": BOX_GROUP,
    "LTTextBoxHorizontal": BOX_GROUP,
    "LTImage": BOX_GROUP + ["name", "srcsize", "imagemask", "bits", "colorspace"],
    "LTFigure": BOX_GROUP + ["name", "matrix"],
}


@pytest.fixture(scope="module")
def page():
    return _veltrin.extract_pages(L.rich_document())[0]


def first(page, kind):
    return L.of_kind(page, kind)[0]


@pytest.mark.parametrize("kind", sorted(VARS_ORDER))
def test_iterated_items_fill_their_instance_dictionary_in_order(page, kind):
    item = first(page, kind)
    assert list(vars(item)) == VARS_ORDER[kind]
    for name, value in vars(item).items():
        assert getattr(item, name) == value, name  # the class attribute agrees with the entry


def test_rich_page_values(page):
    ch = first(page, "LTChar")
    assert (ch.get_text(), ch.fontname, ch.size, ch.upright) == ("H", "Helvetica", 12.0, True)
    assert ch.matrix == (1.0, 0.0, 0.0, 1.0, 72.0, 700.0)
    assert (ch.mcid, ch.tag) == (7, "P")
    assert ch.non_stroking_color == [1.0, 0.0, 0.0] and ch.stroking_color == [0.5]
    assert ch.bbox[0] == 72.0 and ch.adv == pytest.approx(ch.width)
    assert "text" not in vars(type(ch)) and ch.text == "H"
    assert type(ch.ncs) is PSLiteral and ch.ncs.name == ch.graphicstate.ncs.name
    later = first(page, "LTTextBoxHorizontal")
    assert later.get_text() == "Hi there\n"

    line, rect, curve = (first(page, k) for k in ("LTLine", "LTRect", "LTCurve"))
    assert (line.p0, line.p1, line.pts) == ((100.0, 100.0), (200.0, 150.0),
                                            [(100.0, 100.0), (200.0, 150.0)])
    assert line.dashing_style == ([3.0, 1.0], 0.5) and line.linewidth == 2.0
    assert line.original_path == [("m", (100.0, 100.0)), ("l", (200.0, 150.0))]
    assert line.stroking_color == [0.0, 0.0, 1.0] and (line.mcid, line.tag) == (None, None)
    assert rect.bbox == (300.0, 300.0, 350.0, 320.0) and rect.fill and not rect.stroke
    assert rect.non_stroking_color == [0.0, 1.0, 0.0]
    assert rect.original_path[-1] == ("h",)
    assert curve.original_path[1] == ("c", (410.0, 420.0), (430.0, 440.0), (450.0, 400.0))
    assert curve.evenodd is False

    image = first(page, "LTImage")
    assert (image.name, image.srcsize, image.imagemask, image.bits, image.colorspace) == (
        "Im1", (2, 2), False, 8, ["DeviceGray"])
    form = [f for f in L.of_kind(page, "LTFigure") if f.name == "Fm1"][0]
    assert form.matrix == (1.0, 0.0, 0.0, 1.0, 5.0, 6.0)
    assert [type(i).__name__ for i in form][-1] == "LTLine"
    assert len(form) == len(list(form))
    assert "".join(c.get_text() for c in form if type(c).__name__ == "LTChar") == "In form"


def test_rects_have_no_points_and_annotations_only_text(page):
    rect = first(page, "LTRect")
    assert not hasattr(rect, "pts") and not hasattr(rect, "evenodd")
    assert not hasattr(first(page, "LTLine"), "evenodd")
    assert vars(first(page, "LTAnno")) == {"text": "\n"}


def test_graphicstate_is_a_fresh_namespace():
    chars = L.of_kind(_veltrin.extract_pages(L.rich_document())[0], "LTChar")
    state = chars[0].graphicstate
    assert isinstance(state, types.SimpleNamespace)
    assert list(vars(state)) == ["scolor", "ncolor", "ncs", "scs"]
    assert state.scolor == (0.5,) and state.ncolor == (1.0, 0.0, 0.0)
    state.scolor = "changed"
    assert chars[0].graphicstate.scolor == (0.5,)


def test_graphicstate_colours_are_the_characters_colours_as_tuples():
    # The layout device gives every character both colours and both colour-space names, so the
    # stand-ins for absent ones (0, no attribute) cannot be reached from a page.
    chars = L.of_kind(_veltrin.extract_pages(L.rich_document())[0], "LTChar")
    for ch in chars:
        state = ch.graphicstate
        assert state.scolor == tuple(ch.stroking_color)
        assert state.ncolor == tuple(ch.non_stroking_color)
        assert (state.ncs.name, state.scs.name) == (ch.ncs.name, ch.scs.name)


def test_text_of_lines_and_boxes(page):
    box = first(page, "LTTextBoxHorizontal")
    lines = list(box)
    assert len(box) == len(lines) == 1
    assert box.get_text() == "".join(line.get_text() for line in lines)
    line = lines[0]
    assert line.get_text() == "".join(item.get_text() for item in line)
    assert [type(i).__name__ for i in line][-1] == "LTAnno"
    # Two iterations: distinct objects, equal values.
    a, b = list(line), list(line)
    assert all(x is not y and vars(x) == vars(y) for x, y in zip(a, b))


def test_right_to_left_line_text_is_in_display_order():
    # Codes A, B, C map to alef, bet, gimel.
    cmap = g.tounicode_cmap(bfchars=[("41", "05D0"), ("42", "05D1"), ("43", "05D2")],
                            code_bytes=1)
    pdf = g.truetype_document(g.text_line("(ABC)"), tounicode=cmap)
    line = L.of_kind(_veltrin.extract_pages(pdf)[0], "LTTextLineHorizontal")[0]
    logical = "".join(item.get_text() for item in line)
    assert logical == "\u05d0\u05d1\u05d2\n"
    assert line.get_text() == _veltrin.reorder_text_for_output(logical) != logical


CURVE_ARGS = dict(stroke=True, fill=False, evenodd=True, stroking_color=[0, 0.5, 1],
                  non_stroking_color=0.25, dashing=([2, 1], 0.5))


@pytest.mark.parametrize("cls, pts, box, fields, rep", [
    (LTCurve, [], (0.0, 0.0, 0.0, 0.0), {"pts": []}, "LTCurve(pts=0)"),
    (LTCurve, [(3, 4), (1, 9), (2, -1)], (1.0, -1.0, 3.0, 9.0),
     {"pts": [(3.0, 4.0), (1.0, 9.0), (2.0, -1.0)], "evenodd": True}, "LTCurve(pts=3)"),
    (LTLine, [(1, 2)], (1.0, 2.0, 1.0, 2.0), {"p0": (1.0, 2.0), "p1": (1.0, 2.0)},
     "LTLine(p0=(1.0, 2.0), p1=(1.0, 2.0))"),
    (LTLine, [], (0.0, 0.0, 0.0, 0.0), {"p0": (0.0, 0.0), "p1": (0.0, 0.0)},
     "LTLine(p0=(0.0, 0.0), p1=(0.0, 0.0))"),
    (LTLine, [(0, 0), (3, 4), (9, 9)], (0.0, 0.0, 3.0, 4.0),
     {"pts": [(0.0, 0.0), (3.0, 4.0)]}, "LTLine(p0=(0.0, 0.0), p1=(3.0, 4.0))"),
    (LTRect, [(0, 0), (10, 0), (10, 5), (0, 5)], (0.0, 0.0, 10.0, 5.0), {},
     "LTRect(bbox=(0.0, 0.0, 10.0, 5.0), linewidth=1.5)"),
    (LTRect, [], (0.0, 0.0, 0.0, 0.0), {}, "LTRect(bbox=(0.0, 0.0, 0.0, 0.0), linewidth=1.5)"),
])
def test_path_constructors(cls, pts, box, fields, rep):
    item = cls(1.5, pts, **CURVE_ARGS)
    assert item.bbox == box and (item.x0, item.y0, item.x1, item.y1) == box
    assert (item.width, item.height) == (box[2] - box[0], box[3] - box[1])
    for name, value in fields.items():
        assert getattr(item, name) == value
    assert repr(item) == rep
    assert (item.linewidth, item.stroke, item.fill) == (1.5, True, False)
    assert item.stroking_color == [0.0, 0.5, 1.0] and item.non_stroking_color == [0.25]
    assert item.dashing_style == ([2.0, 1.0], 0.5)
    assert (item.original_path, item.mcid, item.tag) == (None, None, None)
    assert vars(item) == {}
    assert hasattr(item, "evenodd") == (cls is LTCurve)
    assert hasattr(item, "pts") == (cls is not LTRect)


def test_path_defaults_and_reprs_of_numbers():
    line = LTLine(2, [(1e16, 1.5e-7), (-0.0, 0.5)])
    assert repr(line) == "LTLine(p0=(1e16, 1.5e-7), p1=(-0.0, 0.5))"
    rect = LTRect(1e16, [(0, 0), (1, 1)])
    assert repr(rect) == "LTRect(bbox=(0.0, 0.0, 1.0, 1.0), linewidth=10000000000000000)"
    assert repr(LTRect(0.25, [])).endswith("linewidth=0.25)")
    assert (rect.stroke, rect.fill, rect.stroking_color, rect.dashing_style) == (
        False, False, None, None)
    assert LTCurve(1.0, [(1, 0), (0, 1)]).width == -0.0 + 1.0
    backwards = LTCurve(1.0, [(5, 5)])
    assert backwards.width == 0.0


@pytest.mark.parametrize("value, expected", [
    (None, None), (0.5, [0.5]), (1, [1.0]), ((0.1, 0.2), [0.1, 0.2]), ([1, 0, 0], [1.0, 0.0, 0.0]),
    ("red", None), ([1, "x"], None), (object(), None), ([], []),
])
def test_colours_never_fail(value, expected):
    for cls in (LTCurve, LTLine, LTRect):
        item = cls(1.0, [(0, 0)], stroking_color=value, non_stroking_color=value)
        assert item.stroking_color == expected and item.non_stroking_color == expected


@pytest.mark.parametrize("value", [[[1, 2], 0.5], ([1, 2],), ([1, 2], 0.5, 1), ("ab", 1),
                                   ([1, "x"], 0), ([1], "phase"), 5])
def test_bad_dash_pattern_is_dropped_by_constructors_and_refused_by_the_setter(value):
    for cls in (LTCurve, LTLine, LTRect):
        item = cls(1.0, [(0, 0)], dashing=value)
        assert item.dashing_style is None
        item.dashing_style = ([4], 1)
        with pytest.raises(TypeError, match="dashing_style"):
            item.dashing_style = value
        assert item.dashing_style == ([4.0], 1.0)
        item.dashing_style = None
        assert item.dashing_style is None
        with pytest.raises(AttributeError, match="^can't delete attribute$"):
            del item.dashing_style


@pytest.mark.parametrize("kwargs, name", [
    (dict(linewidth="wide", pts=[]), "linewidth"),
    (dict(linewidth=1, pts=[[0, 0]]), "pts"),
    (dict(linewidth=1, pts=[(0, 0, 0)]), "pts"),
    (dict(linewidth=1, pts="ab"), "pts"),
    (dict(linewidth=1, pts=5), "pts"),
    (dict(linewidth=1, pts=[], stroke=1), "stroke"),
    (dict(linewidth=1, pts=[], fill=None), "fill"),
    (dict(linewidth=1, pts=[], evenodd=1), "evenodd"),
])
def test_constructor_argument_errors(kwargs, name):
    for cls in (LTCurve, LTLine, LTRect):
        with pytest.raises(TypeError, match=name):
            cls(**kwargs)


def test_constructor_signatures_and_docstrings():
    params = ["linewidth", "pts", "stroke", "fill", "evenodd", "stroking_color",
              "non_stroking_color", "dashing"]
    for cls, doc in [(LTCurve, "Python wrapper for LTCurve"),
                     (LTLine, "Layout line - a straight line in the PDF."),
                     (LTRect, "Layout rectangle - a rectangle in the PDF.")]:
        assert list(inspect.signature(cls).parameters) == params
        assert cls.__doc__ == doc
        assert cls.bbox.__doc__ == "Get bounding box as (x0, y0, x1, y1)"
        assert cls.dashing_style.__doc__ == "Dashing style: (pattern, phase)"
        assert cls(1.0, [(0, 0)], True, True, False, None, None, None).fill is True
    assert LTLine.p0.__doc__ == "Start point" and LTCurve.pts.__doc__ == "Control points"
    assert LTCurve.evenodd.__doc__ == "Even-odd fill rule"


@pytest.mark.parametrize("value, expected", [
    ([["m", (0, 0)], ["l", [(1, 1)]], ["h"]], [("m", (0.0, 0.0)), ("l", (1.0, 1.0)), ("h",)]),
    ((("c", (1, 2), (3, 4), (5, 6)),), [("c", (1.0, 2.0), (3.0, 4.0), (5.0, 6.0))]),
    ([("l", ((1, 2), (3, 4)))], [("l", (1.0, 2.0), (3.0, 4.0))]),
    ([("\u00e9", (1, 2))], [("\u00e9", (1.0, 2.0))]),
    ([], []),
    (None, None),
])
def test_original_path_setter(value, expected):
    for cls in (LTCurve, LTLine, LTRect):
        item = cls(1.0, [(0, 0)])
        item.original_path = value
        assert item.original_path == expected


@pytest.mark.parametrize("value, message", [
    ([[]], "^original_path segment must contain at least a command$"),
    ([["", (0, 0)]], "^original_path command cannot be empty$"),
    ([["mm", (0, 0)]], "^original_path command must be a single character$"),
    ([["m", (0, 0)], ["lx"]], "^original_path command must be a single character$"),
    ([[1, (0, 0)]], "command"),
    ([["m", [0, 0]]], "point"),
    ([["m", (0, 0), [1, 1]]], "point"),
    ([["m", "ab"]], "point"),
    (["m"], "segment"),
    ([5], "segment"),
    ("mh", "original_path"),
    (5, "original_path"),
])
def test_original_path_errors_keep_the_old_value(value, message):
    item = LTCurve(1.0, [(0, 0)])
    item.original_path = [("h",)]
    with pytest.raises(TypeError, match=message):
        item.original_path = value
    assert item.original_path == [("h",)]
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        del item.original_path


def test_read_only_attributes_and_free_names(page):
    items = [first(page, k) for k in ("LTChar", "LTTextLineHorizontal", "LTTextBoxHorizontal",
                                      "LTImage", "LTFigure", "LTLine")]
    items += [LTAnno("x"), LTRect(1, []), page]
    for item in items:
        for name in ("bbox", "x0", "width", "linewidth", "text", "fontname", "name", "pageid"):
            if name in vars(type(item)):
                with pytest.raises(AttributeError):
                    setattr(item, name, 1)
                with pytest.raises(AttributeError):
                    delattr(item, name)
        item.note = "mine"
        assert vars(item)["note"] == "mine"
    line = LTLine(1, [(0, 0), (1, 1)])
    got = line.pts
    got.append((9, 9))
    assert line.pts == [(0.0, 0.0), (1.0, 1.0)]


def test_wrong_receiver_is_a_type_error():
    with pytest.raises(TypeError):
        LTCurve.pts.__get__(LTAnno("x"))
    with pytest.raises(TypeError):
        _veltrin.LTChar.get_text(LTAnno("x"))


def test_anno():
    anno = LTAnno("\n")
    assert (anno.text, anno.get_text(), repr(anno)) == ("\n", "\n", 'LTAnno("\\n")')
    assert not hasattr(anno, "bbox")
    assert list(inspect.signature(LTAnno).parameters) == ["text"]
    assert LTAnno.__doc__ == "Python wrapper for LTAnno (virtual annotation like spaces/newlines)"
    assert LTAnno.text.__doc__ == "The text content (space, newline, etc.)"
    assert LTAnno(text=" ").text == " "
    for bad in ((), (b"x",), (1,)):
        with pytest.raises(TypeError, match="text"):
            LTAnno(*bad)


@pytest.mark.parametrize("text, shown", [
    ("a", '"a"'), ('"', '"\\""'), ("\\", '"\\\\"'), ("\t\r\n\0", '"\\t\\r\\n\\0"'),
    ("\u00e9", '"\u00e9"'), ("\u200b", '"\\u{200b}"'), ("\x7f", '"\\u{7f}"'),
    ("\u00a0", '"\\u{a0}"'), (" ", '" "'),
])
def test_string_debug_form(text, shown):
    assert repr(LTAnno(text)) == f"LTAnno({shown})"


def test_char_repr_and_docstrings(page):
    ch = first(page, "LTChar")
    assert repr(ch) == 'LTChar("H", fontname="Helvetica")'
    cls = _veltrin.LTChar
    assert cls.__doc__ == "Layout character - a single character with position and font info."
    assert cls.bbox.__doc__ == "Get bounding box as (x0, y0, x1, y1)"
    assert cls.tag.__doc__ == 'Marked Content tag (e.g., "P", "Span", "H1")'
    assert cls.get_text.__doc__ == "Get the character text"
    assert not _veltrin.LTImage.bbox.__doc__ and not cls.x0.__doc__
    for name, doc in [("LTTextLineHorizontal", "Layout text line - horizontal."),
                      ("LTTextLineVertical", "Layout text line - vertical."),
                      ("LTTextBoxHorizontal", "Layout text box - horizontal."),
                      ("LTTextBoxVertical", "Layout text box - vertical."),
                      ("LTImage", "Layout image."), ("LTFigure", "Layout figure (Form XObject)."),
                      ("LTPage", "Layout page - result of processing a PDF page.")]:
        assert getattr(_veltrin, name).__doc__ == doc
        with pytest.raises(TypeError):
            getattr(_veltrin, name)()


def test_vertical_text_classes():
    ucs = g.tounicode_cmap(bfranges=[("0003", "0005", "0041")])
    pdf = g.type0_document(g.text_line("<000300040005>", x=300, size=10), encoding="Identity-V",
                           tounicode=ucs)
    page = _veltrin.extract_pages(pdf, laparams=_veltrin.LAParams(detect_vertical=True))[0]
    boxes = L.of_kind(page, "LTTextBoxVertical")
    lines = L.of_kind(page, "LTTextLineVertical")
    assert boxes and lines
    assert list(vars(boxes[0])) == BOX_GROUP and list(vars(lines[0])) == BOX_GROUP
    assert boxes[0].get_text() == "".join(line.get_text() for line in boxes[0])
    assert boxes[0].get_text() == "ABC\n"
