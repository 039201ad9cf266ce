"""The CMap classes and the loader of CMap data files: the search through CMAP_PATH and the
stand-in package's cmap folder, containment of names, the file format and its errors."""

import gc
import gzip
import inspect
import os
import re
import sys
import types
import weakref
import zlib

import pytest

import _veltrin
from _veltrin import CMap, CMapDB, IdentityCMap, IdentityCMapByte, UnicodeMap
from cmap_files import PACKAGE_CMAP_DIR, package_cmap, write_cmap


@pytest.fixture
def cmap_dir(tmp_path, monkeypatch):
    directory = tmp_path / "cmaps"
    directory.mkdir()
    monkeypatch.setenv("CMAP_PATH", str(directory))
    return directory


# --- identity maps --------------------------------------------------------------------------


def test_identity_names_read_no_file(monkeypatch):
    # Not even the package is needed for them.
    monkeypatch.setitem(sys.modules, "pdfminer", None)
    cmap = CMapDB.get_cmap("Identity-V")
    assert type(cmap) is IdentityCMap
    assert cmap.decode(b"\x00\x41\x01") == (65,)
    for name in ("Identity-H", "DLIdent-H", "DLIdent-V"):
        assert type(CMapDB.get_cmap(name)) is IdentityCMap
    byte_map = CMapDB.get_cmap("OneByteIdentityV")
    assert type(byte_map) is IdentityCMapByte
    assert byte_map.decode(b"\x00\x41\xff") == (0, 65, 255)


def test_nul_characters_are_dropped_by_the_loaders_only():
    assert type(CMapDB.get_cmap("OneByteIdentityH\0")) is IdentityCMapByte
    assert type(CMapDB.get_cmap("Ident\0ity-H")) is IdentityCMap
    assert CMapDB.is_identity_cmap_byte("OneByteIdentityH\0") is False
    assert CMapDB.is_identity_cmap("Identity-H\0") is False


@pytest.mark.parametrize(
    "method, name, expected",
    [
        ("is_vertical", "Foo-V", True),
        ("is_vertical", "Foo-v", False),
        ("is_vertical", "V\0", False),
        ("is_identity_cmap", "DLIdent-V", True),
        ("is_identity_cmap", "identity-H", False),
        ("is_identity_cmap_byte", "OneByteIdentityV", True),
        ("is_identity_cmap_byte", "Identity-H", False),
        ("is_cjk_2byte_cmap", "UniJIS-UCS2-H", True),
        ("is_cjk_2byte_cmap", "H", True),
        ("is_cjk_2byte_cmap", "uniJIS-UCS2-H", False),
        ("is_cjk_2byte_cmap", "UniJIS-UCS2-HW-H", False),
    ],
)
def test_name_tests(method, name, expected):
    assert getattr(CMapDB, method)(name) is expected


def test_identity_maps_alone():
    assert IdentityCMap().decode(b"\x01\x02\x03") == (0x0102,)
    assert IdentityCMap(vertical=True).decode(bytearray(b"\xff\xff")) == (0xFFFF,)
    assert IdentityCMapByte(True).decode(memoryview(b"ab")) == (97, 98)
    with pytest.raises(TypeError, match="^IdentityCMap.decode expects a bytes-like object$"):
        IdentityCMap().decode("ab")
    with pytest.raises(TypeError, match="^IdentityCMapByte.decode expects a bytes-like object$"):
        IdentityCMapByte().decode(None)
    with pytest.raises(TypeError, match="vertical"):
        IdentityCMap(1)


def test_classes_have_no_other_constructors():
    with pytest.raises(TypeError):
        CMapDB()
    with pytest.raises(TypeError, match="name"):
        CMapDB.get_cmap(5)
    with pytest.raises(TypeError, match="vertical"):
        CMapDB.get_unicode_map("Adobe-Japan1", vertical=1)


# --- empty maps -----------------------------------------------------------------------------


