"""Exported images checked pixel by pixel against pictures made and read by an independent
library (Pillow): Group 4 fax data coded by libtiff, indexed images over palettes of several
kinds, and the PDF files Pillow writes itself."""
import io
import os
import zlib

import pytest
from PIL import Image, ImageChops, ImageDraw

import _veltrin
from pdfgen import build_pdf

EOFB = "000000000001" * 2


def picture(width=203, height=61):
    """A black-and-white drawing: an outline, a filled block, a line and some text."""
    im = Image.new("1", (width, height), 1)
    draw = ImageDraw.Draw(im)
    draw.ellipse((10, 5, 80, 55), outline=0, width=3)
    draw.rectangle((170, 10, 195, 50), fill=0)
    draw.line((0, height - 1, width - 1, 0), fill=0)
    draw.text((90, 20), "fax 4", fill=0)
    return im


def tiff_strip(im, compression):
    """The coded data of a one-strip TIFF that Pillow (through libtiff) writes."""
    buf = io.BytesIO()
    im.save(buf, format="TIFF", compression=compression)
    tif = Image.open(io.BytesIO(buf.getvalue()))
    offsets, counts = tif.tag_v2[273], tif.tag_v2[279]
    assert len(offsets) == 1
    return buf.getvalue()[offsets[0]:offsets[0] + counts[0]]


def as_bits(data):
    return "".join(f"{b:08b}" for b in data)


def from_bits(bits):
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def group4_rows(im):
    """The coded bits of each row: Group 4 codes a row against the one above only, so the
    coding of the first k rows is a prefix of the coding of k + 1 rows."""
    rows, done = [], ""
    for k in range(1, im.height + 1):
        bits = as_bits(tiff_strip(im.crop((0, 0, im.width, k)), "group4"))
        code = bits[:bits.rindex("1") + 1]
        assert code.endswith(EOFB)
        code = code[:-len(EOFB)]
        assert code.startswith(done)
        rows.append(code[len(done):])
        done = code
    return rows


def image_pdf(image_entries, data, extra=None):
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           "/Resources << /XObject << /Im0 5 0 R >> >> >>",
        4: ("", "q 200 0 0 60 10 10 cm /Im0 Do Q"),
        5: ("/Type /XObject /Subtype /Image " + image_entries, data),
    }
    objects.update(extra or {})
    return build_pdf(objects)


def exported(pdf, tmp_path, caching=True):
    out = tmp_path / ("cached" if caching else "uncached")
    _veltrin.extract_pages_with_images(pdf, str(out), caching=caching)
    names = sorted(os.listdir(out))
    assert len(names) == 1, names
    return out / names[0]


def same_pixels(path, expected):
    got = Image.open(path)
    assert got.size == expected.size
    diff = ImageChops.difference(got.convert("RGB"), expected.convert("RGB"))
    return diff.getbbox() is None


def inverted(im):
    return Image.eval(im.convert("L"), lambda v: 255 - v)


PIC = picture()
STRIP = tiff_strip(PIC, "group4")
SIZE = f"/Width {PIC.width} /Height {PIC.height} /BitsPerComponent 1 "


def aligned_strip():
    return from_bits("".join(r + "0" * (-len(r) % 8) for r in group4_rows(PIC)) + EOFB)


# libtiff codes the picture's white pixels as the code's black runs (Pillow marks such data
# BlackIs1 true): with BlackIs1 the decoded samples are the picture's. Each expectation is what a
# renderer shows of the page (checked once against pdftoppm).
@pytest.mark.parametrize("entries, data, shows", [
    ("/ColorSpace /DeviceGray /Filter /CCITTFaxDecode "
     "/DecodeParms << /K -1 /Columns {w} /Rows {h} /BlackIs1 true >>", STRIP, "picture"),
    ("/ColorSpace /DeviceGray /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns {w} >>",
     STRIP, "inverted"),
    ("/ColorSpace /DeviceGray /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns {w} >> "
     "/Decode [1 0]", STRIP, "picture"),
    ("/ColorSpace /DeviceGray /Filter [/FlateDecode /CCITTFaxDecode] "
     "/DecodeParms [null << /K -1 /Columns {w} /BlackIs1 true >>]", "flate", "picture"),
    ("/ColorSpace /DeviceGray /Filter /CCITTFaxDecode "
     "/DecodeParms << /K -1 /Columns {w} /BlackIs1 true /EncodedByteAlign true >>",
     "aligned", "picture"),
    # A mask paints where its samples are 0 (1 under Decode [1 0]): the bitmap shows the painted
    # pixels black.
    ("/ImageMask true /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns {w} /BlackIs1 true >>",
     STRIP, "picture"),
    ("/ImageMask true /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns {w} >>",
     STRIP, "inverted"),
    ("/ImageMask true /Decode [1 0] /Filter /CCITTFaxDecode "
     "/DecodeParms << /K -1 /Columns {w} /BlackIs1 true >>", STRIP, "inverted"),
], ids=["BlackIs1", "default", "decode", "flate", "byte-aligned", "mask-BlackIs1", "mask",
        "mask-decode"])
