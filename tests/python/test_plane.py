import collections.abc
import gc
import random
import weakref

import pytest

import _veltrin
from _veltrin import Plane


class Box:
    def __init__(self, bbox):
        self.bbox = bbox

    def __repr__(self):
        return f"Box{self.bbox}"


class Coords:
    def __init__(self, x0, y0, x1, y1):
        self.x0, self.y0, self.x1, self.y1 = x0, y0, x1, y1


class AlwaysEqual(Box):
    def __eq__(self, other):
        return True

    __hash__ = object.__hash__


def plane_with(*objs):
    plane = Plane((0, 0, 100, 100))
    for obj in objs:
        plane.add(obj)
    return plane


@pytest.mark.parametrize("query, found", [
    ((20, 20, 30, 30), False),   # touches the corner
    ((0, 0, 10, 10), False),     # touches the other corner
    ((20, 0, 30, 100), False),   # touches an edge
    ((19, 19, 30, 30), True),
    ((12, 12, 13, 13), True),    # inside
    ((0, 0, 100, 100), True),    # contains it
    ((15, -5, 16, 10.0001), True),
])
def test_find_needs_strict_overlap(query, found):
    obj = Box((10, 10, 20, 20))
    plane = plane_with(obj)
    assert plane.find(query) == ([obj] if found else [])


def test_len_and_iter_count_what_overlaps_the_planes_own_box():
    inside, straddling = Box((10, 10, 20, 20)), Box((90, 90, 110, 110))
    touching, outside = Box((100, 0, 120, 10)), Box((200, 200, 210, 210))
    plane = plane_with(inside, straddling, touching, outside)
    assert len(plane) == 2
    assert sorted(map(id, plane)) == sorted(map(id, [inside, straddling]))
    assert plane.find((199, 199, 201, 201)) == [outside]
    assert plane.find((100, 0, 101, 1)) == [touching]


def test_boxes_come_from_bbox_or_from_the_coordinates():
    by_coords = Coords(1, 1, 5, 5)
    plane = plane_with(by_coords)
    assert plane.find((2, 2, 3, 3)) == [by_coords]

    # A bbox of the wrong form falls back to the coordinates.
    for bad in ([1, 1, 5, 5], (1, 1, 5), ("a", 1, 5, 5), None, (1, 1, 5, 5, 6)):
        obj = Coords(50, 50, 60, 60)
        obj.bbox = bad
        plane = plane_with(obj)
        assert plane.find((55, 55, 56, 56)) == [obj], bad

    # Numbers of any kind that convert to floats, read as given (not reordered).
    reversed_box = Box((30, 30, 20, 20))
    plane = plane_with(reversed_box, Box((True, 1, 2, 2)))
    assert plane.find((21, 21, 29, 29)) == []
    assert plane.find((0, 0, 100, 100))[0] is reversed_box


@pytest.mark.parametrize("obj, error", [
    (Box([10, 10, 20, 20]), AttributeError),
    (object(), AttributeError),
    (Coords(1, 1, 5, None), TypeError),
    (Coords(1, "1", 5, 5), TypeError),
])
def test_objects_without_a_usable_box_are_refused(obj, error):
    plane = Plane((0, 0, 100, 100))
    with pytest.raises(error):
        plane.add(obj)
    assert plane.find((-1e9, -1e9, 1e9, 1e9)) == []


def test_extend_is_all_or_nothing():
    plane = Plane((0, 0, 100, 100))
    good = [Box((i, i, i + 1, i + 1)) for i in range(5)]
    with pytest.raises(AttributeError):
        plane.extend(good[:2] + [object()] + good[2:])
    assert len(plane) == 0 and plane.find((0, 0, 100, 100)) == []

    plane.extend(tuple(good))
    assert plane.find((0, 0, 100, 100)) == good
    more = Box((50, 50, 60, 60))
    plane.extend([more])
    plane.add(more)
    assert plane.find((55, 55, 56, 56)) == [more, more]


class FailingSequence(collections.abc.Sequence):
    def __init__(self, items, fail_len=False):
        self.items, self.fail_len = items, fail_len

    def __len__(self):
        if self.fail_len:
            raise KeyError("length")
        return len(self.items)

    def __getitem__(self, i):
        if i == 1:
            raise LookupError("item 1")
        return self.items[i]


@pytest.mark.parametrize("objs, error", [
    (iter([Box((1, 1, 2, 2))]), TypeError),
    ({Box((1, 1, 2, 2))}, TypeError),
    (Box((1, 1, 2, 2)), TypeError),
    (FailingSequence([Box((1, 1, 2, 2))] * 3), LookupError),
    (FailingSequence([], fail_len=True), KeyError),
])
def test_extend_refusals(objs, error):
    plane = Plane((0, 0, 100, 100))
    with pytest.raises(error):
        plane.extend(objs)
    assert len(plane) == 0


