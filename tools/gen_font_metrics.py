#!/usr/bin/env python3
"""Writes src/core/font/metrics_data.cpp: the built-in metrics of the 14 standard fonts and of 12
common alias names (26 names over nine width sets), with their ascents and descents.

Sources: Adobe's Core 14 AFM files (matplotlib's pdfcorefonts, Debian package
python-matplotlib-data) for the advance widths, and the Adobe Glyph List (python3-fonttools) for
the character of each glyph name. Where the built-in table differs from those files, the place
is listed in the EXCEPTIONS comments below. Run with --check to verify that the committed file is
what this script would write, and the counts and sample rows the table must have.
"""
from font_data_sources import ROOT, afm, expect, single_code_glyphs, generate
from gen_latin_encoding import build_rows as latin_rows

OUT = ROOT / "src/core/font/metrics_data.cpp"

TEXT_SETS = ["Courier", "Helvetica", "Helvetica-Bold", "Times-Roman", "Times-Bold",
             "Times-Italic", "Times-BoldItalic"]
WIDTH_SETS = TEXT_SETS + ["Symbol", "ZapfDingbats"]

# Every name of the table and its width set. The oblique and italic Courier and Helvetica names
# use the upright font's widths (their AFM widths are the same, which check() verifies).
FONTS = [
    ("Courier", "Courier"), ("Courier-Bold", "Courier"), ("Courier-BoldOblique", "Courier"),
    ("Courier-Oblique", "Courier"), ("Helvetica", "Helvetica"),
    ("Helvetica-Oblique", "Helvetica"), ("Helvetica-Bold", "Helvetica-Bold"),
    ("Helvetica-BoldOblique", "Helvetica-Bold"), ("Times-Roman", "Times-Roman"),
    ("Times-Bold", "Times-Bold"), ("Times-Italic", "Times-Italic"),
    ("Times-BoldItalic", "Times-BoldItalic"), ("Symbol", "Symbol"),
    ("ZapfDingbats", "ZapfDingbats"),
    # Names producers write for the metric-compatible fonts of other systems.
    ("Arial", "Helvetica"), ("Arial,Italic", "Helvetica"), ("Arial,Bold", "Helvetica-Bold"),
    ("Arial,BoldItalic", "Helvetica-Bold"), ("CourierNew", "Courier"),
    ("CourierNew,Italic", "Courier"), ("CourierNew,Bold", "Courier"),
    ("CourierNew,BoldItalic", "Courier"), ("TimesNewRoman", "Times-Roman"),
    ("TimesNewRoman,Italic", "Times-Italic"), ("TimesNewRoman,Bold", "Times-Bold"),
    ("TimesNewRoman,BoldItalic", "Times-BoldItalic"),
]

# EXCEPTIONS, the places where the table departs from the AFM files:
# - matplotlib's copies of the text fonts' AFMs carry an added "Euro" glyph (an empty box); the
#   Core 14 character set has none, so U+20AC gets no width there (Symbol's own Euro stays).
DROPPED_TEXT_GLYPHS = {"Euro"}
# - Courier's ascent and descent are 627 and -194, where its AFM says Ascender 629 and
#   Descender -157.
ASCENT_DESCENT = {"Courier": (627, -194)}
# - Symbol and ZapfDingbats have no Ascender or Descender line; they get 0 and 0.
# ZapfDingbats is keyed by the number n of its glyph names "a<n>", not by character, so its
# "space" glyph has no entry.

ADDED_LETTERS = (
    "Amacron amacron Abreve abreve Aogonek aogonek Cacute cacute Ccaron ccaron Dcaron dcaron "
    "Dcroat dcroat Emacron emacron Edotaccent edotaccent Eogonek eogonek Ecaron ecaron Gbreve "
    "gbreve Gcommaaccent gcommaaccent Imacron imacron Iogonek iogonek Idotaccent Kcommaaccent "
    "kcommaaccent Lacute lacute Lcommaaccent lcommaaccent Lcaron lcaron Nacute nacute "
    "Ncommaaccent ncommaaccent Ncaron ncaron Omacron omacron Ohungarumlaut ohungarumlaut Racute "
    "racute Rcommaaccent rcommaaccent Rcaron rcaron Sacute sacute Scedilla scedilla Tcommaaccent "
    "tcommaaccent Tcaron tcaron Umacron umacron Uring uring Uhungarumlaut uhungarumlaut Uogonek "
    "uogonek Zacute zacute Zdotaccent zdotaccent Scommaaccent scommaaccent").split()
ADDED_SYMBOLS = {"partialdiff": 0x2202, "Delta": 0x2206, "summation": 0x2211,
                 "radical": 0x221A, "notequal": 0x2260, "lessequal": 0x2264,
                 "greaterequal": 0x2265, "lozenge": 0x25CA, "commaaccent": 0xF6C3}

SAMPLES = [
    ("Helvetica", 0x20, 278), ("Helvetica", 0x41, 667), ("Helvetica", 0x69, 222),
    ("Helvetica", 0x2206, 612), ("Helvetica", 0xF6C3, 250), ("Helvetica-Bold", 0x21, 333),
    ("Times-Roman", 0x20, 250), ("Times-Roman", 0x41, 722), ("Times-Roman", 0x22, 408),
    ("Times-Bold", 0x25, 1000), ("Times-BoldItalic", 0x21, 389), ("Times-Italic", 0x22, 420),
    ("Symbol", 0x20, 250), ("Symbol", 0x3B1, 631), ("Symbol", 0x2126, 768),
    ("Symbol", 0x20AC, 750), ("ZapfDingbats", 1, 974), ("ZapfDingbats", 2, 961),
    ("ZapfDingbats", 32, 790), ("ZapfDingbats", 206, 410),
]