def test_group4_images_show_what_the_page_shows(tmp_path, entries, data, shows):
    if data == "flate":
        data = zlib.compress(STRIP)
    elif data == "aligned":
        data = aligned_strip()
    pdf = image_pdf(SIZE + entries.format(w=PIC.width, h=PIC.height), data)
    expected = PIC if shows == "picture" else inverted(PIC)
    for caching in (True, False):
        path = exported(pdf, tmp_path, caching)
        assert path.name == "Im0_1.bmp"
        assert same_pixels(path, expected)


def test_group3_data_is_written_as_stored(tmp_path):
    strip = tiff_strip(PIC, "group3")
    pdf = image_pdf(SIZE + f"/ColorSpace /DeviceGray /Filter /CCITTFaxDecode "
                           f"/DecodeParms << /K 0 /Columns {PIC.width} >>", strip)
    path = exported(pdf, tmp_path)
    assert path.name == "Im0_1.bin"
    assert path.read_bytes() == strip


def drawing():
    im = Image.new("RGB", (45, 19), (255, 255, 255))
    draw = ImageDraw.Draw(im)
    colours = [(200, 30, 30), (30, 160, 60), (20, 40, 220), (250, 210, 20), (10, 10, 10),
               (120, 120, 120), (0, 200, 200), (180, 0, 180)]
    for i, c in enumerate(colours):
        draw.rectangle((i * 5, 0, i * 5 + 4, 18), fill=c)
    draw.ellipse((30, 2, 44, 16), fill=(90, 60, 30))
    return im


def packed(indices, width, bits):
    """Rows of indices packed `bits` to a sample, each row whole bytes."""
    out = bytearray()
    for y in range(len(indices) // width):
        row = indices[y * width:(y + 1) * width]
        acc, n = 0, 0
        for v in row:
            acc, n = acc << bits | v, n + bits
            if n == 8:
                out.append(acc)
                acc, n = 0, 0
        if n:
            out.append(acc << (8 - n))
    return bytes(out)


@pytest.mark.parametrize("bits", [1, 2, 4, 8])
@pytest.mark.parametrize("base", ["DeviceRGB", "DeviceGray", "DeviceCMYK", "ICCBased"])
def test_indexed_images_show_their_palettes(tmp_path, bits, base):
    source = drawing().quantize(min(2 ** bits, 8))
    palette = source.getpalette()[:3 * len(source.getcolors())]
    colours = [tuple(palette[i:i + 3]) for i in range(0, len(palette), 3)]
    if base == "DeviceGray":
        # The picture in the palette's grays.
        colours = [(sum(c) // 3,) * 3 for c in colours]
        lookup = bytes(c[0] for c in colours)
    elif base == "DeviceCMYK":
        # Inks without black: the plain formula gives the same colours back.
        lookup = b"".join(bytes([255 - c[0], 255 - c[1], 255 - c[2], 0]) for c in colours)
    else:
        lookup = bytes(v for c in colours for v in c)
    indices = list(source.tobytes())
    expected = Image.new("RGB", source.size)
    expected.putdata([colours[i] for i in indices])
    hival = len(colours) - 1
    # The lookup as a string, as a compressed stream, the base's profile: all by reference.
    extra = {
        6: "<%s>" % lookup.hex(),
        7: ("/Filter /FlateDecode", zlib.compress(lookup)),
        8: ("/N 9 0 R", b"profile"),
        9: "3",
    }
    space = {"DeviceRGB": f"[/Indexed /DeviceRGB {hival} 6 0 R]",
             "DeviceGray": f"[/Indexed /DeviceGray {hival} 7 0 R]",
             "DeviceCMYK": f"[/Indexed /DeviceCMYK {hival} <{lookup.hex()}>]",
             "ICCBased": f"[/Indexed [/ICCBased 8 0 R] {hival} 7 0 R]"}[base]
    entries = (f"/Width {source.width} /Height {source.height} /BitsPerComponent {bits} "
               f"/ColorSpace {space} /Filter /FlateDecode")
    pdf = image_pdf(entries, zlib.compress(packed(indices, source.width, bits)), extra)
    for caching in (True, False):
        path = exported(pdf, tmp_path, caching)
        assert path.name == "Im0_1.bmp"
        with Image.open(path) as written:
            assert written.mode == ("L" if base == "DeviceGray" else "RGB")
        assert same_pixels(path, expected)


@pytest.mark.parametrize("make", [
    lambda: picture(),
    lambda: drawing().quantize(6),
], ids=["fax", "indexed"])
def test_pdfs_that_pillow_writes(tmp_path, make):
    source = make()
    buf = io.BytesIO()
    source.save(buf, format="PDF")
    path = exported(buf.getvalue(), tmp_path)
    assert path.suffix == ".bmp"
    assert same_pixels(path, source)
