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
