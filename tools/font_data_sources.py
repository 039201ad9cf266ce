"""Readers of the public font data that the table generators in this folder turn into C++.

Every source is a file of a Debian package that scripts/setup installs:

- the Adobe Glyph List (glyphlist.txt, table version 2.0), carried verbatim as the string
  `_aglText` inside fontTools/agl.py of `python3-fonttools`;
- Adobe's Core 14 AFM files, in matplotlib's mpl-data/fonts/pdfcorefonts of
  `python-matplotlib-data`;
- Ghostscript's encoding vectors (gs_std_e.ps, gs_il1_e.ps, gs_mro_e.ps, gs_wan_e.ps,
  gs_pdf_e.ps), in `libgs10-common`;
- the ITC Zapf Dingbats Glyph List, one column of Ghostscript's Resource/Decoding/Unicode table,
  in `libgs10-common`;
- TeX Live's extensions of the Adobe Glyph List for TeX fonts (texglyphlist.txt) and the
  TeX math extension encoding vector (texmext.enc, the code order of the cmex fonts), in
  `texlive-base`.

Only the standard library is used, so any Python 3 can run the generators; the files are read as
data and nothing of those packages is imported.
"""
import argparse
import ast
import glob
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

AGL_PY = pathlib.Path("/usr/lib/python3/dist-packages/fontTools/agl.py")
AFM_DIR = pathlib.Path("/usr/share/matplotlib/mpl-data/fonts/pdfcorefonts")
GS_INIT_GLOB = "/usr/share/ghostscript/*/Resource/Init"
GS_DECODING_GLOB = "/usr/share/ghostscript/*/Resource/Decoding/Unicode"
TEXMF = pathlib.Path("/usr/share/texlive/texmf-dist")
TEX_GLYPH_LIST = TEXMF / "fonts/map/glyphlist/texglyphlist.txt"
TEX_MATH_EXTENSION_ENC = TEXMF / "fonts/enc/dvips/base/texmext.enc"


def need(path, package):
    if not pathlib.Path(path).exists():
        sys.exit(f"{path} is missing: install the Debian package {package} (scripts/setup does)")
    return pathlib.Path(path)


def glyph_list_text():
    """The published text of the Adobe Glyph List."""
    tree = ast.parse(need(AGL_PY, "python3-fonttools").read_text(encoding="utf-8"))
    for node in tree.body:
        if (isinstance(node, ast.Assign) and len(node.targets) == 1
                and getattr(node.targets[0], "id", None) == "_aglText"):
            return node.value.value
    sys.exit(f"{AGL_PY} holds no _aglText")


def glyph_list(text=None):
    """Glyph name -> list of code points, for every entry line of the list."""
    out = {}
    for line in (text if text is not None else glyph_list_text()).split("\n"):
        if not line or line.startswith("#"):
            continue
        name, codes = line.split(";")
        out[name] = [int(c, 16) for c in codes.split(" ")]
    return out


def single_code_glyphs():
    """Glyph name -> code point, for the names that stand for one character."""
    return {name: cps[0] for name, cps in glyph_list().items() if len(cps) == 1}


def tex_glyph_list():
    """Glyph name -> its alternatives, each a list of code points, in the order TeX Live's
    texglyphlist.txt gives them ("Delta;2206,0394" has two alternatives of one code point,
    "SS;0053 0053" one alternative of two)."""
    out = {}
    text = need(TEX_GLYPH_LIST, "texlive-base").read_text(encoding="ascii")
    for line in text.split("\n"):
        if not line or line.startswith("#"):
            continue
        name, codes = line.split(";")
        expect(name not in out, f"{name} is listed once in texglyphlist.txt")
        out[name] = [[int(c, 16) for c in alt.split(" ")] for alt in codes.split(",")]
    return out


def encoding_vector(path, package):
    """The 256 glyph names of a dvips encoding file (".notdef" where a code is unused)."""
    tokens = _ps_tokens(need(path, package))
    start = next(i for i, tok in enumerate(tokens) if tok == "[")
    end = tokens.index("]", start)
    names = [tok[1:] for tok in tokens[start + 1:end]]
    expect(len(names) == 256 and all(tok.startswith("/") for tok in tokens[start + 1:end]),
           f"{path.name} lists 256 names")
    return names


def afm(font):
    """(header fields, [(name, advance width)]) of one Core 14 AFM file."""
    header, glyphs = afm_glyphs(font)
    return header, [(fields["N"], int(fields["WX"])) for fields in glyphs]


def afm_codes(font):
    """[(code, name)] of the glyphs that one Core 14 AFM file encodes (code -1 is left out)."""
    _, glyphs = afm_glyphs(font)
    return [(int(fields["C"]), fields["N"]) for fields in glyphs if int(fields["C"]) >= 0]


