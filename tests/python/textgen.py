"""Documents for the end-to-end text tests: pages of text in the standard fonts, simple TrueType
fonts, composite fonts with horizontal and vertical writing, forms and marked content. Every
document is written by `pdfgen.build_pdf`, so each one is a few lines of PDF syntax here."""
import struct
import zlib

from pdfgen import build_pdf

# Object numbers: 1 catalog, 2 page tree, 10-99 shared resources, pages from 100 on (each page
# followed by its content stream).
FIRST_PAGE = 100

HELVETICA = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
HELVETICA_WINANSI = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
TIMES_DIFFERENCES = ("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding "
                     "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding "
                     "/Differences [65 /Omega /germandbls] >> >>")


def document(pages, fonts=None, extra=None, xobjects=None, page_attrs=None, compress=False):
    """`pages`: one content stream (str or bytes) per page. `fonts` and `xobjects`: resource
    name -> object number, shared by every page. `extra`: objects 10-99. `page_attrs`: per-page
    extra entries (a list as long as `pages`, or one string for all)."""
    fonts = fonts or {}
    font_dict = " ".join("/%s %d 0 R" % (name, num) for name, num in fonts.items())
    objects = dict(extra or {})
    resources = "/Font << %s >>" % font_dict
    if xobjects:
        resources += " /XObject << %s >>" % " ".join("/%s %d 0 R" % kv for kv in xobjects.items())
    if isinstance(page_attrs, str) or page_attrs is None:
        page_attrs = [page_attrs or ""] * len(pages)
    kids = []
    for i, content in enumerate(pages):
        num = FIRST_PAGE + 2 * i
        kids.append("%d 0 R" % num)
        objects[num] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << %s >> "
                        "/Contents %d 0 R %s >>" % (resources, num + 1, page_attrs[i]))
        data = content.encode("latin-1") if isinstance(content, str) else content
        if compress:
            objects[num + 1] = ("/Filter /FlateDecode", zlib.compress(data))
        else:
            objects[num + 1] = ("", data)
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>"
    objects[2] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), len(pages))
    return build_pdf(objects)


def text_line(text, x=72, y=700, font="F1", size=12):
    """One show-text operation in its own text object; `text` is PDF string syntax."""
    return "BT /%s %g Tf %g %g Td %s Tj ET\n" % (font, size, x, y, text)


def standard_font_document(content, font=HELVETICA_WINANSI):
    return document([content], fonts={"F1": 10}, extra={10: font})


# A TrueType font program holding only what the font code reads of it: a table directory and a
# 'cmap' table with one platform 3 / encoding 1 format 4 subtable. Codes 0x20-0x7E map to glyphs
# 3-97 (idDelta -29), as in fonts whose glyph 3 is the space.
def minimal_truetype():
    seg_count = 2
    end_codes = [0x7E, 0xFFFF]
    start_codes = [0x20, 0xFFFF]
    id_deltas = [-29, 1]
    subtable = struct.pack(">HHHHHHH", 4, 16 + 8 * seg_count, 0, 2 * seg_count, 4, 1, 0)
    subtable += struct.pack(">%dH" % seg_count, *end_codes) + b"\0\0"
    subtable += struct.pack(">%dH" % seg_count, *start_codes)
    subtable += struct.pack(">%dh" % seg_count, *id_deltas)
    subtable += struct.pack(">%dH" % seg_count, *([0] * seg_count))
    cmap = struct.pack(">HH", 0, 1) + struct.pack(">HHI", 3, 1, 12) + subtable
    header = struct.pack(">IHHHH", 0x00010000, 1, 16, 0, 0)
    record = b"cmap" + struct.pack(">III", 0, 12 + 16, len(cmap))
    return header + record + cmap


def glyph_ids(text):
    """The glyph ids of `minimal_truetype` for printable ASCII text, as a hex string operand."""
    return "<" + "".join("%04X" % (ord(c) - 29) for c in text) + ">"


