"""Writes PDF files that make image export work hard: busy Group 4 fax pictures, one image drawn
again and again, coded images whose filters in front of them make far more than the picture,
failing data drawn many times before good images, pictures and JBIG2 segments that a file only
declares, large predicted images that fill the budget, large JPEGs over stored Flate layers that
decode twice the files they fill it with. Most files are small or made of repeated data; the
shared unfiltered JBIG2 globals file holds 255 MiB.

    .venv/bin/python bench/make_export_cases.py OUTDIR [NAME...]

With names, only those files are written.

Time them with build/bench/extract_images_bench (or against pdfimages -all) one file at a time;
the twins named in each description are the same drawing with cheap data. Needs Pillow and NumPy
(in .venv) for the JPEG and the dithered fax pictures.
"""
import io
import pathlib
import sys
import zlib

import numpy as np
from PIL import Image

BLANKS = 250 << 20  # spaces in front of hex data: 250 MiB, just under the decoded-size ceiling
WIDEST = 1 << 20    # the widest fax coding


def pdf(objects):
    """A PDF of the given object bodies (bytes), numbered from 1; object 1 is the catalog."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\n" % (len(objects) + 1)
    out += b"startxref\n%d\n%%%%EOF\n" % xref
    return bytes(out)


def stream(dict_body, data):
    return b"<< %s /Length %d >>\nstream\n" % (dict_body, len(data)) + data + b"\nendstream"


def document(pages, extra):
    """Pages given as (content bytes, XObject dict body); extra objects follow the page objects
    and are numbered from 3 + 2 * len(pages)."""
    n = len(pages)
    kids = b" ".join(b"%d 0 R" % (3 + 2 * i) for i in range(n))
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, n)]
    for i, (content, xobjects) in enumerate(pages):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                       b"/Resources << /XObject << %s >> >> /Contents %d 0 R >>"
                       % (xobjects, 4 + 2 * i))
        objects.append(stream(b"/Filter /FlateDecode", zlib.compress(content, 9)))
    return pdf(objects + extra)


def first_extra(pages):
    return 3 + 2 * pages


class Bits:
    def __init__(self):
        self.bits = []

    def put(self, code):
        self.bits.extend(c == "1" for c in code if c in "01")

    def bytes(self):
        return np.packbits(np.array(self.bits, dtype=np.uint8)).tobytes()


def alternating_row():
    """A row of 2^20 alternating pixels, white first: horizontal codes of white 1, black 1."""
    pair = Bits()
    pair.put("001 000111 010  001 000111 010")  # two pairs: 24 bits, three whole bytes
    return pair.bytes() * (WIDEST // 4)


def v0_row():
    """A row coded as its reference line: one V0 a change, and one more to reach the end."""
    return b"\xff" * (WIDEST // 8)


def g4_of(pixels):
    """Group 4 codes of a boolean picture (True black), from Pillow's TIFF writer."""
    # The fax coder codes 0 bits as white whatever the photometric tag (Pillow's is MinIsBlack),
    # so the black pixels go in as 1 bits.
    image = Image.fromarray(pixels).convert("1")
    buf = io.BytesIO()
    image.save(buf, "TIFF", compression="group4", tiffinfo={278: pixels.shape[0]})
    tiff = Image.open(io.BytesIO(buf.getvalue()))
    (offset,), (count,) = tiff.tag_v2[273], tiff.tag_v2[279]
    return buf.getvalue()[offset:offset + count]


def fax_image(width, height, columns, codes, filters=b"", rows=None):
    parms = b"<< /K -1 /Columns %d%s >>" % (columns, b" /Rows %d" % rows if rows else b"")
    return stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /BitsPerComponent 1 "
                  b"/ColorSpace /DeviceGray /Filter [%s /CCITTFaxDecode] "
                  b"/DecodeParms [%s%s]" % (width, height, filters,
                                            b"null " * filters.count(b"/"), parms), codes)


def draws(name, count):
    return b"q 10 0 0 10 0 0 cm /%s Do Q\n" % name * count


def drawn_through_form(image_body, count):
    """One page drawing a form `count` times; the form draws the image once."""
    extra = first_extra(1)
    form = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 100 100] "
                  b"/Resources << /XObject << /Im0 %d 0 R >> >>" % (extra + 1), draws(b"Im0", 1))
    return document([(draws(b"F0", count), b"/F0 %d 0 R" % extra)], [form, image_body])


def small_jpeg():
    rng = np.random.default_rng(7)
    buf = io.BytesIO()
    Image.fromarray(rng.integers(0, 256, (8, 8, 3), dtype=np.uint8)).save(buf, "JPEG", quality=95)
    return buf.getvalue()


def blanks_then_hex(data):
    return zlib.compress(zlib.compress(b" " * BLANKS + data.hex().encode() + b">", 9), 9)


