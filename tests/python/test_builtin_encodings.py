"""The text of fonts whose codes are defined by the font itself: embedded Type 1 and compact
(CFF) programs with their built-in encodings, the standard Symbol and ZapfDingbats fonts, a
simple font whose /Encoding is a stream, and composite fonts whose /Encoding is an embedded
CMap stream."""
import pathlib
import random
import re

import pytest

import textgen as g
from _veltrin import (EncodingDB, LIT, extract_text, extract_text_from_path, glyphname2unicode,
                      name2unicode)

FONTS = pathlib.Path(__file__).resolve().parents[1] / "fixtures" / "fonts"

# What tests/fixtures/fonts/latex-math.tex says, line by line (a subscript sits on its line).
LATEX_TEXT = ("Greek letters α, β, γ and π.\n"
              "For all x ∈ A there is y with ∀z∃w.\n"
              "A set A ⊆ B and a pair (a, b).\n"
              "A list x1, . . . , xn ends here.\n\n\f")


@pytest.mark.parametrize("fixture", [
    "latex-math.pdf",      # pdfTeX: Type 1 programs (FontFile), no /Encoding, no ToUnicode
    "latex-math-gs.pdf",   # Ghostscript: CFF programs, /Encoding dictionaries over WinAnsi
    "latex-math-cff.pdf",  # the same without /Encoding: CFF programs' own encodings
])
@pytest.mark.parametrize("caching", [True, False])
def test_latex_math_reads_as_written(fixture, caching):
    assert extract_text_from_path(str(FONTS / fixture), caching=caching) == LATEX_TEXT


# What tests/fixtures/fonts/tex-symbols.tex says in its two text lines (white space aside). TeX
# draws "↦" as a bar and an arrow and "≠" as a slash over "=": TeX's glyph list reads the bar
# as the arrow it begins and the slash as the combining long solidus.
TEX_SYMBOL_LINES = ["Amapf′withx↦→yanda̸=b.", "Anorm∥x∥andapair⟨u,v⟩and△ABC."]
# The two displays: a big parenthesis is still a parenthesis, big operators are n-ary.
TEX_DISPLAY_SYMBOLS = "()∑∪⋃"


@pytest.mark.parametrize("fixture, placeholders", [
    # pdfTeX: the glyph names come from the programs' own encodings. The four pieces of the
    # horizontal brace draw only curls and have no text.
    ("tex-symbols.pdf", ["(cid:122)", "(cid:123)", "(cid:124)", "(cid:125)"]),
    # Ghostscript: the names come as Differences over WinAnsiEncoding, which keeps its own
    # letters where a name has no text.
    ("tex-symbols-gs.pdf", []),
])
@pytest.mark.parametrize("caching", [True, False])
def test_tex_glyph_names_read_as_written(fixture, placeholders, caching):
    text = extract_text_from_path(str(FONTS / fixture), caching=caching)
    lines = ["".join(line.split()) for line in text.split("\n") if line.strip()]
    assert lines[:2] == TEX_SYMBOL_LINES
    displays = re.sub(r"\(cid:\d+\)", "", "".join(lines[2:]))
    assert sorted(c for c in displays if c in TEX_DISPLAY_SYMBOLS) == sorted(TEX_DISPLAY_SYMBOLS)
    assert sorted(re.findall(r"\(cid:\d+\)", text)) == placeholders


def test_tex_glyph_names_stay_out_of_the_glyph_list_functions():
    # The glyph list's own functions know only the Adobe Glyph List.
    with pytest.raises(KeyError):
        name2unicode("prime")
    assert "prime" not in glyphname2unicode()
    standard = EncodingDB.get_encoding("StandardEncoding")
    assert EncodingDB.get_encoding("StandardEncoding", [39, LIT("prime")]) == standard


def lmodern():
    return g.pfb_segments(g.LMODERN_MATH_ITALIC)


# Codes of LM Math Italic's own encoding: alpha, beta, gamma, pi, comma, period, A.
GREEK = r"(\320\321\322\336,.A)"


def text_of(pdf, **kwargs):
    return extract_text(pdf, **kwargs).rstrip("\n\f")