def width_set(font, glyphs):
    _, metrics = afm(font)
    widths = {}
    for name, width in metrics:
        if font == "ZapfDingbats":
            if name[:1] == "a" and name[1:].isdigit():
                key = int(name[1:])
            else:
                continue
        elif font != "Symbol" and name in DROPPED_TEXT_GLYPHS:
            continue
        else:
            expect(name in glyphs, f"{font}: glyph {name} is in the glyph list")
            key = glyphs[name]
        expect(key not in widths, f"{font}: one glyph per key ({key:#x})")
        widths[key] = width
    return widths


def ascent_descent(font):
    if font in ASCENT_DESCENT:
        return ASCENT_DESCENT[font]
    header, _ = afm(font)
    return int(header.get("Ascender", 0)), int(header.get("Descender", 0))


def check(sets, glyphs):
    expect(len(FONTS) == 26 and len({name for name, _ in FONTS}) == 26, "26 names")
    latin = {glyphs[name] for name, _ in latin_rows()} - {0x20AC, 0xA0}
    expect(len(latin) == 228, "228 Latin characters besides Euro and nbspace")
    added = {glyphs[name] for name in ADDED_LETTERS}
    expect(len(ADDED_LETTERS) == 77 and len(added) == 77, "77 added letters")
    for name, cp in ADDED_SYMBOLS.items():
        expect(glyphs[name] == cp, f"{name} is U+{cp:04X}")
    text_keys = latin | added | set(ADDED_SYMBOLS.values())
    expect(len(text_keys) == 314, "314 characters in each text font")
    for font in TEXT_SETS:
        expect(set(sets[font]) == text_keys, f"{font} has the standard Latin set")
        for cp in (0x20AC, 0xA0, 0xAD):
            expect(cp not in sets[font], f"{font} has no U+{cp:04X}")
    expect(set(sets["Courier"].values()) == {600}, "every Courier width is 600")
    expect(len(sets["Symbol"]) == 190, "Symbol has 190 characters")
    private = set(range(0xF6D9, 0xF6DC)) | set(range(0xF8E5, 0xF900))
    expect(private <= set(sets["Symbol"]), "Symbol has the glyph list's private-use names")
    zapf = set(range(1, 207)) - {80, 113, 114, 115, 116}
    expect(set(sets["ZapfDingbats"]) == zapf, "ZapfDingbats keys 1 to 206 but 80, 113-116")
    for styled, upright in [("Courier-Oblique", "Courier"), ("Courier-Bold", "Courier"),
                            ("Courier-BoldOblique", "Courier"),
                            ("Helvetica-Oblique", "Helvetica"),
                            ("Helvetica-BoldOblique", "Helvetica-Bold")]:
        expect(width_set(styled, glyphs) == sets[upright], f"{styled} widths are {upright}'s")
    for font, key, width in SAMPLES:
        expect(sets[font].get(key) == width, f"{font} {key:#x} is {width}")
    expect(ascent_descent("Helvetica") == (718, -207), "Helvetica 718/-207")
    expect(ascent_descent("Times-Roman") == (683, -217), "Times 683/-217")
    for font in ("Times-Bold", "Times-Italic", "Times-BoldItalic"):
        expect(ascent_descent(font) == (683, -217), f"{font} shares Times' ascent and descent")
    expect(ascent_descent("Symbol") == (0, 0) and ascent_descent("ZapfDingbats") == (0, 0),
           "Symbol and ZapfDingbats have no ascent or descent")


def ident(font):
    return "k" + font.replace("-", "")


def render(sets):
    lines = [
        "// Generated by tools/gen_font_metrics.py from the Core 14 AFM files",
        "// (python-matplotlib-data) and the Adobe Glyph List, with the exceptions listed there.",
        "// Do not edit.",
        '#include "core/font/metrics_data.hpp"',
        "",
        "namespace veltrin::metrics_data {",
        "namespace {",
        "",
    ]
    for font in WIDTH_SETS:
        widths = sets[font]
        what = "glyph numbers" if font == "ZapfDingbats" else "characters"
        lines.append(f"// {font}: {len(widths)} {what}.")
        lines.append(f"constexpr WidthEntry {ident(font)}[] = {{")
        row = []
        for key in sorted(widths):
            row.append(f"{{0x{key:04X}, {widths[key]}}}")
            if len(row) == 6:
                lines.append("    " + ", ".join(row) + ",")
                row = []
        if row:
            lines.append("    " + ", ".join(row) + ",")
        lines += ["};", ""]
    lines.append(f"constexpr FontEntry kFonts[] = {{")
    for name, font in FONTS:
        ascent, descent = ascent_descent(font)
        lines.append(f'    {{"{name}", {ident(font)}, {ascent}, {descent}}},')
    lines += [
        "};",
        "",
        "}  // namespace",
        "",
        "std::span<const FontEntry> fonts() { return kFonts; }",
        "",
        "}  // namespace veltrin::metrics_data",
        "",
    ]
    return "\n".join(lines)


def make_text():
    glyphs = single_code_glyphs()
    sets = {font: width_set(font, glyphs) for font in WIDTH_SETS}
    check(sets, glyphs)
    return render(sets)


if __name__ == "__main__":
    generate(__doc__, OUT, "font metrics", make_text)
