"""Converting with references resolved: page attributes, annotations and the information
dictionaries equal the plain conversion (each reference followed the first time one value meets
it, None afterwards) however many pages were converted before, and no chain of references can
exhaust the stack."""

import gc
import random
import weakref

import _veltrin
from pdfgen import build_pdf
from pdfminer.pdftypes import PDFObjRef
from pdfminer.psparser import PSLiteral


def norm(value):
    """A comparable form: streams and references have no equality of their own."""
    if isinstance(value, dict):
        return ("dict", [(norm(k), norm(value[k])) for k in sorted(value, key=repr)])
    if isinstance(value, list):
        return ("list", [norm(v) for v in value])
    if isinstance(value, _veltrin.PDFStream):
        return ("stream", norm(value.attrs), value.rawdata)
    if isinstance(value, PDFObjRef):
        return ("ref", value.objid)
    if isinstance(value, PSLiteral):
        return ("lit", value.name)
    return (type(value).__name__, value)


def book(shape, seed):
    """A page tree of the given shape (kids per level, leaves are pages) whose pages share fonts,
    point back at their parents, carry annotations pointing at their page, and refer to a random
    web of extra objects with loops. Returns the file and its page count."""
    rng = random.Random(seed)
    objects = {}
    next_num = [10]

    def new(body=None):
        num = next_num[0]
        next_num[0] += 1
        if body is not None:
            objects[num] = body
        return num

    fonts = [new("<< /Type /Font /BaseFont /F%d /Descendant %d 0 R >>" % (i, 5)) for i in range(3)]
    web = [new() for _ in range(12)]
    for num in web:
        links = " ".join("%d 0 R" % rng.choice(web + fonts) for _ in range(rng.randint(0, 3)))
        objects[num] = "<< /Links [%s] /Self %d 0 R >>" % (links, num)
    objects[5] = "[%d 0 R %d 0 R]" % (web[0], fonts[0])
    pages = []

    def node(level, parent):
        num = new()
        if level == len(shape):
            res = new("<< /Font << /F1 %d 0 R /F2 %d 0 R >> /X %d 0 R >>"
                      % (rng.choice(fonts), rng.choice(fonts), rng.choice(web)))
            content = new(("", "BT (page %d) Tj ET" % num))
            annot = new("<< /Type /Annot /P %d 0 R /Next %d 0 R >>" % (num, rng.choice(web)))
            objects[num] = ("<< /Type /Page /Parent %d 0 R /Resources %d 0 R /Contents %d 0 R "
                            "/Annots [%d 0 R] /MediaBox [0 0 100 100] >>"
                            % (parent, res, content, annot))
            pages.append(num)
            return num
        kids = [node(level + 1, num) for _ in range(shape[level])]
        count = sum(1 for _ in kids)
        parent_entry = "/Parent %d 0 R" % parent if parent else ""
        objects[num] = "<< /Type /Pages %s /Kids [%s] /Count %d /Extra %d 0 R >>" % (
            parent_entry, " ".join("%d 0 R" % k for k in kids), count, rng.choice(web))
        return num

    root = node(0, None)
    objects[1] = "<< /Type /Catalog /Pages %d 0 R /Web %d 0 R >>" % (root, web[1])
    objects[2] = "<< /Title (book) /Catalog 1 0 R /Web %d 0 R >>" % web[2]
    return build_pdf(objects, trailer="/Root 1 0 R /Info 2 0 R"), len(pages)


def views(doc, index):
    page = doc.get_page(index)
    return norm(page.attrs), norm(page.annots), norm(doc.info)


def test_every_page_converts_as_on_its_own():
    for shape, seed in [((6,), 1), ((3, 4), 2), ((2, 3, 3), 3), ((1, 1, 5), 4)]:
        data, count = book(shape, seed)
        # Each page converted first thing in a fresh document: nothing before it to reuse.
        alone = [views(_veltrin.PDFDocument(data), i) for i in range(count)]
        order = list(range(count)) * 2
        random.Random(seed).shuffle(order)
        for caching in (True, False):
            doc = _veltrin.PDFDocument(data, caching=caching)
            for i in order:
                assert views(doc, i) == alone[i], (shape, i)
        # Pages of a page list share their document's conversions too.
        doc = _veltrin.PDFDocument(data)
        assert [(norm(p.attrs), norm(p.annots)) for p in doc.get_pages()] == [
            a[:2] for a in alone]


def test_shared_conversions_keep_the_document_collectable():
    data, count = book((2, 3), 7)
    doc = _veltrin.PDFDocument(data)
    ref = weakref.ref(doc)
    kept = [doc.get_page(i).attrs for i in range(count)]
    assert kept[0]["Parent"] is kept[1]["Parent"]  # one conversion, shared
    del doc, kept
    gc.collect()
    assert ref() is None


def test_a_long_chain_of_references_stays_unresolved_past_the_bound():
    n = 30000
    objects = {1: "<< /Type /Catalog /Pages 2 0 R >>",
               2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Next 10 0 R "
                  "/Annots [10 0 R] >>",
               4: "<< /Title (chain) /Next 10 0 R >>"}
    for k in range(n):
        objects[10 + k] = "<< /Next %d 0 R >>" % (11 + k)
    doc = _veltrin.PDFDocument(build_pdf(objects, trailer="/Root 1 0 R /Info 4 0 R"))
    page = doc.get_page(0)
    for start in (page.attrs["Next"], page.annots[0], doc.info[0]["Next"]):
        value, links = start, 0
        while isinstance(value, dict):
            value = value["Next"]
            links += 1
        assert isinstance(value, PDFObjRef)  # unresolved, not a crash
        assert 100 < links < n