def afm_glyphs(font):
    """(header fields, [fields of each glyph line]) of one Core 14 AFM file."""
    path = need(AFM_DIR / f"{font}.afm", "python-matplotlib-data")
    header, glyphs = {}, []
    in_metrics = False
    for line in path.read_text(encoding="latin-1").splitlines():
        if line.startswith("StartCharMetrics"):
            in_metrics = True
        elif line.startswith("EndCharMetrics"):
            in_metrics = False
        elif in_metrics and line.startswith("C "):
            fields = {}
            for part in line.split(";"):
                part = part.strip()
                if part:
                    key, _, value = part.partition(" ")
                    fields[key] = value.strip()
            glyphs.append(fields)
        elif not in_metrics:
            key, _, value = line.partition(" ")
            header.setdefault(key, value.strip())
    return header, glyphs


def zapf_dingbats_glyphs():
    """Glyph name -> code point of the ITC Zapf Dingbats Glyph List (names a1 to a191 and the
    like), read from its column of Ghostscript's Unicode decoding table. The table's columns are
    separated by exactly two spaces; its header names them, the Zapf Dingbats list fourth."""
    files = sorted(glob.glob(GS_DECODING_GLOB))
    if not files:
        sys.exit(f"no {GS_DECODING_GLOB}: install the Debian package libgs10-common")
    text = pathlib.Path(files[-1]).read_text(encoding="latin-1")
    if "[ZDGL2] ITC Zapf Dingbats Glyph List" not in text:
        sys.exit(f"{files[-1]} does not hold the Zapf Dingbats list")
    out = {}
    for line in text.splitlines():
        if not line.startswith("16#"):
            continue
        columns = line.split("  ")
        if len(columns) < 4:
            continue
        for name in columns[3].split(" "):
            if name:
                expect(name not in out, f"{name} is listed once")
                out[name] = int(columns[0][3:], 16)
    return out


def _ps_tokens(path):
    tokens = []
    for line in path.read_text(encoding="latin-1").splitlines():
        line = line.split("%", 1)[0]
        tokens += re.findall(r"/?[^\s/{}\[\]()<>]+|[{}\[\]]", line)
    return tokens


def ghostscript_encodings():
    """Encoding name -> 256 glyph names (".notdef" where a code is unused).

    The vector files are small PostScript programs: a definition is a literal name ending in
    "Encoding" followed by 256 names, given one by one or as "Other a n getinterval aload pop"
    slices of an encoding defined before. Only that much PostScript is understood."""
    dirs = sorted(glob.glob(GS_INIT_GLOB))
    if not dirs:
        sys.exit(f"no {GS_INIT_GLOB}: install the Debian package libgs10-common")
    init = pathlib.Path(dirs[-1])
    encodings = {}
    for file in ("gs_std_e.ps", "gs_il1_e.ps", "gs_mro_e.ps", "gs_wan_e.ps", "gs_pdf_e.ps"):
        tokens = _ps_tokens(need(init / file, "libgs10-common"))
        i = 0
        while i < len(tokens):
            tok = tokens[i]
            starts_vector = (tok.startswith("/") and tok.endswith("Encoding")
                             and tok[1:] not in encodings and i + 1 < len(tokens)
                             and (tokens[i + 1].startswith("/") or tokens[i + 1] in encodings))
            if not starts_vector:
                i += 1
                continue
            name, vector = tok[1:], []
            i += 1
            while len(vector) < 256:
                tok = tokens[i]
                if tok.startswith("/"):
                    vector.append(tok[1:])
                    i += 1
                elif tok in encodings and tokens[i + 3:i + 6] == ["getinterval", "aload", "pop"]:
                    start, count = int(tokens[i + 1]), int(tokens[i + 2])
                    vector += encodings[tok][start:start + count]
                    i += 6
                else:
                    sys.exit(f"{file}: cannot read the vector {name} at {tok!r}")
            if len(vector) != 256:
                sys.exit(f"{file}: {name} has {len(vector)} entries")
            encodings[name] = vector
    return encodings


def write_or_check(out, text, check, what):
    """Writes the generated file, or with check compares it with the committed one."""
    if check:
        if not out.exists() or out.read_text(encoding="utf-8") != text:
            sys.exit(f"{out.relative_to(ROOT)} is out of date; run {sys.argv[0]}")
        print(f"{what} up to date")
        return
    out.write_text(text, encoding="utf-8")
    print(f"wrote {out.relative_to(ROOT)}")


def generate(doc, out, what, make_text):
    """The command line of a generator: writes `out` from make_text(), which checks its data
    first, or with --check compares the committed file with it."""
    parser = argparse.ArgumentParser(description=doc)
    parser.add_argument("--check", action="store_true", help="compare with the committed file")
    args = parser.parse_args()
    write_or_check(out, make_text(), args.check, what)


def expect(condition, message):
    if not condition:
        sys.exit(f"check failed: {message}")