def tounicode_cmap(bfchars=(), bfranges=(), code_bytes=2):
    """A ToUnicode CMap; codes and targets are given as hex digits."""
    width = 2 * code_bytes
    lines = ["/CIDInit /ProcSet findresource begin", "12 dict begin", "begincmap",
             "/CMapName /Veltrin-UCS def", "/CMapType 2 def",
             "1 begincodespacerange", "<%s> <%s>" % ("0" * width, "F" * width),
             "endcodespacerange"]
    if bfchars:
        lines.append("%d beginbfchar" % len(bfchars))
        lines += ["<%s> <%s>" % pair for pair in bfchars]
        lines.append("endbfchar")
    if bfranges:
        lines.append("%d beginbfrange" % len(bfranges))
        lines += ["<%s> <%s> <%s>" % triple for triple in bfranges]
        lines.append("endbfrange")
    lines += ["endcmap", "CMapName currentdict /CMap defineresource pop", "end", "end"]
    return "\n".join(lines)


def truetype_document(content, tounicode=None):
    """A simple TrueType font (WinAnsi, embedded program) named F1, with an optional ToUnicode
    map over one-byte codes."""
    widths = " ".join(["600"] * 224)
    font = ("<< /Type /Font /Subtype /TrueType /BaseFont /VeltrinSans /FirstChar 32 /LastChar 255 "
            "/Widths [%s] /Encoding /WinAnsiEncoding /FontDescriptor 11 0 R %s >>"
            % (widths, "/ToUnicode 13 0 R" if tounicode else ""))
    extra = {
        10: font,
        11: ("<< /Type /FontDescriptor /FontName /VeltrinSans /Flags 32 /FontBBox [0 -200 1000 800] "
             "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 12 0 R >>"),
        12: ("/Length1 %d" % len(minimal_truetype()), minimal_truetype()),
    }
    if tounicode:
        extra[13] = ("", tounicode)
    return document([content], fonts={"F1": 10}, extra=extra)


def type0_document(content, encoding="Identity-H", tounicode=None, embed_program=False,
                   ordering="Identity"):
    """A composite font named F1 over a CIDFontType2 descendant with default widths (1000, or the
    vertical defaults), an optional ToUnicode map and, optionally, `minimal_truetype` embedded."""
    descriptor = ("<< /Type /FontDescriptor /FontName /VeltrinCID /Flags 32 "
                  "/FontBBox [0 -200 1000 800] /ItalicAngle 0 /Ascent 800 /Descent -200 "
                  "/CapHeight 700 /StemV 80 %s >>" % ("/FontFile2 13 0 R" if embed_program else ""))
    extra = {
        10: ("<< /Type /Font /Subtype /Type0 /BaseFont /VeltrinCID /Encoding /%s "
             "/DescendantFonts [11 0 R] %s >>" % (encoding, "/ToUnicode 14 0 R" if tounicode else "")),
        11: ("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /VeltrinCID "
             "/CIDSystemInfo << /Registry (Adobe) /Ordering (%s) /Supplement 0 >> "
             "/FontDescriptor 12 0 R /CIDToGIDMap /Identity >>" % ordering),
        12: descriptor,
    }
    if embed_program:
        extra[13] = ("/Length1 %d" % len(minimal_truetype()), minimal_truetype())
    if tounicode:
        extra[14] = ("", tounicode)
    return document([content], fonts={"F1": 10}, extra=extra)


def form_document(page_content, form_content, form_fonts=True):
    """Page text plus a form XObject /Fm1 drawn by the page; the form has its own resources with
    Helvetica as F1 unless `form_fonts` is false (its text then has no font at all)."""
    resources = "/Resources << /Font << /F1 10 0 R >> >>" if form_fonts else "/Resources << >>"
    data = form_content.encode("latin-1")
    extra = {
        10: HELVETICA,
        11: ("/Type /XObject /Subtype /Form /BBox [0 0 612 792] %s" % resources, data),
    }
    return document([page_content + "/Fm1 Do\n"], fonts={"F1": 10}, extra=extra,
                    xobjects={"Fm1": 11})


def pages_document(texts):
    """One page per text, each shown in Helvetica at 12 points."""
    return document([text_line("(%s)" % t) for t in texts], fonts={"F1": 10}, extra={10: HELVETICA})


def break_xref_table(pdf):
    """The same file with its cross-reference subsection header made unreadable, so that only
    the whole-file scan finds its objects."""
    start = pdf.rindex(b"\nxref\n") + len(b"\nxref\n")
    end = pdf.index(b"\n", start)
    return pdf[:start] + b"x" * (end - start) + pdf[end:]