def test_empty_cmap():
    cmap = CMap()
    assert repr(cmap) == "<CMap: ?>"
    assert cmap.attrs == {} and cmap.code2cid == {}
    assert cmap.decode(b"abc") == ()
    assert cmap.attrs is cmap.attrs
    cmap.attrs["x"] = "y"  # the kept dict is the caller's to change
    assert cmap.attrs == {"x": "y"}
    with pytest.raises(TypeError, match="^CMap.decode expects a bytes-like object$"):
        cmap.decode("abc")


def test_empty_unicode_map():
    umap = UnicodeMap()
    assert repr(umap) == "<UnicodeMap: ?>"
    assert umap.cid2unichr == {}
    assert umap.cid2unichr is umap.cid2unichr
    assert umap.get_unichr(5) is None
    with pytest.raises(OverflowError):
        umap.get_unichr(-1)
    with pytest.raises(OverflowError):
        umap.get_unichr(2**32)
    with pytest.raises(TypeError, match="cid"):
        umap.get_unichr(1.0)


def test_caches_take_part_in_collection():
    cmap = CMap()
    cmap.attrs["self"] = cmap
    umap = UnicodeMap()
    umap.cid2unichr[0] = umap
    refs = [weakref.ref(cmap), weakref.ref(umap)]
    del cmap, umap
    gc.collect()
    assert all(r() is None for r in refs)


# --- CMap files -----------------------------------------------------------------------------

TREE = {"65": 1, "129": {"64": 633, "65": 634}, "1": {"2": {"3": 70000, "4": {"5": 4294967295}}}}


def test_decoding_a_file(cmap_dir):
    write_cmap(cmap_dir, "Test-H", {"CODE2CID": TREE, "other": [1, 2]})
    cmap = CMapDB.get_cmap("Test-H")
    assert type(cmap) is CMap
    assert repr(cmap) == "<CMap: Test-H>"
    assert cmap.attrs == {"CMapName": "Test-H"}
    # Longest match first; bytes that start no code are skipped.
    assert cmap.decode(b"\x81\x40A\x81\x41\x01\x02\x03\x01\x02\x04\x05\x99\x01\x02") == (
        633, 1, 634, 70000, 4294967295)
    assert cmap.code2cid == {65: 1, 129: {64: 633, 65: 634}, 1: {2: {3: 70000, 4: {5: 4294967295}}}}


@pytest.mark.parametrize(
    "name, is_vertical, attrs",
    [
        ("Test-V", False, {"CMapName": "Test-V"}),
        ("Test-V", None, {"CMapName": "Test-V", "WMode": "1"}),
        ("Test-V", "no", {"CMapName": "Test-V", "WMode": "1"}),
        ("Test-H", True, {"CMapName": "Test-H", "WMode": "1"}),
        ("Test-H", 0, {"CMapName": "Test-H"}),
    ],
)
def test_writing_mode(cmap_dir, name, is_vertical, attrs):
    doc = {"CODE2CID": {}}
    if is_vertical is not None:
        doc["IS_VERTICAL"] = is_vertical
    write_cmap(cmap_dir, name, doc)
    assert CMapDB.get_cmap(name).attrs == attrs


def test_nul_characters_are_dropped_from_file_names(cmap_dir):
    write_cmap(cmap_dir, "Test-H", {"CODE2CID": {"1": 2}})
    assert CMapDB.get_cmap("Te\0st-H\0").decode(b"\x01") == (2,)