JBIG2_PAGE = bytes.fromhex("00000001 30000100 000001CC")
JBIG2_GLOBALS = bytes.fromhex("00000000 00000000 000002AA BB")


def cases():
    rng = np.random.default_rng(2026)
    jpeg = small_jpeg()
    out = {}

    # 1. Busy fax rows: four images of 2^20 x 64, a row of alternating pixels and 63 rows of
    # V0 codes, behind two Flate filters, each drawn once; ten dithered scans without a filter;
    # a dense halftone of 646 x 761.
    codes = alternating_row() + v0_row() * 63
    packed = zlib.compress(zlib.compress(codes, 9), 9)
    extra = first_extra(1)
    images = [fax_image(WIDEST, 64, WIDEST, packed, b"/FlateDecode /FlateDecode")
              for _ in range(4)]
    names = b" ".join(b"/Im%d %d 0 R" % (i, extra + i) for i in range(4))
    out["fax-alternating"] = document(
        [(b"".join(draws(b"Im%d" % i, 1) for i in range(4)), names)], images)
    pages, images = [], []
    for i in range(10):
        pages.append((draws(b"Im0", 1), b"/Im0 %d 0 R" % (first_extra(10) + i)))
        images.append(fax_image(2480, 3508, 2480, g4_of(rng.random((3508, 2480)) < 0.5)))
    out["fax-dithered"] = document(pages, images)
    ramp = np.linspace(0.05, 0.6, 646)[None, :] * np.ones((761, 1))
    out["fax-dense"] = document([(draws(b"Im0", 1), b"/Im0 %d 0 R" % first_extra(1))],
                                [fax_image(646, 761, 646, g4_of(rng.random((761, 646)) < ramp))])

    # 2. One image drawn again and again. A one-pixel column of 2^20 rows coded 2^20 wide, its
    # first 10 rows busy (1.9 MiB of codes behind Flate), drawn 100 times through a form; twin:
    # the same white bitmap from a Flate stream.
    column = zlib.compress(alternating_row() + v0_row() * 9, 9)
    out["fax-column-x100"] = drawn_through_form(
        fax_image(1, WIDEST, WIDEST, column, b"/FlateDecode"), 100)
    white = zlib.compress(b"\xff" * WIDEST, 9)
    out["flate-column-x100"] = drawn_through_form(stream(
        b"/Type /XObject /Subtype /Image /Width 1 /Height %d /BitsPerComponent 1 "
        b"/ColorSpace /DeviceGray /Filter /FlateDecode" % WIDEST, white), 100)
    # An 8 x 8 JPEG whose hex text follows 250 MiB of blanks, behind two Flate filters, drawn
    # 1,000 times; twin: the JPEG behind Flate alone.
    out["jpeg-blanks-x1000"] = drawn_through_form(stream(
        b"/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 "
        b"/ColorSpace /DeviceRGB /Filter [/FlateDecode /FlateDecode /ASCIIHexDecode /DCTDecode]",
        blanks_then_hex(jpeg)), 1000)
    out["jpeg-flate-x1000"] = drawn_through_form(stream(
        b"/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 "
        b"/ColorSpace /DeviceRGB /Filter [/FlateDecode /DCTDecode]", zlib.compress(jpeg, 9)),
        1000)
    # A 1 x 1 ICCBased image (whose size export cannot tell) after 250 MiB of blanks, and JBIG2
    # globals behind such filters, each drawn 100 times.
    extra = first_extra(1)
    form = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 100 100] "
                  b"/Resources << /XObject << /Im0 %d 0 R >> >>" % (extra + 1), draws(b"Im0", 1))
    icc = stream(b"/N 3", b"\0" * 128)
    out["icc-blanks-x100"] = document([(draws(b"F0", 100), b"/F0 %d 0 R" % extra)], [
        form,
        stream(b"/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
               b"/ColorSpace [/ICCBased %d 0 R] /Filter [/FlateDecode /FlateDecode "
               b"/ASCIIHexDecode]" % (extra + 2), blanks_then_hex(b"\x10\x20\x30")),
        icc])
    out["jbig2-globals-blanks-x100"] = document([(draws(b"F0", 100), b"/F0 %d 0 R" % extra)], [
        form,
        stream(b"/Type /XObject /Subtype /Image /Width 8 /Height 1 /BitsPerComponent 1 "
               b"/ColorSpace /DeviceGray /Filter /JBIG2Decode "
               b"/DecodeParms << /JBIG2Globals %d 0 R >>" % (extra + 2), JBIG2_PAGE),
        stream(b"/Filter [/FlateDecode /FlateDecode /ASCIIHexDecode]",
               blanks_then_hex(JBIG2_GLOBALS))])

    # 3. Inline images have no object to remember: 1,000 inline copies of the JPEG of 2, and
    # one of them.
    data = blanks_then_hex(jpeg)
    assert b"EI" not in data
    inline = (b"q 10 0 0 10 0 0 cm BI /W 8 /H 8 /BPC 8 /CS /RGB "
              b"/F [/Fl /Fl /AHx /DCT] ID " + data + b" EI Q\n")
    out["jpeg-blanks-inline-x1000"] = document([(inline * 1000, b"")], [])
    out["jpeg-blanks-inline-x1"] = document([(inline, b"")], [])

    # 4. A bomb drawn 20 times (an 8 x 8 JPEG whose Flate-in-Flate data inflates past 256 MiB),
    # then a good JPEG, a gray image and a fax image.
    bomb = zlib.compress(zlib.compress(b"\0" * (300 << 20), 9), 9)
    extra = first_extra(1)
    rows = Bits()
    rows.put("001 00110101 010  1")  # 0111: black, then white
    rows.put("111" * 7)
    out["bomb-then-good"] = document([(
        draws(b"F0", 20) + draws(b"Im1", 1) + draws(b"Im2", 1) + draws(b"Im3", 1),
        b"/F0 %d 0 R /Im1 %d 0 R /Im2 %d 0 R /Im3 %d 0 R" % tuple(extra + i for i in range(4)))], [
        stream(b"/Type /XObject /Subtype /Form /BBox [0 0 100 100] "
               b"/Resources << /XObject << /Im0 %d 0 R >> >>" % (extra + 4), draws(b"Im0", 1)),
        stream(b"/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 "
               b"/ColorSpace /DeviceRGB /Filter /DCTDecode", jpeg),
        stream(b"/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
               b"/ColorSpace /DeviceGray", b"\x00\x40\x80\xc0"),
        fax_image(4, 8, 4, rows.bytes()),
        stream(b"/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 "
               b"/ColorSpace /DeviceRGB /Filter [/FlateDecode /FlateDecode /DCTDecode]", bomb)])

    # 5. A dithered fax picture behind Flate: 1,000 x 1,000 random pixels code to more than
    # twice their packed size. Twin: the same codes without Flate.
    dither = g4_of(rng.random((1000, 1000)) < 0.5)
    for name, filters, data in (("fax-dithered-flate", b"/FlateDecode", zlib.compress(dither)),
                                ("fax-dithered-plain", b"", dither)):
        out[name] = document([(draws(b"Im0", 1), b"/Im0 %d 0 R" % first_extra(1))],
                             [fax_image(1000, 1000, 1000, data, filters)])
    return out


