"""Pages for the layout-class tests: one page that draws one item of every kind (text with
colours and marked content, a dashed line, a rectangle, a curve, an image, a form), and a few
helpers that pull the items of a kind out of a layout page."""
import textgen as g

# 2x2 gray image, 8 bits per component.
IMAGE = ("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
         "/BitsPerComponent 8", b"\x00\xff\xff\x00")

RICH_CONTENT = (
    "/P << /MCID 7 >> BDC\n"
    "/DeviceRGB cs 1 0 0 sc /DeviceGray CS 0.5 SC\n"
    "BT /F1 12 Tf 72 700 Td (Hi there) Tj ET\n"
    "EMC\n"
    "BT /F1 12 Tf 72 600 Td (Second box) Tj ET\n"
    "[3 1] 0.5 d 2 w 0 0 1 RG 100 100 m 200 150 l S\n"
    "[] 0 d 1 w 0 1 0 rg 300 300 50 20 re f\n"
    "400 400 m 410 420 430 440 450 400 c S\n"
    "q 20 0 0 10 500 500 cm /Im1 Do Q\n"
    "/Fm1 Do\n"
)
FORM_CONTENT = "BT /F1 10 Tf 72 100 Td (In form) Tj ET 10 10 m 60 10 l S\n"


def rich_document():
    extra = {
        10: g.HELVETICA,
        11: ("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Matrix [1 0 0 1 5 6] "
             "/Resources << /Font << /F1 10 0 R >> >>", FORM_CONTENT),
        12: IMAGE,
    }
    return g.document([RICH_CONTENT], fonts={"F1": 10}, extra=extra,
                      xobjects={"Fm1": 11, "Im1": 12})


def walk(items):
    """Every item below `items`, depth first, each container before its children."""
    for item in items:
        yield item
        if hasattr(item, "__iter__"):
            yield from walk(item)


def of_kind(page, name):
    return [item for item in walk(page) if type(item).__name__ == name]


def page_text(pages):
    """The text of the layout pages as the text writer writes it: each text box followed by a
    line feed, characters outside boxes as they stand, each page followed by a form feed."""
    out = []

    def visit(items):
        for item in items:
            kind = type(item).__name__
            if kind in ("LTChar", "LTAnno") or kind.startswith("LTTextLine"):
                out.append(item.get_text())
            elif kind.startswith("LTTextBox"):
                out.append(item.get_text() + "\n")
            elif kind in ("LTFigure", "LTPage"):
                visit(item)

    for page in pages:
        visit(page)
        out.append("\f")
    return "".join(out)