# (CODE2CID as JSON text, expected code -> CID pairs or the ValueError message)
CODE_TREES = [
    ('{"007": 5}', {b"\x07": 5}),
    ('{"+7": 5}', {b"\x07": 5}),
    ('{"0000000000255": 5}', {b"\xff": 5}),
    ('{"7": 1, "7": 2}', {b"\x07": 2}),
    ('{"7": 1, "007": 2}', {b"\x07": 1}),  # "7" sorts after "007" and wins
    ('{"1": 4294967295}', {b"\x01": 4294967295}),
    ('{"1": 0, "2": -0}', {b"\x01": 0, b"\x02": 0}),
    ('{"1": {"2": {"3": {"4": 9}}}}', {b"\x01\x02\x03\x04": 9}),
    ('{}', {}),
    ('{"256": 1}', "CODE2CID key out of range: 256"),
    ('{"65535": 1}', "CODE2CID key out of range: 65535"),
    ('{"65536": 1}', "CODE2CID key is not int: 65536"),
    ('{"99999999999": 1}', "CODE2CID key is not int: 99999999999"),
    ('{"-1": 1}', "CODE2CID key is not int: -1"),
    ('{"": 1}', "CODE2CID key is not int: "),
    ('{" 1": 1}', "CODE2CID key is not int:  1"),
    ('{"1 ": 1}', "CODE2CID key is not int: 1 "),
    ('{"++1": 1}', "CODE2CID key is not int: ++1"),
    ('{"0x1": 1}', "CODE2CID key is not int: 0x1"),
    ('{"\\uff11": 1}', "CODE2CID key is not int: \uff11"),
    ('{"1": 4294967296}', "CODE2CID cid out of range"),
    ('{"1": 18446744073709551615}', "CODE2CID cid out of range"),
    ('{"1": 18446744073709551616}', "CODE2CID values must be objects or integers"),
    ('{"1": 1.0}', "CODE2CID values must be objects or integers"),
    ('{"1": 1e2}', "CODE2CID values must be objects or integers"),
    ('{"1": -1}', "CODE2CID values must be objects or integers"),
    ('{"1": "5"}', "CODE2CID values must be objects or integers"),
    ('{"1": true}', "CODE2CID values must be objects or integers"),
    ('{"1": null}', "CODE2CID values must be objects or integers"),
    ('{"1": [1]}', "CODE2CID values must be objects or integers"),
    ('[1]', "CODE2CID must be an object"),
    ('5', "CODE2CID must be an object"),
    # The first failing entry in key order is reported: "10" sorts before "2".
    ('{"2": "x", "10": 4294967296}', "CODE2CID cid out of range"),
    ('{"1": {"300": 1}}', "CODE2CID key out of range: 300"),
    # Decoding matches codes of at most four bytes; a deeper tree is refused.
    ('{"1": {"2": {"3": {"4": {"5": 1}}}}}', "CODE2CID code longer than 4 bytes"),
    ('{"1": {"2": {"3": {"4": {}}}}}', "CODE2CID code longer than 4 bytes"),
]


@pytest.mark.parametrize("tree, expected", CODE_TREES)
def test_code_tree(cmap_dir, tree, expected):
    write_cmap(cmap_dir, "T", '{"CODE2CID": %s}' % tree)
    if isinstance(expected, str):
        with pytest.raises(ValueError) as info:
            CMapDB.get_cmap("T")
        assert str(info.value) == expected
        return
    cmap = CMapDB.get_cmap("T")
    for code, cid in expected.items():
        assert cmap.decode(code) == (cid,)
    assert sum(1 for _ in walk(cmap.code2cid)) == len(expected)


def walk(tree):
    for value in tree.values():
        if isinstance(value, dict):
            yield from walk(value)
        else:
            yield value


@pytest.mark.parametrize("doc", ['{"code2cid": {}}', "[]", '"CODE2CID"', "null"])
def test_cmap_document_without_code_tree(cmap_dir, doc):
    write_cmap(cmap_dir, "T", doc)
    with pytest.raises(ValueError, match="^CODE2CID missing from CMap data$"):
        CMapDB.get_cmap("T")


def test_hostile_nesting_is_refused_without_walking_it(cmap_dir):
    depth = 100_000
    write_cmap(cmap_dir, "Deep", '{"CODE2CID": ' + '{"1": ' * depth + "1" + "}" * depth + "}")
    with pytest.raises(ValueError, match="^CODE2CID code longer than 4 bytes$"):
        CMapDB.get_cmap("Deep")
    # Deep values under keys the loader ignores are read and dropped.
    write_cmap(cmap_dir, "Deep2", '{"CODE2CID": {}, "x": ' + "[" * depth + "]" * depth + "}")
    assert CMapDB.get_cmap("Deep2").decode(b"a") == ()


