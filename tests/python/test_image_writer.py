import inspect
import os
import pathlib
import threading
import zlib

import pytest

import _veltrin


def stream(attrs, data):
    return _veltrin.PDFStream(attrs, data)


JPEG = stream({"Filter": "DCTDecode"}, b"\xff\xd8jpeg")


def test_creates_nested_directories(tmp_path):
    target = tmp_path / "out" / "a" / "b"
    _veltrin.ImageWriter(str(target))
    assert target.is_dir()
    _veltrin.ImageWriter(str(target))  # an existing directory is fine

    plain = tmp_path / "plain"
    plain.write_bytes(b"")
    with pytest.raises(ValueError, match="^Failed to create ImageWriter: io error: "):
        _veltrin.ImageWriter(str(plain))
    with pytest.raises(ValueError, match="^Failed to create ImageWriter: io error: "):
        _veltrin.ImageWriter(str(plain / "below"))


@pytest.mark.parametrize("value", [b"out", None, 3, pathlib.Path("out")])
def test_output_dir_must_be_a_str(value):
    with pytest.raises(TypeError, match="output_dir"):
        _veltrin.ImageWriter(value)


def test_numbering_and_kinds(tmp_path):
    writer = _veltrin.ImageWriter(str(tmp_path))
    assert writer.export_image("Im0", JPEG) == "Im0_1.jpg"
    assert (tmp_path / "Im0_1.jpg").read_bytes() == b"\xff\xd8jpeg"
    gray = stream({}, b"wxyz")
    assert writer.export_image("Im 1/\u00e9", gray, (2, 2), 8, ["DeviceGray"]) == "Im_1___2.bmp"
    assert (tmp_path / "Im_1___2.bmp").read_bytes()[-8:] == b"yz\0\0wx\0\0"
    # Without a size there is no bitmap.
    assert writer.export_image("Im0", gray, None, 8, ("DeviceGray",)) == "Im0_3.bin"
    # A failed export uses no number and leaves the writer usable.
    bad = stream({"Filter": "FlateDecode"}, zlib.compress(b"x" * 13))
    with pytest.raises(ValueError, match=r"^Failed to export image: decode error: decoded data "
                                         r"exceeds expected size \(13 > 12\)$"):
        writer.export_image("Im0", bad, (2, 2), 8, ["DeviceRGB"])
    assert writer.export_image("", JPEG) == "image_4.jpg"
    # Each writer has its own counter.
    assert _veltrin.ImageWriter(str(tmp_path)).export_image("Im0", JPEG) == "Im0_1.jpg"


def test_the_core_stream_is_exported_not_the_python_dict(tmp_path):
    attrs = {"Filter": "DCTDecode"}
    s = stream(attrs, b"data")
    attrs["Filter"] = "FlateDecode"  # the dict the stream was made from, changed afterwards
    assert _veltrin.ImageWriter(str(tmp_path)).export_image("Im0", s) == "Im0_1.jpg"


@pytest.mark.parametrize("args, param", [
    ((b"Im0", JPEG), "name"),
    (("Im0", b"data"), "stream"),
    (("Im0", JPEG, (10,)), "srcsize"),
    (("Im0", JPEG, [10, 10]), "srcsize"),
    (("Im0", JPEG, (10, 1.5)), "srcsize"),
    (("Im0", JPEG, None, 8.0), "bits"),
    (("Im0", JPEG, None, 8, "DeviceRGB"), "colorspace"),
    (("Im0", JPEG, None, 8, [b"DeviceRGB"]), "colorspace"),
    (("Im0", JPEG, None, 8, 5), "colorspace"),
])
def test_arguments_of_the_wrong_kind(tmp_path, args, param):
    writer = _veltrin.ImageWriter(str(tmp_path))
    with pytest.raises(TypeError, match=param):
        writer.export_image(*args)
    assert os.listdir(tmp_path) == []
    assert writer.export_image("Im0", JPEG) == "Im0_1.jpg"


