"""The LAParams class: defaults, conversion on construction and assignment, repr, deletion."""
import inspect
import math

import numpy as np
import pytest

import _veltrin
from _veltrin import LAParams

FIELDS = ["line_overlap", "char_margin", "line_margin", "word_margin", "boxes_flow",
          "detect_vertical", "all_texts"]
DEFAULT_REPR = ("LAParams(line_overlap=0.5, char_margin=2, line_margin=0.5, word_margin=0.1, "
                "boxes_flow=Some(0.5), detect_vertical=false, all_texts=false)")


def values(p):
    return [getattr(p, name) for name in FIELDS]


def test_defaults_and_repr():
    p = LAParams()
    assert values(p) == [0.5, 2.0, 0.5, 0.1, 0.5, False, False]
    assert [type(v) for v in values(p)] == [float] * 5 + [bool] * 2
    assert repr(p) == DEFAULT_REPR


def test_class_sits_after_the_version_and_documents_itself():
    names = list(vars(_veltrin))
    assert names.index("LAParams") == names.index("__version__") + 1
    assert LAParams.__doc__ == ("Layout analysis parameters.\n\n"
                                "Controls how characters are grouped into lines, words, and text boxes.")
    sig = inspect.signature(LAParams)
    assert list(sig.parameters) == FIELDS
    assert [p.default for p in sig.parameters.values()] == [0.5, 2.0, 0.5, 0.1, 0.5, False, False]


def test_arguments_by_position_and_keyword():
    p = LAParams(0.25, 3, 1.5, 0.2, None, True, True)
    assert values(p) == [0.25, 3.0, 1.5, 0.2, None, True, True]
    assert type(p.char_margin) is float
    q = LAParams(all_texts=True, boxes_flow=-1)
    assert values(q) == [0.5, 2.0, 0.5, 0.1, -1.0, False, True]


@pytest.mark.parametrize("kwargs, shown", [
    ({"boxes_flow": None}, "boxes_flow=None"),
    ({"boxes_flow": 1}, "boxes_flow=Some(1.0)"),
    ({"char_margin": 3}, "char_margin=3,"),
    ({"boxes_flow": 1e-7}, "boxes_flow=Some(1e-7)"),
    ({"boxes_flow": 1e16}, "boxes_flow=Some(1e16)"),
    ({"boxes_flow": -0.0}, "boxes_flow=Some(-0.0)"),
    ({"line_overlap": 1e-7}, "line_overlap=0.0000001,"),
    ({"line_margin": 1e16}, "line_margin=10000000000000000,"),
    ({"word_margin": 0.1 + 0.2}, "word_margin=0.30000000000000004,"),
    ({"line_overlap": math.nan}, "line_overlap=NaN,"),
    ({"char_margin": math.inf}, "char_margin=inf,"),
    ({"line_margin": -math.inf}, "line_margin=-inf,"),
    ({"boxes_flow": math.nan}, "boxes_flow=Some(NaN)"),
    ({"boxes_flow": -math.inf}, "boxes_flow=Some(-inf)"),
    ({"detect_vertical": True, "all_texts": True}, "detect_vertical=true, all_texts=true)"),
])
def test_repr_number_forms(kwargs, shown):
    assert shown in repr(LAParams(**kwargs))


def test_assignment_converts_and_keeps_no_range():
    p = LAParams()
    p.char_margin = 3
    p.boxes_flow = 2
    p.word_margin = np.float32(0.5)
    p.detect_vertical = True
    assert values(p) == [0.5, 3.0, 0.5, 0.5, 2.0, True, False]
    assert type(p.boxes_flow) is float and type(p.word_margin) is float
    p.boxes_flow = None
    assert p.boxes_flow is None
    assert "boxes_flow=None" in repr(p)


def test_numpy_booleans_are_flags():
    p = LAParams(detect_vertical=np.bool_(True), all_texts=np.bool_(False))
    assert p.detect_vertical is True and p.all_texts is False
    p.all_texts = np.True_
    assert p.all_texts is True


@pytest.mark.parametrize("name, bad, expected", [
    ("detect_vertical", 1, "bool"),
    ("all_texts", None, "bool"),
    ("all_texts", "yes", "bool"),
    ("line_overlap", "0.5", "a number"),
    ("char_margin", None, "a number"),
    ("word_margin", [0.1], "a number"),
    ("boxes_flow", "0.5", "a number"),
])
def test_wrong_kinds_name_the_argument_and_change_nothing(name, bad, expected):
    message = f"^argument '{name}' must be {expected}, not "
    with pytest.raises(TypeError, match=message):
        LAParams(**{name: bad})
    p = LAParams(char_margin=4.0, boxes_flow=None, detect_vertical=True)
    before = values(p)
    with pytest.raises(TypeError, match=message):
        setattr(p, name, bad)
    assert values(p) == before


def test_float_conversion_errors_pass_through():
    class Broken:
        def __float__(self):
            raise ZeroDivisionError("no float here")

    p = LAParams()
    with pytest.raises(ZeroDivisionError):
        p.line_margin = Broken()
    assert p.line_margin == 0.5
    with pytest.raises(OverflowError):
        LAParams(boxes_flow=10**400)


@pytest.mark.parametrize("name", FIELDS)
def test_attributes_cannot_be_deleted(name):
    p = LAParams()
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        delattr(p, name)
    assert values(p) == values(LAParams())


def test_out_of_range_boxes_flow_is_kept_until_used():
    for v in (1.5, -2.0, math.nan, math.inf):
        p = LAParams(boxes_flow=v)
        assert p.boxes_flow == v or (math.isnan(v) and math.isnan(p.boxes_flow))


def test_subclass():
    class Tuned(LAParams):
        def __init__(self):
            super().__init__(char_margin=5)
            self.note = "tuned"

    t = Tuned()
    assert isinstance(t, LAParams)
    assert t.char_margin == 5.0 and t.note == "tuned"
    assert repr(t).startswith("LAParams(line_overlap=0.5, char_margin=5,")


def test_objects_are_independent():
    a, b = LAParams(), LAParams()
    a.line_margin = 9
    assert b.line_margin == 0.5