def test_code2cid_fails_where_a_short_code_continues(cmap_dir):
    # "01" is read first (byte 1 -> 5), then "1" continues byte 1 with a second byte.
    write_cmap(cmap_dir, "T", '{"CODE2CID": {"01": 5, "1": {"2": 7}}}')
    cmap = CMapDB.get_cmap("T")
    assert cmap.decode(b"\x01\x02\x01") == (7, 5)
    with pytest.raises(TypeError):
        cmap.code2cid
    with pytest.raises(TypeError):  # nothing was kept
        cmap.code2cid


def test_every_load_reads_the_file_again(cmap_dir):
    write_cmap(cmap_dir, "T", {"CODE2CID": {"1": 2}})
    first = CMapDB.get_cmap("T")
    write_cmap(cmap_dir, "T", {"CODE2CID": {"1": 3}})
    second = CMapDB.get_cmap("T")
    assert first is not second
    assert (first.decode(b"\x01"), second.decode(b"\x01")) == ((2,), (3,))


# --- file format ----------------------------------------------------------------------------


def write_raw(directory, name, data):
    path = directory / (name + ".json.gz")
    path.write_bytes(data)
    return path


def test_only_the_first_gzip_member_is_read(cmap_dir):
    write_raw(cmap_dir, "T", gzip.compress(b'{"CODE2CID": {"1": 2}}  \n') + gzip.compress(b"junk"))
    assert CMapDB.get_cmap("T").decode(b"\x01") == (2,)


@pytest.mark.parametrize(
    "data",
    [
        gzip.compress(b'{"CODE2CID": {}} x'),
        gzip.compress(b'{"CODE2CID": {}'),
        gzip.compress(b'{"CODE2CID": {"1": "\xff"}}'),
        gzip.compress(b""),
        gzip.compress(b'{"CODE2CID": {}}')[:-6],
        b'{"CODE2CID": {}}',
        b"",
    ],
    ids=["trailing", "unclosed", "bad-utf8", "empty-json", "truncated-gzip", "not-gzip", "empty"],
)
def test_unreadable_files(cmap_dir, data):
    path = write_raw(cmap_dir, "T", data)
    with pytest.raises(ValueError) as info:
        CMapDB.get_cmap("T")
    assert str(info.value).startswith("failed to parse %s: " % os.path.realpath(path))


def test_decompression_stops_at_the_ceiling(cmap_dir):
    # 257 MiB of white space after the document shrink to a few hundred KiB.
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    parts = [packer.compress(b'{"CODE2CID": {"1": 2}}')]
    chunk = b" " * (1 << 20)
    parts += [packer.compress(chunk) for _ in range(257)]
    path = write_raw(cmap_dir, "Bomb", b"".join(parts) + packer.flush())
    with pytest.raises(ValueError) as info:
        CMapDB.get_cmap("Bomb")
    assert str(info.value) == "failed to parse %s: decompressed data exceeds 268435456 bytes" % (
        os.path.realpath(path))


def test_a_directory_in_place_of_the_file(cmap_dir):
    path = cmap_dir / "T.json.gz"
    path.mkdir()
    expected = "^failed to parse %s: " % re.escape(os.path.realpath(path))
    with pytest.raises(ValueError, match=expected):
        CMapDB.get_cmap("T")


@pytest.mark.skipif(os.geteuid() == 0, reason="root opens every file")
def test_a_file_that_cannot_be_opened(cmap_dir):
    path = write_cmap(cmap_dir, "T", {"CODE2CID": {}})
    os.chmod(path, 0)
    expected = "^failed to open %s: " % re.escape(os.path.realpath(path))
    with pytest.raises(ValueError, match=expected):
        CMapDB.get_cmap("T")


# --- search and containment -----------------------------------------------------------------


def test_missing_file(cmap_dir):
    with pytest.raises(KeyError) as info:
        CMapDB.get_cmap("Nope")
    assert info.value.args == ("CMap not found: Nope",)
    with pytest.raises(KeyError) as info:
        CMapDB.get_unicode_map("Nope")
    assert info.value.args == ("CMap not found: to-unicode-Nope",)