@pytest.mark.parametrize("what, encoding, tounicode, expected", [
    ("no Encoding: the program's own", "", None, "αβγπ,.A"),
    ("Differences over the program's own", "<< /Type /Encoding /Differences [208 /x /y] >>",
     None, "xyγπ,.A"),
    ("an Encoding stream reads as none", "14 0 R", None, "αβγπ,.A"),
    ("an Encoding of another kind reads as none", "7", None, "αβγπ,.A"),
    ("a base encoding name is kept", "/WinAnsiEncoding", None, "ÐÑÒÞ,.A"),
    ("a BaseEncoding is kept", "<< /BaseEncoding /MacRomanEncoding /Differences [209 /b] >>",
     None, "–b“ﬁ,.A"),
    ("ToUnicode wins where it maps", "", g.tounicode_cmap(bfchars=[("D0", "0061")], code_bytes=1),
     "aβγπ,.A"),
])
@pytest.mark.parametrize("caching", [True, False])
def test_embedded_type1_program(what, encoding, tounicode, expected, caching):
    stream = {14: ("/Type /Encoding", "/Differences [65 /B]")}  # a stream's data is not read
    pdf = g.type1_font_document(g.text_line(GREEK), lmodern(), encoding, tounicode, extra=stream)
    assert text_of(pdf, caching=caching) == expected, what


def test_encoding_stream_object_is_read_as_missing():
    font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding 11 0 R >>"
    pdf = g.document([g.text_line(r"(It's \341)")], fonts={"F1": 10},
                     extra={10: font, 11: ("/Type /Encoding", "nothing a font can use")})
    # StandardEncoding, as for a font without /Encoding: the quote is a right single quote.
    assert text_of(pdf) == "It’s Æ"


# StandardEncoding's text of the codes, as without a program: 0320 is the em dash there.
STANDARD = "It’s —"


@pytest.mark.parametrize("what, program, expected", [
    ("random bytes", lambda p: random.Random(29).randbytes(4000), {STANDARD}),
    ("empty", lambda p: b"", {STANDARD}),
    ("a whole PDF file declared as a program",
     lambda p: (FONTS / "latex-math-cff.pdf").read_bytes(), {STANDARD}),
    # Cut programs: refused, or read as far as FreeType can (the encoding is in the clear text).
    ("cut inside the clear text", lambda p: p[0][:200], {STANDARD}),
    ("cut in the encrypted part", lambda p: p[0] + p[1][:1000], {STANDARD, "It’s α"}),
    ("clear text followed by random bytes",
     lambda p: p[0] + random.Random(7).randbytes(len(p[1])), {STANDARD, "It’s α"}),
])
@pytest.mark.parametrize("caching", [True, False])
def test_damaged_program(what, program, expected, caching):
    pdf = g.type1_font_document(g.text_line(r"(It's \320)"), program(lmodern()))
    assert text_of(pdf, caching=caching) in expected, what


@pytest.mark.parametrize("basefont, encoding, text, expected", [
    ("Symbol", "", r"(a\142\"\044 \316\315\274)", "αβ∀∃ ∈⊆…"),
    ("Symbol,Bold", "", r"(p)", "π"),
    ("Symbol", "<< /Differences [97 /A] >>", r"(ab)", "Aβ"),
    ("Symbol", "/WinAnsiEncoding", r"(ab)", "ab"),
    ("ZapfDingbats", "", r"(!3l\254)", "✁✓●①"),
])
def test_standard_symbolic_fonts(basefont, encoding, text, expected):
    font = "<< /Type /Font /Subtype /Type1 /BaseFont /%s %s >>" % (
        basefont, "/Encoding " + encoding if encoding else "")
    pdf = g.document([g.text_line(text)], fonts={"F1": 10}, extra={10: font})
    assert text_of(pdf) == expected


def test_embedded_symbol_program_is_not_the_standard_font():
    # A font named Symbol that embeds a program of its own takes that program's encoding.
    pdf = g.type1_font_document(g.text_line(r"(\320a)"), lmodern(), basefont="Symbol")
    assert text_of(pdf) == "αa"


