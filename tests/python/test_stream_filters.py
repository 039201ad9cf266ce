"""Stream data read through a document comes out decoded under chains of the general-purpose
filters; chains with an image codec stay as stored."""
import base64
import binascii
import zlib

import _veltrin
from pdfgen import simple_pdf

PLAIN = b"BT /F1 12 Tf (Hello) Tj ET"


def test_get_data_undoes_filter_chains():
    a85_flate = base64.a85encode(zlib.compress(PLAIN)) + b"~>"
    hex_data = binascii.hexlify(PLAIN) + b">"
    jpeg = binascii.hexlify(b"\xff\xd8\xff\xe0") + b">"
    doc = _veltrin.PDFDocument(simple_pdf(extra_objects={
        5: ("/Filter [/ASCII85Decode /FlateDecode]", a85_flate),
        6: ("/Filter [/A85 /Fl]", a85_flate),
        7: ("/Filter /ASCIIHexDecode", hex_data),
        8: ("/Filter [/ASCIIHexDecode /DCTDecode]", jpeg),
    }))
    assert doc.getobj(5).get_data() == PLAIN
    assert doc.getobj(6).get_data() == PLAIN
    assert doc.getobj(7).get_data() == PLAIN
    assert doc.getobj(8).get_data() == jpeg


def test_stream_built_in_python_decodes_its_chain():
    doc = _veltrin.PDFDocument(simple_pdf())
    stream = _veltrin.PDFStream({"Filter": ["AHx", "Fl"]},
                                binascii.hexlify(zlib.compress(PLAIN)), doc=doc)
    assert stream.get_data() == PLAIN