def test_names_cannot_leave_the_directory(tmp_path, monkeypatch):
    inner = tmp_path / "a" / "b"
    inner.mkdir(parents=True)
    (tmp_path / "a" / "bc").mkdir()
    monkeypatch.setenv("CMAP_PATH", str(inner))
    outside = write_cmap(tmp_path, "Outside", {"CODE2CID": {"1": 1}})
    write_cmap(tmp_path / "a" / "bc", "Sibling", {"CODE2CID": {"1": 1}})
    os.symlink(outside, inner / "Link.json.gz")
    names = ["../../Outside", str(tmp_path / "Outside"), "Link", "../bc/Sibling",
             "sub/../../bc/Sibling"]
    (inner / "sub").mkdir()
    for name in names:
        with pytest.raises(KeyError) as info:
            CMapDB.get_cmap(name)
        assert info.value.args == ("CMap not found: %s" % name,)
    # The same file by a way out of the package folder.
    monkeypatch.setenv("CMAP_PATH", "")
    with pytest.raises(KeyError):
        CMapDB.get_cmap(os.path.relpath(tmp_path / "Outside", PACKAGE_CMAP_DIR))


def test_names_may_stay_inside_the_directory(cmap_dir):
    (cmap_dir / "sub").mkdir()
    write_cmap(cmap_dir / "sub", "Inner", {"CODE2CID": {"1": 7}})
    write_cmap(cmap_dir, "Target", {"CODE2CID": {"1": 8}})
    os.symlink(cmap_dir / "Target.json.gz", cmap_dir / "Alias.json.gz")
    assert CMapDB.get_cmap("sub/Inner").decode(b"\x01") == (7,)
    assert CMapDB.get_cmap("sub/../sub/Inner").decode(b"\x01") == (7,)
    # A link within the directory is followed; the map keeps the name it was asked by.
    alias = CMapDB.get_cmap("Alias")
    assert alias.decode(b"\x01") == (8,) and alias.attrs["CMapName"] == "Alias"


def test_cmap_path_comes_before_the_package_folder(cmap_dir):
    write_cmap(cmap_dir, "Both-H", {"CODE2CID": {"1": 1}})
    with package_cmap("Both-H", {"CODE2CID": {"1": 2}}), package_cmap(
            "PackageOnly-H", {"CODE2CID": {"1": 3}}):
        assert CMapDB.get_cmap("Both-H").decode(b"\x01") == (1,)
        assert CMapDB.get_cmap("PackageOnly-H").decode(b"\x01") == (3,)


def test_empty_cmap_path_finds_nothing_there(tmp_path, monkeypatch):
    monkeypatch.setenv("CMAP_PATH", "")
    monkeypatch.chdir(tmp_path)
    write_cmap(tmp_path, "HereOnly-H", {"CODE2CID": {"1": 1}})
    with pytest.raises(KeyError, match="CMap not found: HereOnly-H"):
        CMapDB.get_cmap("HereOnly-H")
    with package_cmap("PackageOnly-H", {"CODE2CID": {"1": 3}}):
        assert CMapDB.get_cmap("PackageOnly-H").decode(b"\x01") == (3,)


def test_cmap_path_that_is_not_unicode_is_ignored(tmp_path, monkeypatch):
    odd = os.fsdecode(b"\xff")
    (tmp_path / odd).mkdir()
    write_cmap(tmp_path / odd, "OddOnly-H", {"CODE2CID": {"1": 1}})
    monkeypatch.chdir(tmp_path)
    monkeypatch.setenv("CMAP_PATH", odd)
    with pytest.raises(KeyError):
        CMapDB.get_cmap("OddOnly-H")


@pytest.mark.parametrize(
    "package, error",
    [(None, ImportError), (types.ModuleType("pdfminer"), AttributeError), ("file", TypeError)],
    ids=["not-importable", "no-file", "file-not-str"],
)
def test_every_load_needs_the_package(cmap_dir, monkeypatch, package, error):
    write_cmap(cmap_dir, "T", {"CODE2CID": {}})
    if package == "file":
        package = types.ModuleType("pdfminer")
        package.__file__ = 5
    monkeypatch.setitem(sys.modules, "pdfminer", package)
    with pytest.raises(error):
        CMapDB.get_cmap("T")
    with pytest.raises(error):
        CMapDB.get_unicode_map("T")


