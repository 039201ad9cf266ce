"""A small PDF writer for the tests: numbered objects written as PDF syntax, an xref table and a
trailer, so that a fixture is a few lines."""


def build_pdf(objects, trailer="/Root 1 0 R", header=b"%PDF-1.4\n"):
    """`objects` maps object numbers to their body (str or bytes); a body that is a (dict, data)
    pair becomes a stream with /Length filled in."""
    out = bytearray(header)
    offsets = {}
    for num in sorted(objects):
        body = objects[num]
        if isinstance(body, tuple):
            entries, data = body
            data = data.encode("latin-1") if isinstance(data, str) else data
            body = b"<< %s /Length %d >>\nstream\n" % (entries.encode(), len(data)) + data + b"\nendstream"
        elif isinstance(body, str):
            body = body.encode("latin-1")
        offsets[num] = len(out)
        out += b"%d 0 obj\n" % num + body + b"\nendobj\n"
    size = max(offsets, default=0) + 1
    xref = len(out)
    out += b"xref\n0 %d\n" % size
    for n in range(size):
        if n in offsets:
            out += b"%010d 00000 n\r\n" % offsets[n]
        else:
            out += b"0000000000 65535 f\r\n"
    out += b"trailer\n<< /Size %d %s >>\nstartxref\n%d\n%%%%EOF\n" % (size, trailer.encode(), xref)
    return bytes(out)


def simple_pdf(extra_objects=None, page_extra="", catalog_extra="", trailer_extra=""):
    """A one-page document: 1 catalog, 2 pages, 3 page, 4 content."""
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R %s >>" % catalog_extra,
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R %s >>" % page_extra,
        4: ("", "BT ET"),
    }
    objects.update(extra_objects or {})
    return build_pdf(objects, trailer="/Root 1 0 R " + trailer_extra)