def test_remove_goes_by_identity():
    plane = Plane((0, 0, 100, 100))
    obj, twin = AlwaysEqual((1, 1, 2, 2)), AlwaysEqual((1, 1, 2, 2))
    assert plane.remove(obj) is False
    plane.add(obj)
    plane.add(obj)
    assert plane.remove(twin) is False
    assert plane.find((0, 0, 3, 3)) == [obj, obj]
    assert plane.remove(obj) is True
    assert plane.find((0, 0, 3, 3)) == [obj]
    assert plane.remove(obj) is True
    assert plane.remove(obj) is False
    assert plane.find((0, 0, 3, 3)) == [] and len(plane) == 0
    # An object needs no box to be removed.
    assert plane.remove(object()) is False


def test_removal_from_the_batch_and_from_single_additions():
    plane = Plane((0, 0, 100, 100))
    batch = [Box((i, 0, i + 1, 1)) for i in range(40)]
    plane.extend(batch)
    single = [Box((i, 2, i + 1, 3)) for i in range(40)]
    for obj in single:
        plane.add(obj)
    for obj in batch[::3] + single[::4]:
        assert plane.remove(obj)
    expected = [o for o in batch if o not in batch[::3]] + [o for o in single if o not in single[::4]]
    assert sorted(map(id, plane)) == sorted(map(id, expected))


def test_find_agrees_with_a_plain_search():
    rng = random.Random(7)

    def random_box():
        x, y = rng.uniform(-10, 110), rng.uniform(-10, 110)
        return (x, y, x + rng.uniform(0, 30), y + rng.uniform(0, 30))

    objs = [Box(random_box()) for _ in range(300)]
    plane = Plane((0, 0, 100, 100))
    plane.extend(objs[:200])
    for obj in objs[200:]:
        plane.add(obj)
    for obj in objs[::7]:
        plane.remove(obj)
    live = [o for i, o in enumerate(objs) if i % 7 != 0]
    for _ in range(100):
        q = random_box()
        expected = [o for o in live
                    if q[0] < o.bbox[2] and o.bbox[0] < q[2] and q[1] < o.bbox[3] and o.bbox[1] < q[3]]
        assert sorted(map(id, plane.find(q))) == sorted(map(id, expected))


def test_nan_boxes_are_never_found():
    plane = plane_with(Box((float("nan"), 0, 10, 10)))
    assert plane.find((0, 0, 100, 100)) == [] and len(plane) == 0
    assert plane_with(Box((0, 0, 10, 10))).find((float("nan"), 0, 100, 100)) == []


def test_iterators_are_snapshots():
    a, b = Box((1, 1, 2, 2)), Box((3, 3, 4, 4))
    plane = plane_with(a)
    it = iter(plane)
    plane.add(b)
    plane.remove(a)
    assert iter(it) is it
    assert list(it) == [a]
    assert next(it, "end") == "end"
    assert list(plane) == [b]
    assert type(it).__name__ == "PyPlaneIter" and not hasattr(_veltrin, "PyPlaneIter")


def test_reentering_the_plane_while_it_changes():
    plane = Plane((0, 0, 100, 100))
    seen = []

    class Peeking:
        @property
        def bbox(self):
            try:
                len(plane)
            except RuntimeError as e:
                seen.append(str(e))
            return (1, 1, 2, 2)

    class Meddling:
        @property
        def bbox(self):
            plane.add(Box((5, 5, 6, 6)))
            return (1, 1, 2, 2)

    plane.add(Peeking())
    plane.extend([Peeking()])
    assert seen == ["Already borrowed"] * 2
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        plane.add(Meddling())
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        plane.extend([Box((7, 7, 8, 8)), Meddling()])
    assert len(plane) == 2
    # Reading the plane while it is read is fine.
    assert plane.find((0, 0, 3, 3)) and list(plane)


def test_the_plane_keeps_its_objects_and_is_collected_with_them():
    plane = Plane((0, 0, 100, 100))
    obj = Box((1, 1, 2, 2))
    ref = weakref.ref(obj)
    plane.add(obj)
    plane.remove(obj)
    del obj
    gc.collect()
    assert ref() is not None  # removal only marks the entry

    # A cycle through the plane, its objects and an iterator is collected.
    obj = ref()
    obj.plane = plane
    obj.it = iter(plane_with(obj))
    plane_ref = weakref.ref(plane)
    del plane, obj
    gc.collect()
    assert ref() is None and plane_ref() is None


@pytest.mark.parametrize("call, error, param", [
    (lambda: Plane([0, 0, 1, 1]), TypeError, "bbox"),
    (lambda: Plane((0, 0, 1)), TypeError, "bbox"),
    (lambda: Plane((0, 0, 1, 1), gridsize=2**31), OverflowError, "gridsize"),
    (lambda: Plane((0, 0, 1, 1), gridsize="50"), TypeError, "gridsize"),
    (lambda: Plane((0, 0, 1, 1)).find([0, 0, 1, 1]), TypeError, "bbox"),
])
def test_argument_refusals(call, error, param):
    with pytest.raises(error, match=param):
        call()


def test_constructor_accepts_any_grid_size_in_range():
    for gridsize in (-(2**31), 0, 2**31 - 1):
        assert len(Plane((0, 0, 1, 1), gridsize)) == 0