MIXED_CMAP = g.embedded_cmap(
    "2 begincodespacerange\n<00> <7F>\n<8000> <FFFF>\nendcodespacerange\n"
    "2 begincidrange\n<20> <7E> 1\n<8000> <80FF> 200\nendcidrange\n"
    "1 begincidchar\n<8041> 7\nendcidchar")
# ToUnicode maps codes: one-byte ASCII as itself, two-byte 8041 to alpha.
MIXED_TOUNICODE = "\n".join([
    "/CIDInit /ProcSet findresource begin", "12 dict begin", "begincmap",
    "2 begincodespacerange", "<00> <7F>", "<8000> <FFFF>", "endcodespacerange",
    "1 beginbfrange", "<20> <7E> <0020>", "endbfrange",
    "2 beginbfchar", "<8041> <03B1>", "<8042> <03B2>", "endbfchar",
    "endcmap", "end", "end"])


@pytest.mark.parametrize("what, cmap, tounicode, content, expected", [
    ("one- and two-byte codes through ToUnicode", MIXED_CMAP, MIXED_TOUNICODE,
     "<48698041208042>", "Hiα β"),
    ("usecmap of Identity-H under the stream's own entries",
     g.embedded_cmap("1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
                     "1 begincidchar\n<0041> 66\nendcidchar", usecmap="Identity-H"),
     None, "<004100430044>", "(cid:66)(cid:67)(cid:68)"),
    ("a stream that maps nothing keeps decoding nothing",
     g.embedded_cmap("% no mappings at all"), None, "<00410042>", ""),
])
def test_embedded_cmap(what, cmap, tounicode, content, expected):
    # Without ToUnicode (and without a program) a CID has no text and shows its number.
    pdf = g.type0_cmap_document(g.text_line(content), cmap, tounicode)
    assert text_of(pdf) == expected, what


def cjk_font_document(encoding, ordering, content):
    """A page showing `content` in a composite font over the CMap named `encoding` whose CIDs
    follow Adobe's `ordering`, without ToUnicode and without a program."""
    font = ("<< /Type /Font /Subtype /Type0 /BaseFont /VeltrinCJK /Encoding /%s "
            "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /VeltrinCJK "
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (%s) /Supplement 0 >> /DW 1000 >>] >>"
            % (encoding, ordering))
    return g.document([g.text_line(content)], fonts={"F1": 10}, extra={10: font})


@pytest.mark.parametrize("encoding, ordering, content, expected", [
    ("UniJIS-UCS2-H", "Japan1", "<3042304430463048304A>", "あいうえお"),
    ("UniGB-UCS2-H", "GB1", "<4E2D6587>", "中文"),
    ("UniKS-UTF16-H", "Korea1", "<D55CAE00>", "한글"),
    # Not a Unicode map: its codes stay CIDs, which have no text here.
    ("90ms-RKSJ-H", "Japan1", "<3042>", "(cid:12354)"),
])
def test_unicode_cmap_codes_are_the_text(encoding, ordering, content, expected):
    # Over a predefined Unicode CMap.
    pdf = cjk_font_document(encoding, ordering, content)
    assert text_of(pdf) == expected


@pytest.mark.parametrize("encoding, ordering, content, expected", [
    # CIDs of Adobe's collections: あい (Japan1 843, 845), 中 (GB1 4559), 一 (CNS1 595), 가 (Korea1
    # 1086); CID 1 is the space of each.
    ("Identity-H", "Japan1", "<034B034D0001>", "あい "),
    ("Identity-V", "GB1", "<11CF>", "中"),
    ("Identity-H", "CNS1", "<0253>", "一"),
    ("Identity-H", "Korea1", "<043E>", "가"),
    # Other orderings have no such map.
    ("Identity-H", "Identity", "<034B>", "(cid:843)"),
])
def test_collection_cids_are_read_through_the_collections_map(encoding, ordering, content,
                                                              expected):
    pdf = cjk_font_document(encoding, ordering, content)
    for caching in (True, False):
        assert text_of(pdf, caching=caching) == expected