# --- Unicode maps ---------------------------------------------------------------------------


def test_unicode_map_file(cmap_dir):
    write_cmap(cmap_dir, "to-unicode-Adobe-Test",
               {"CID2UNICHR_H": {"1": "A", "0002": "BC", "+3": " ", "3": "\u00a0"},
                "CID2UNICHR_V": {"1": "\ufe10"}, "other": 5})
    umap = CMapDB.get_unicode_map("Adobe-\0Test")
    assert type(umap) is UnicodeMap
    assert repr(umap) == "<UnicodeMap: Adobe-Test>"
    # "3" sorts after "+3" and replaces it.
    assert umap.cid2unichr == {1: "A", 2: "BC", 3: "\u00a0"}
    assert umap.cid2unichr is umap.cid2unichr
    assert (umap.get_unichr(2), umap.get_unichr(3), umap.get_unichr(4)) == ("BC", "\u00a0", None)
    vertical = CMapDB.get_unicode_map("Adobe-Test", vertical=True)
    assert vertical.cid2unichr == {1: "\ufe10"}


@pytest.mark.parametrize(
    "doc, vertical, message",
    [
        ({"CID2UNICHR_H": {}}, True, "CID2UNICHR_V missing from Unicode map"),
        ({"CID2UNICHR_V": {}}, False, "CID2UNICHR_H missing from Unicode map"),
        ([], False, "CID2UNICHR_H missing from Unicode map"),
        ({"CID2UNICHR_H": ["A"]}, False, "CID2UNICHR must be an object"),
        ({"CID2UNICHR_H": {"x": "A"}}, False, "CID2UNICHR key is not int: x"),
        ({"CID2UNICHR_H": {"4294967296": "A"}}, False, "CID2UNICHR key is not int: 4294967296"),
        ({"CID2UNICHR_H": {"-1": "A"}}, False, "CID2UNICHR key is not int: -1"),
        ({"CID2UNICHR_H": {"1": 65}}, False, "CID2UNICHR values must be strings"),
        ({"CID2UNICHR_H": {"1": None}}, False, "CID2UNICHR values must be strings"),
        ({"CID2UNICHR_H": {"2": 65, "10": "x", "9": "y", "1x": "z"}}, False,
         "CID2UNICHR key is not int: 1x"),
    ],
)
def test_unicode_map_errors(cmap_dir, doc, vertical, message):
    write_cmap(cmap_dir, "to-unicode-T", doc)
    with pytest.raises(ValueError) as info:
        CMapDB.get_unicode_map("T", vertical)
    assert str(info.value) == message


def test_unicode_maps_ignore_identity_names(cmap_dir):
    with pytest.raises(KeyError, match="to-unicode-Identity-H"):
        CMapDB.get_unicode_map("Identity-H")
    write_cmap(cmap_dir, "to-unicode-Identity-H", {"CID2UNICHR_H": {"5": "x"}})
    assert CMapDB.get_unicode_map("Identity-H").get_unichr(5) == "x"


def test_the_font_group_follows_the_document_group():
    names = list(vars(_veltrin))
    order = ["KEYWORD_DICT_END", "CMap", "IdentityCMap", "IdentityCMapByte", "UnicodeMap",
             "CMapDB", "EncodingDB", "PDFFont", "PDFCIDFont", "name2unicode", "glyphname2unicode",
             "latin_encoding", "font_metrics", "get_widths"]
    positions = [names.index(n) for n in order]
    assert positions == sorted(positions)
    assert isinstance(vars(CMapDB)["get_cmap"], classmethod)
    assert list(inspect.signature(CMapDB.get_unicode_map).parameters) == ["name", "vertical"]
    text_signature = CMapDB.get_unicode_map.__func__.__text_signature__
    assert text_signature == "(cls, name, vertical=False)"