def drawn_twice():
    """Three images each drawn twice, for a second run into a folder whose equal files a
    deduplicating tool hard-linked together (bench/hardlinked_rerun.py)."""
    extra = first_extra(1)
    images = [stream(b"/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
                     b"/ColorSpace /DeviceGray /Filter /FlateDecode", zlib.compress(pixels))
              for pixels in (b"\x00\x40\x80\xc0", b"\x10\x20\x30\x40", b"\xff\xee\xdd\xcc")]
    names = b" ".join(b"/Im%d %d 0 R" % (i, extra + i) for i in range(3))
    return document([(b"".join(draws(b"Im%d" % i, 1) for i in (0, 1, 2, 0, 1, 2)), names)],
                    images)


def predicted_x200():
    """200 distinct 4096 x 4096 gray images behind Flate with a PNG predictor (3.4 GB of
    bitmaps, under the 4 GiB budget): rows of type 1 (left) of a diagonal ramp."""
    side, count = 4096, 200
    extra = first_extra(1)
    images = []
    for i in range(count):
        rows = b"".join(bytes([1, (y + i) % 256]) + b"\x01" * (side - 1) for y in range(side))
        images.append(stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d "
                             b"/BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /FlateDecode "
                             b"/DecodeParms << /Predictor 15 /Columns %d >>" % (side, side, side),
                             zlib.compress(rows, 9)))
    names = b" ".join(b"/Im%d %d 0 R" % (i, extra + i) for i in range(count))
    return document([(b"".join(draws(b"Im%d" % i, 1) for i in range(count)), names)], images)


def fax_norow_inline_x1000():
    """An inline mask declared 65,536 x 32,768 (a 256 MiB bitmap) whose 4 bytes of Group 4 data
    complete no row, drawn 1,000 times."""
    mask = (b"q 10 0 0 10 0 0 cm BI /W 65536 /H 32768 /IM true /F /CCF "
            b"/DP << /K -1 /Columns 65536 >> ID \0\0\0\0 EI Q\n")
    return document([(mask * 1000, b"")], [])


def zeros_255mib():
    return zlib.compress(b"\0" * (255 << 20), 9)


