#!/usr/bin/env python3
"""Writes src/core/font/tex_glyph_list_data.cpp: the text of the glyph names that TeX's fonts use
and the Adobe Glyph List lacks (prime, negationslash, rho1, the sized delimiters and big
operators of the math extension fonts, ...). Fonts fall back on it for a glyph name that the
Adobe Glyph List does not name, so it never changes the text of a listed name.

Sources (Debian package texlive-base):
- texglyphlist.txt of TeX Live, which extends the Adobe Glyph List for TeX fonts. Where it gives
  several alternatives for a name, the first is taken; where a name stands for a combining
  character alone (negationslash -> U+0338), that character is taken as the list gives it. Names
  that the list maps to no valid character (surrogate values, which it marks "invalid Unicode")
  are left out, and so are names the Adobe Glyph List already has.
- texmext.enc, the code order of the math extension fonts (cmex and its kin). A big delimiter is
  still its delimiter: "parenleftbig" ... "parenrightBigg" read as the base glyph. A big operator
  reads as the n-ary character Unicode has for it ("uniondisplay" is U+22C3 N-ARY UNION, not the
  binary U+222A). A wide accent reads as its accent. Of the pieces that tall symbols are stacked
  from, the piece that carries the symbol's mark stands for the symbol (the bottom of a tall
  radical is "√", the head of a tall arrow is the arrow, an extensible bar is the bar); pieces
  that draw only a line or a curl (the horizontal brace tips, the radical's vertical and top
  pieces, the double arrow's shaft) have no text and stay unmapped.

A few names of the symbol fonts (cmsy, cmmi, msam, msbm) that neither list has are given below
by their Unicode character names, which the check resolves through Python's own Unicode
database. The piece that starts a composed arrow stands for the arrow: TeX draws "↦" as the
"mapsto" bar followed by an arrow, and "↪" as the "arrowhookleft" hook followed by one.

Run with --check to verify that the committed file is what this script would write, and the
counts and sample names the table must have.
"""
import re
import unicodedata

from font_data_sources import (ROOT, TEX_MATH_EXTENSION_ENC, encoding_vector, expect, generate,
                               glyph_list, tex_glyph_list)

OUT = ROOT / "src/core/font/tex_glyph_list_data.cpp"

# Big operators of the math extension fonts ("summationtext", "summationdisplay") by base name.
BIG_OPERATORS = {
    "summation": "N-ARY SUMMATION",
    "product": "N-ARY PRODUCT",
    "coproduct": "N-ARY COPRODUCT",
    "integral": "INTEGRAL",
    "contintegral": "CONTOUR INTEGRAL",
    "union": "N-ARY UNION",
    "intersection": "N-ARY INTERSECTION",
    "unionsq": "N-ARY SQUARE UNION OPERATOR",
    "unionmulti": "N-ARY UNION OPERATOR WITH PLUS",
    "logicaland": "N-ARY LOGICAL AND",
    "logicalor": "N-ARY LOGICAL OR",
    "circledot": "N-ARY CIRCLED DOT OPERATOR",
    "circleplus": "N-ARY CIRCLED PLUS OPERATOR",
    "circlemultiply": "N-ARY CIRCLED TIMES OPERATOR",
}

# Wide accents ("hatwide" ... "tildewidest") by base name: the glyph names of the accents.
WIDE_ACCENTS = {"hat": "circumflex", "tilde": "tilde"}

# Pieces of tall symbols that carry the symbol's mark, by the glyph name of the symbol.
MARK_PIECES = {
    "vextendsingle": "bar",
    "vextenddouble": "bardbl",
    "radicalbt": "radical",
    "arrowtp": "arrowup",
    "arrowbt": "arrowdown",
    "arrowdbltp": "arrowdblup",
    "arrowdblbt": "arrowdbldown",
}

# Pieces that draw only a line or a curl.
TEXTLESS_PIECES = {
    "bracehtipdownleft", "bracehtipdownright", "bracehtipupleft", "bracehtipupright",
    "radicalvertex", "radicaltp", "arrowvertexdbl",
}

# Names of the symbol fonts that neither list has, by Unicode character name.
SYMBOL_FONT_NAMES = {
    "mapsto": "RIGHTWARDS ARROW FROM BAR",              # cmsy
    "arrowhookleft": "RIGHTWARDS ARROW WITH HOOK",      # cmmi, begins \hookrightarrow
    "arrowhookright": "LEFTWARDS ARROW WITH HOOK",      # cmmi, ends \hookleftarrow
    "squaresmallsolid": "BLACK SMALL SQUARE",           # msam
    "lessornotsimilar": "LESS-THAN BUT NOT EQUIVALENT TO",        # msbm
    "greaterornotsimilar": "GREATER-THAN BUT NOT EQUIVALENT TO",  # msbm
    "subsetornoteql": "SUBSET OF WITH NOT EQUAL TO",    # msbm
    "supersetornoteql": "SUPERSET OF WITH NOT EQUAL TO",  # msbm
    "barshort": "DIVIDES",                              # msbm
    "notshortbar": "DOES NOT DIVIDE",                   # msbm
    "parallelshort": "PARALLEL TO",                     # msbm
    "notshortparallel": "NOT PARALLEL TO",              # msbm
}