# A symbolic Type 1 program of the Latin Modern fonts (Debian package lmodern, which scripts/setup
# installs): LM Math Italic, whose own encoding puts the Greek letters at 197-236 (alpha 208,
# beta 209, gamma 210, pi 222) and keeps comma 44, period 46 and the Latin letters in place.
LMODERN_MATH_ITALIC = "/usr/share/texmf/fonts/type1/public/lm/lmmi10.pfb"


def pfb_segments(path):
    """The clear-text, encrypted and trailing parts of a PFB file, as a FontFile stream holds
    them (with /Length1, /Length2 and /Length3)."""
    data = open(path, "rb").read()
    parts, pos = [], 0
    while pos + 2 <= len(data) and data[pos] == 0x80 and data[pos + 1] in (1, 2):
        length = int.from_bytes(data[pos + 2:pos + 6], "little")
        parts.append(data[pos + 6:pos + 6 + length])
        pos += 6 + length
    assert len(parts) == 3, f"{path}: {len(parts)} segments"
    return parts


def type1_font_document(content, program=None, encoding="", tounicode=None,
                        basefont="LMMathItalic10-Regular", extra=None):
    """A simple Type 1 font named F1 with `program` (the three FontFile parts, or bytes cut from
    them) embedded, an optional /Encoding entry (PDF syntax) and an optional ToUnicode map;
    `extra` adds objects (numbers 14 on)."""
    font = ("<< /Type /Font /Subtype /Type1 /BaseFont /%s /FontDescriptor 11 0 R %s %s >>"
            % (basefont, "/Encoding " + encoding if encoding else "",
               "/ToUnicode 13 0 R" if tounicode else ""))
    descriptor = ("<< /Type /FontDescriptor /FontName /%s /Flags 4 /FontBBox [-32 -250 1048 750] "
                  "/ItalicAngle -14 /Ascent 694 /Descent -194 /CapHeight 683 /StemV 72 %s >>"
                  % (basefont, "/FontFile 12 0 R" if program is not None else ""))
    extra = {10: font, 11: descriptor, **(extra or {})}
    if program is not None:
        if isinstance(program, bytes):
            extra[12] = ("/Length1 %d /Length2 0 /Length3 0" % len(program), program)
        else:
            lengths = "/Length1 %d /Length2 %d /Length3 %d" % tuple(len(p) for p in program)
            extra[12] = (lengths, b"".join(program))
    if tounicode:
        extra[13] = ("", tounicode)
    return document([content], fonts={"F1": 10}, extra=extra)


def embedded_cmap(body, name="Veltrin-Custom", usecmap=None):
    """The text of a CMap stream for a composite font's /Encoding; `body` holds its code space
    and cidchar/cidrange sections."""
    lines = ["%!PS-Adobe-3.0 Resource-CMap", "/CIDInit /ProcSet findresource begin",
             "12 dict begin", "begincmap",
             "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def",
             "/CMapName /%s def" % name, "/CMapType 1 def"]
    if usecmap:
        lines.append("/%s usecmap" % usecmap)
    lines += [body, "endcmap", "CMapName currentdict /CMap defineresource pop", "end", "end"]
    return "\n".join(lines)


def type0_cmap_document(content, cmap, tounicode=None, name="Veltrin-Custom"):
    """A composite font named F1 whose /Encoding is the CMap stream `cmap`, over a CIDFontType2
    descendant without a program, with an optional ToUnicode map."""
    extra = {
        10: ("<< /Type /Font /Subtype /Type0 /BaseFont /VeltrinCID /Encoding 14 0 R "
             "/DescendantFonts [11 0 R] %s >>" % ("/ToUnicode 15 0 R" if tounicode else "")),
        11: ("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /VeltrinCID "
             "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
             "/FontDescriptor 12 0 R /DW 500 >>"),
        12: ("<< /Type /FontDescriptor /FontName /VeltrinCID /Flags 32 "
             "/FontBBox [0 -200 1000 800] /ItalicAngle 0 /Ascent 800 /Descent -200 "
             "/CapHeight 700 /StemV 80 >>"),
        14: ("/Type /CMap /CMapName /%s /CIDSystemInfo << /Registry (Adobe) /Ordering "
             "(Identity) /Supplement 0 >> /Filter /FlateDecode" % name,
             zlib.compress(cmap.encode("latin-1"))),
    }
    if tounicode:
        extra[15] = ("", tounicode)
    return document([content], fonts={"F1": 10}, extra=extra)