def jbig2_empty_segments():
    """JBIG2 globals that inflate to 255 MiB of zeros: some 24 million empty segments."""
    extra = first_extra(1)
    return document([(draws(b"Im0", 1), b"/Im0 %d 0 R" % extra)], [
        stream(b"/Type /XObject /Subtype /Image /Width 8 /Height 1 /BitsPerComponent 1 "
               b"/ColorSpace /DeviceGray /Filter /JBIG2Decode "
               b"/DecodeParms << /JBIG2Globals %d 0 R >>" % (extra + 1), JBIG2_PAGE),
        stream(b"/Filter /FlateDecode", zeros_255mib())])


def gray_255mib():
    """The twin of jbig2-empty-segments: a gray image that inflates to the same 255 MiB."""
    extra = first_extra(1)
    return document([(draws(b"Im0", 1), b"/Im0 %d 0 R" % extra)], [
        stream(b"/Type /XObject /Subtype /Image /Width 16384 /Height 16320 /BitsPerComponent 8 "
               b"/ColorSpace /DeviceGray /Filter /FlateDecode", zeros_255mib())])


def jbig2_shared_globals_x200():
    """200 distinct 1 x 1 JBIG2 images of 4 bytes sharing one unfiltered globals stream of
    255 MiB whose first segment declares more than the stream holds."""
    count = 200
    extra = first_extra(1)
    # Segment 0, flags 0, retention 0, page 0, data length 2^31 - 1.
    globals_data = bytes.fromhex("00000000 00 00 00 7FFFFFFF") + b"g" * ((255 << 20) - 11)
    images = [stream(b"/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 1 "
                     b"/ColorSpace /DeviceGray /Filter /JBIG2Decode "
                     b"/DecodeParms << /JBIG2Globals %d 0 R >>" % (extra + count), b"%04d" % i)
              for i in range(count)]
    names = b" ".join(b"/Im%d %d 0 R" % (i, extra + i) for i in range(count))
    return document([(b"".join(draws(b"Im%d" % i, 1) for i in range(count)), names)],
                    images + [stream(b"", globals_data)])


def stored_flate_x17():
    """17 distinct JPEGs of 256,000,000 bytes, each behind Flate over a stored Flate layer
    (zlib 1.2.13's level 0: 256,019,546 bytes): each decodes about twice its file and is charged
    the stored layer, so 16 are written and the 17th passes the 4 GiB budget."""
    count, size = 17, 256_000_000
    extra = first_extra(1)
    jpeg = b"\xff\xd8" + b"\0" * (size - 2)
    data = zlib.compress(zlib.compress(jpeg, 0), 9)
    images = [stream(b"/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 "
                     b"/ColorSpace /DeviceRGB /Filter [/FlateDecode /FlateDecode /DCTDecode]",
                     data) for _ in range(count)]
    names = b" ".join(b"/Im%d %d 0 R" % (i, extra + i) for i in range(count))
    return document([(b"".join(draws(b"Im%d" % i, 1) for i in range(count)), names)], images)


def drawn_x500000():
    """One 2 x 2 gray image drawn 500,000 times: one export and 499,999 copies of its file, so
    the time is what each file costs the file system."""
    return document([(draws(b"Im0", 500_000), b"/Im0 %d 0 R" % first_extra(1))], [
        stream(b"/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
               b"/ColorSpace /DeviceGray", b"\x00\x40\x80\xc0")])


def empty_jpegs_x500000():
    """500,000 inline JPEGs without data: 500,000 empty files, each written afresh."""
    return document([(b"BI /W 1 /H 1 /BPC 8 /CS /G /F /DCT ID \nEI\n" * 500_000, b"")], [])


# Files whose images declare far more than their data makes, or whose decoding only changes the
# data's form, and files of many small images: each made only when asked for (some take seconds
# and hundreds of megabytes, or write half a million files).
DECLARED = {
    "drawn-twice": drawn_twice,
    "predicted-x200": predicted_x200,
    "fax-norow-inline-x1000": fax_norow_inline_x1000,
    "jbig2-empty-segments": jbig2_empty_segments,
    "gray-255mib": gray_255mib,
    "jbig2-shared-globals-x200": jbig2_shared_globals_x200,
    "stored-flate-x17": stored_flate_x17,
    "drawn-x500000": drawn_x500000,
    "empty-jpegs-x500000": empty_jpegs_x500000,
}


def main():
    outdir = pathlib.Path(sys.argv[1])
    wanted = set(sys.argv[2:])
    outdir.mkdir(parents=True, exist_ok=True)
    made = {}
    if not wanted or wanted - set(DECLARED):
        made.update(cases())
    for name, make in DECLARED.items():
        if not wanted or name in wanted:
            made[name] = make()
    for name, data in made.items():
        if wanted and name not in wanted:
            continue
        (outdir / f"{name}.pdf").write_bytes(data)
        print(f"{name}.pdf {len(data)} bytes")


if __name__ == "__main__":
    main()