SIZED = re.compile(r"(.+?)(big|Big|bigg|Bigg)")
OPERATOR = re.compile(r"(.+?)(text|display)")
WIDE = re.compile(r"(.+?)(wide|wider|widest)")

# (name, text) that anyone can check against a printed code chart.
SAMPLES = [
    ("prime", "\u2032"), ("negationslash", "\u0338"), ("rho1", "\u03F1"), ("bardbl", "\u2225"),
    ("triangle", "\u25B3"), ("angbracketleft", "\u27E8"), ("Rfractur", "\u211C"),
    ("SS", "SS"), ("owner", "\u220B"), ("mapsto", "\u21A6"), ("parenleftbig", "("),
    ("bracerightBigg", "}"), ("angbracketrightbigg", "\u27E9"), ("floorleftBig", "\u230A"),
    ("slashbig", "/"), ("summationdisplay", "\u2211"), ("uniontext", "\u22C3"),
    ("integraltext", "\u222B"), ("vextendsingle", "|"), ("vextenddouble", "\u2225"),
    ("tildewide", "\u02DC"), ("radicalBigg", "\u221A"), ("radicalbt", "\u221A"),
]


def texglyphlist_entries(agl):
    """Name -> text of the texglyphlist names the Adobe Glyph List lacks."""
    out = {}
    for name, alternatives in tex_glyph_list().items():
        first = alternatives[0]
        if name in agl or any(0xD800 <= cp <= 0xDFFF or cp > 0x10FFFF for cp in first):
            continue
        out[name] = "".join(chr(cp) for cp in first)
    return out


def math_extension_entries(text_of):
    """Name -> text of the math extension names that neither list has."""
    out = {}
    for name in encoding_vector(TEX_MATH_EXTENSION_ENC, "texlive-base")[:128]:
        if text_of(name) is not None or name in TEXTLESS_PIECES:
            continue
        if name in MARK_PIECES:
            text = text_of(MARK_PIECES[name])
        elif (m := OPERATOR.fullmatch(name)) and m[1] in BIG_OPERATORS:
            text = unicodedata.lookup(BIG_OPERATORS[m[1]])
        elif (m := WIDE.fullmatch(name)) and m[1] in WIDE_ACCENTS:
            text = text_of(WIDE_ACCENTS[m[1]])
        elif m := SIZED.fullmatch(name):
            text = text_of(m[1])
        else:
            text = None
        expect(text is not None, f"{name} of texmext.enc has a rule")
        out[name] = text
    return out


def build_table():
    agl = {name: "".join(chr(cp) for cp in cps) for name, cps in glyph_list().items()}
    table = texglyphlist_entries(agl)
    expect(len(table) == 271, f"271 names from texglyphlist.txt, found {len(table)}")
    for name, char_name in SYMBOL_FONT_NAMES.items():
        expect(name not in agl and name not in table, f"{name} is in neither list")
        table[name] = unicodedata.lookup(char_name)

    def text_of(name):
        return agl.get(name, table.get(name))

    extension = math_extension_entries(text_of)
    expect(len(extension) == 101, f"101 math extension names, found {len(extension)}")
    table.update(extension)
    for name, text in SAMPLES:
        expect(table.get(name) == text, f"{name} reads as {text!r}, found {table.get(name)!r}")
    return table


def c_string(text):
    """The body of a C++ string literal holding the UTF-8 bytes of text."""
    out, escaped = "", False
    for b in text.encode("utf-8"):
        if b >= 0x80 or b < 0x20 or b in b'"\\':
            out += f"\\x{b:02X}"
            escaped = True
            continue
        if escaped and chr(b) in "0123456789abcdefABCDEF":
            out += '" "'  # a hexadecimal digit would otherwise extend the escape
        out += chr(b)
        escaped = False
    return out


def render(table):
    lines = [
        "// Generated by tools/gen_tex_glyph_list.py from texglyphlist.txt and texmext.enc",
        "// (texlive-base). Do not edit.",
        '#include "core/font/tex_glyph_list.hpp"',
        "",
        "namespace veltrin::tex_glyph_list_data {",
        "namespace {",
        "",
        "// Sorted by name in byte order: glyph name, UTF-8 text (code points).",
        "constexpr NameText kNames[] = {",
    ]
    for name in sorted(table, key=lambda n: n.encode()):
        text = table[name]
        points = " ".join(f"U+{ord(c):04X}" for c in text)
        lines.append(f'    {{"{name}", "{c_string(text)}"}},  // {points}')
    lines += [
        "};",
        "",
        "}  // namespace",
        "",
        "std::span<const NameText> names() { return kNames; }",
        "",
        "}  // namespace veltrin::tex_glyph_list_data",
        "",
    ]
    return "\n".join(lines)


def make_text():
    return render(build_table())


if __name__ == "__main__":
    generate(__doc__, OUT, "TeX glyph list", make_text)