def test_integers_out_of_range(tmp_path):
    writer = _veltrin.ImageWriter(str(tmp_path))
    with pytest.raises(OverflowError, match="srcsize"):
        writer.export_image("Im0", JPEG, (2**31, 1))
    with pytest.raises(OverflowError, match="bits"):
        writer.export_image("Im0", JPEG, None, -2**31 - 1)


def test_keywords_and_signature(tmp_path):
    writer = _veltrin.ImageWriter(output_dir=str(tmp_path))
    name = writer.export_image(name="Im0", stream=JPEG, srcsize=None, bits=8, colorspace=None)
    assert name == "Im0_1.jpg"
    sig = inspect.signature(_veltrin.ImageWriter.export_image)
    assert list(sig.parameters) == ["self", "name", "stream", "srcsize", "bits", "colorspace"]
    assert sig.parameters["bits"].default == 8


def test_threads_share_one_counter(tmp_path):
    writer = _veltrin.ImageWriter(str(tmp_path))
    names = []

    def work():
        for _ in range(50):
            names.append(writer.export_image("Im0", JPEG))

    threads = [threading.Thread(target=work) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert sorted(names) == sorted(f"Im0_{i}.jpg" for i in range(1, 201))


def test_registered_after_the_font_group():
    names = list(vars(_veltrin))
    assert names.index("PDFFont") < names.index("ImageWriter") < names.index("extract_text")


def test_parameters_given_by_reference_are_followed(tmp_path):
    # A gray 3 x 2 image, Flate with a PNG predictor, its parameters inline (object 5), by
    # reference (6), and in an array holding a reference (7); 9 names an object that is missing.
    import pdfgen

    rows = zlib.compress(b"\0abc\0def")
    image = "/Subtype /Image /Width 3 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray "
    pdf = pdfgen.simple_pdf({
        5: (image + "/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 3 >>", rows),
        6: (image + "/Filter /FlateDecode /DecodeParms 8 0 R", rows),
        7: (image + "/Filter [/FlateDecode] /DecodeParms [8 0 R]", rows),
        8: "<< /Predictor 12 /Columns 3 >>",
        9: (image + "/Filter /FlateDecode /DecodeParms 99 0 R", rows),
    })
    doc = _veltrin.PDFDocument(pdf)
    writer = _veltrin.ImageWriter(str(tmp_path))
    names = [writer.export_image("Im", doc.getobj(n), (3, 2), 8, ["DeviceGray"]) for n in (5, 6, 7)]
    assert names == ["Im_1.bmp", "Im_2.bmp", "Im_3.bmp"]
    files = [(tmp_path / n).read_bytes() for n in names]
    assert files[0][1078:] == b"def\0abc\0" and files[1] == files[0] and files[2] == files[0]
    # A reference that leads nowhere counts as missing: the data then passes the expected size.
    with pytest.raises(ValueError, match="decoded data exceeds expected size"):
        writer.export_image("Im", doc.getobj(9), (3, 2), 8, ["DeviceGray"])


def test_the_byte_budget_is_kept_per_document(tmp_path):
    import pdfgen

    # A 2 x 2 gray bitmap file is 1078 + 2 * 4 bytes.
    image = "/Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray"
    pdf = pdfgen.simple_pdf({5: (image, b"wxyz"), 6: ("/Subtype /Image /Filter /DCTDecode", b"j")})
    first, second = _veltrin.PDFDocument(pdf), _veltrin.PDFDocument(pdf)
    writer = _veltrin.ImageWriter(str(tmp_path))
    writer._set_byte_budget(2 * 1086)
    spent = (r"^Failed to export image: invalid argument: image export budget of 2172 bytes "
             r"used up$")

    def export(doc, n=5):
        return writer.export_image("Im", doc.getobj(n), (2, 2), 8, ["DeviceGray"])

    assert [export(first), export(first)] == ["Im_1.bmp", "Im_2.bmp"]
    with pytest.raises(ValueError, match=spent):
        export(first)
    # Another document has a budget of its own ...
    assert [export(second), export(second)] == ["Im_3.bmp", "Im_4.bmp"]
    with pytest.raises(ValueError, match=spent):
        export(second)
    # ... while the first stays refused, however small its next file.
    with pytest.raises(ValueError, match=spent):
        export(first, 6)
    # Streams that carry no document share one budget.
    loose = _veltrin.PDFStream({}, b"wxyz")
    assert writer.export_image("Im", loose, (2, 2), 8, ["DeviceGray"]) == "Im_5.bmp"
    assert writer.export_image("Im", loose, (2, 2), 8, ["DeviceGray"]) == "Im_6.bmp"
    with pytest.raises(ValueError, match=spent):
        writer.export_image("Im", _veltrin.PDFStream({}, b"wxyz"), (2, 2), 8, ["DeviceGray"])
    assert len(os.listdir(tmp_path)) == 6

    # Without the test hook the budget is the run's limit.
    other = _veltrin.ImageWriter(str(tmp_path / "other"))
    assert other.export_image("Im", first.getobj(5), (2, 2), 8, ["DeviceGray"]) == "Im_1.bmp"


def test_a_stream_drawn_again_is_copied(tmp_path):
    # A JPEG whose hex text follows 100,000 blanks: decoding it makes far more than its file. The
    # budget has room for the decoding of four.
    import pdfgen

    jpeg = b"\xff\xd8 jpeg \xff\xd9"
    coded = zlib.compress(b" " * 100_000 + jpeg.hex().encode() + b">")
    pdf = pdfgen.simple_pdf({
        5: ("/Subtype /Image /Filter [/FlateDecode /ASCIIHexDecode /DCTDecode]", coded),
        6: ("/Subtype /Image /Filter /FlateDecode", b"not zlib"),
    })
    doc = _veltrin.PDFDocument(pdf)
    writer = _veltrin.ImageWriter(str(tmp_path))
    made = 100_000 + 2 * len(jpeg) + 1 + len(jpeg)
    writer._set_byte_budget(4 * made)

    def export(n, size=(8, 8)):
        return writer.export_image("Im", doc.getobj(n), size, 8, ["DeviceRGB"])

    # Decoded once, copied after: each copy counts only its file.
    names = [export(5) for _ in range(20)]
    assert names == [f"Im_{i}.jpg" for i in range(1, 21)]
    assert all((tmp_path / name).read_bytes() == jpeg for name in names)
    # A failure is given again at once, counted once.
    for _ in range(3):
        with pytest.raises(ValueError, match="incorrect header check"):
            export(6)
    # Other inputs are another export; a file removed since is not copied but made afresh.
    assert export(5, (4, 4)) == "Im_21.jpg"
    os.remove(tmp_path / "Im_1.jpg")
    assert export(5) == "Im_22.jpg"
    assert (tmp_path / "Im_22.jpg").read_bytes() == jpeg
    with pytest.raises(ValueError, match="budget of .* bytes used up"):
        export(5, (2, 2))

    # A stream without a document is decoded and counted on every export.
    loose = _veltrin.PDFStream({"Filter": ["FlateDecode", "ASCIIHexDecode", "DCTDecode"]}, coded)
    for i in range(4):
        assert writer.export_image("Im", loose, (8, 8), 8, ["DeviceRGB"]) == f"Im_{23 + i}.jpg"
    with pytest.raises(ValueError, match="budget of .* bytes used up"):
        writer.export_image("Im", loose, (8, 8), 8, ["DeviceRGB"])


def test_another_size_or_colour_space_is_exported_afresh(tmp_path):
    # The same stream drawn with other inputs gives the file a writer that never saw it gives.
    import pdfgen

    pdf = pdfgen.simple_pdf({5: ("/Subtype /Image /Filter /FlateDecode",
                                 zlib.compress(bytes(range(12))))})
    doc = _veltrin.PDFDocument(pdf)
    writer = _veltrin.ImageWriter(str(tmp_path / "drawn"))
    inputs = [((4, 3), ["DeviceGray"]), ((2, 2), ["DeviceRGB"]), ((3, 4), ["DeviceGray"]),
              ((4, 3), ["G"]), ((4, 3), ["DeviceGray"])]
    files = []
    for i, (size, space) in enumerate(inputs):
        name = writer.export_image("Im", doc.getobj(5), size, 8, space)
        fresh_dir = tmp_path / f"fresh{i}"
        fresh = _veltrin.ImageWriter(str(fresh_dir)).export_image("Im", doc.getobj(5), size, 8,
                                                                  space)
        files.append((tmp_path / "drawn" / name).read_bytes())
        assert files[-1] == (fresh_dir / fresh).read_bytes(), (size, space)
    assert len(set(files[:3])) == 3


def test_errors_name_their_file(tmp_path):
    # What stands at the next name, and the error that names it.
    writer = _veltrin.ImageWriter(str(tmp_path))
    fifo, folder = tmp_path / "Im_1.jpg", tmp_path / "Im_2.jpg"
    os.mkfifo(fifo)
    folder.mkdir()
    for path, error in ((fifo, "not a regular file"), (folder, "Is a directory")):
        with pytest.raises(ValueError) as raised:
            writer.export_image("Im", JPEG)
        assert str(raised.value) == f"Failed to export image: io error: {error}: '{path}'"
    assert writer.export_image("Im", JPEG) == "Im_3.jpg"

    plain = tmp_path / "plain"
    plain.write_bytes(b"")
    with pytest.raises(ValueError) as raised:
        _veltrin.ImageWriter(str(plain / "below"))
    assert str(raised.value) == ("Failed to create ImageWriter: io error: Not a directory: "
                                 f"'{plain / 'below'}'")


def test_a_failed_write_leaves_no_file(tmp_path):
    # Under a file-size limit of 1,000 bytes (with the signal a write past it raises ignored, so
    # that the write fails instead), every file export leaves is whole: those of at most 1,000
    # bytes are written as without the limit, the others (ten 40 x 40 gray scans, a JPEG drawn
    # twice, the second time a copy) are not there at all; no other file is left either.
    import subprocess
    import sys

    import pdfgen

    scan = "/Subtype /Image /Width 40 /Height 40 /BitsPerComponent 8 /ColorSpace /DeviceGray"
    jpeg = "/Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB " \
           "/Filter /DCTDecode"
    objects = {10 + i: (scan, bytes([i * 20]) * 1600) for i in range(10)}
    objects[20] = (jpeg, b"\xff\xd8" + b"s" * 98)
    objects[21] = (jpeg, b"\xff\xd8" + b"L" * 1498)
    names = [f"/Im{n} {n} 0 R" for n in objects]
    draws = "".join(f"q 10 0 0 10 0 0 cm /Im{n} Do Q\n" for n in [*objects, 20, 21])
    objects[4] = ("", draws)
    objects[3] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                  f"/Resources << /XObject << {' '.join(names)} >> >> >>")
    pdf = tmp_path / "scans.pdf"
    pdf.write_bytes(pdfgen.simple_pdf(objects))

    script = ("import resource, signal, sys, _veltrin\n"
              "signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n"
              "resource.setrlimit(resource.RLIMIT_FSIZE, (int(sys.argv[3]), "
              "resource.getrlimit(resource.RLIMIT_FSIZE)[1]))\n"
              "pages = _veltrin.extract_pages_with_images_from_path(sys.argv[1], sys.argv[2])\n"
              "assert len(pages) == 1\n")
    runs = {}
    for name, limit in (("whole", -1), ("limited", 1000)):
        out = tmp_path / name
        subprocess.run([sys.executable, "-c", script, str(pdf), str(out), str(limit)], check=True,
                       env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
        runs[name] = {p.name: p.read_bytes() for p in out.iterdir()}
    whole, limited = runs["whole"], runs["limited"]
    assert len(whole) == 14 and sum(len(data) > 1000 for data in whole.values()) == 12
    assert limited == {name: data for name, data in whole.items() if len(data) <= 1000}
    assert len(limited) == 2
