"""How the converter classes and TagExtractor write to Python file objects: headers, close,
files that write in pieces, files whose write or flush fails (the first failure ends the call's
output and is raised when the call returns), the optional flush, re-entry, arguments."""
import errno
import inspect
import io
import os

import pytest

import _veltrin

XML_HEAD = b'<?xml version="1.0" encoding="utf-8" ?>\n<pages>\n'
HTML_HEAD = (b'<html><head>\n<meta http-equiv="Content-Type" content="text/html; charset=utf-8">'
             b'\n</head><body>\n')
HTML_FOOT = b'<div style="position:absolute; top:0px;">Page: </div>\n</body></html>\n'
CONVERTERS = [_veltrin.TextConverter, _veltrin.XMLConverter, _veltrin.HTMLConverter,
              _veltrin.HOCRConverter]


def written(make):
    """What a converter made by `make(outfp)` writes, then what close() adds."""
    out = io.BytesIO()
    conv = make(out)
    head = out.getvalue()
    conv.close()
    return head, out.getvalue()[len(head):]


def test_headers_and_footers():
    assert written(lambda f: _veltrin.XMLConverter(None, f)) == (XML_HEAD, b"</pages>\n")
    assert written(lambda f: _veltrin.TextConverter(None, f)) == (b"", b"")
    assert written(lambda f: _veltrin.HTMLConverter(None, f)) == (HTML_HEAD, HTML_FOOT)
    assert written(lambda f: _veltrin.XMLConverter(None, f, codec="latin-1"))[0] == \
        XML_HEAD.replace(b"utf-8", b"latin-1")
    head, foot = written(lambda f: _veltrin.HOCRConverter(rsrcmgr=None, outfp=f, codec=""))
    assert head.startswith(b"<html xmlns='http://www.w3.org/1999/xhtml'") and b"</head>" in head
    assert foot == (b"<!-- comment in the following line to debug -->\n"
                    b"<!--<script src='hocr-viewer.js'></script>--></body></html>\n")
    # close() can be repeated: it writes the footer again.
    out = io.BytesIO()
    conv = _veltrin.XMLConverter(None, out)
    conv.close()
    conv.close()
    assert out.getvalue() == XML_HEAD + b"</pages>\n" * 2


def test_real_files(tmp_path):
    for buffering in (-1, 0):
        path = tmp_path / ("out%d.xml" % buffering)
        with open(path, "wb", buffering=buffering) as f:
            _veltrin.XMLConverter(None, f).close()
        assert path.read_bytes() == XML_HEAD + b"</pages>\n"


class Pieces:
    """A raw file that takes at most `most` bytes a call and says how many it took; `answers`
    replace the count for the first calls (None, a str, a bool: anything but an int)."""

    def __init__(self, most, answers=()):
        self.data = b""
        self.calls = 0
        self.most = most
        self.answers = list(answers)

    def write(self, b):
        assert type(b) is bytes
        self.calls += 1
        if self.answers:
            answer = self.answers.pop(0)
            if type(answer) is not int:
                self.data += b
            return answer
        self.data += b[:self.most]
        return min(self.most, len(b))


def test_writes_in_pieces():
    for most in (1, 3, 1000):
        f = Pieces(most)
        _veltrin.XMLConverter(None, f).close()
        assert f.data == XML_HEAD + b"</pages>\n"
    assert Pieces(1).calls == 0
    # Anything but an int counts as all written.
    for answer in (None, "ok", True, False, 3.0):
        f = Pieces(1, [answer] * 10)
        _veltrin.XMLConverter(None, f)
        assert f.data == XML_HEAD and f.calls == 2, answer


def test_writes_that_make_no_sense_fail():
    cases = [(-1, r"^write\(\) returned invalid length -1 \(should have been between 0 and 40\)$"),
             (41, r"^write\(\) returned invalid length 41 "),
             (2**70, r"^write\(\) returned invalid length 1180591620717411303424 "),
             (0, r"^write\(\) took none of 40 bytes twice in a row$")]
    for answer, pattern in cases:
        f = Pieces(1, [answer] * 3)
        with pytest.raises(OSError, match=pattern):
            _veltrin.XMLConverter(None, f)
    # Nothing taken once, then progress: fine.
    f = Pieces(5, [0, 3, 0])
    _veltrin.XMLConverter(None, f)
    assert f.data == XML_HEAD[3:]  # the first 3 bytes were said to be taken
    f = Pieces(1, [0])
    _veltrin.TagExtractor(None, f).write("abc")
    assert f.data == b"abc" and f.calls == 4


class Failing:
    """Raises `error` from the write numbered `at` (0-based) and every later one while
    `failing`; counts the calls."""

    def __init__(self, error, at=0):
        self.error = error
        self.at = at
        self.calls = 0
        self.data = b""

    def write(self, b):
        self.calls += 1
        if self.calls > self.at:
            raise self.error
        self.data += b


def test_a_failing_write_ends_the_call_and_is_raised():
    # The header: no object is made, and the very exception object comes out.
    for cls in (_veltrin.XMLConverter, _veltrin.HTMLConverter, _veltrin.HOCRConverter):
        error = OSError(errno.ENOSPC, "No space left on device")
        f = Failing(error, at=1)
        with pytest.raises(OSError) as caught:
            cls(None, f)
        assert caught.value is error
        assert f.calls == 2  # nothing more was tried after the failure
    # KeyboardInterrupt is not lost either.
    with pytest.raises(KeyboardInterrupt):
        _veltrin.XMLConverter(None, Failing(KeyboardInterrupt()))
    # A later call writes again, and raises again when it fails.
    f = Failing(ValueError("full"), at=2)
    conv = _veltrin.XMLConverter(None, f)
    with pytest.raises(ValueError, match="^full$"):
        conv.close()
    f.at = 10
    conv.close()
    assert f.data == XML_HEAD + b"</pages>\n"


def test_closed_files_pipes_and_full_disks():
    out = io.BytesIO()
    conv = _veltrin.XMLConverter(None, out)
    out.close()
    with pytest.raises(ValueError, match="closed file"):
        conv.close()
    read_end, write_end = os.pipe()
    os.close(read_end)
    with os.fdopen(write_end, "wb", buffering=0) as pipe:
        with pytest.raises(BrokenPipeError):
            _veltrin.XMLConverter(None, pipe)
    if os.path.exists("/dev/full"):
        with open("/dev/full", "wb", buffering=0) as full:
            with pytest.raises(OSError) as caught:
                _veltrin.XMLConverter(None, full)
            assert caught.value.errno == errno.ENOSPC


def test_flush_is_optional():
    class NoFlush:
        def write(self, b):
            return None

    class FlushLookupFails(io.BytesIO):
        @property
        def flush(self):
            raise LookupError("no flush here")

    class FlushFails(io.BytesIO):
        def flush(self):
            raise OSError("flush failed")

    class FlushAttributeError(io.BytesIO):
        @property
        def flush(self):
            raise AttributeError("flush")

    for cls in CONVERTERS:
        cls(None, NoFlush()).close()
        cls(None, FlushAttributeError()).close()
        with pytest.raises(LookupError, match="^no flush here$"):
            cls(None, FlushLookupFails()).close()
        with pytest.raises(OSError, match="^flush failed$"):
            cls(None, FlushFails()).close()
    _veltrin.TagExtractor(None, NoFlush()).close()
    with pytest.raises(OSError, match="^flush failed$"):
        _veltrin.TagExtractor(None, FlushFails()).close()


def test_a_call_from_write_back_into_the_object_is_refused():
    class Reentrant(io.BytesIO):
        target = None

        def write(self, b):
            if self.target is not None:
                self.target()
            return super().write(b)

    out = Reentrant()
    conv = _veltrin.XMLConverter(None, out)
    out.target = conv.close
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        conv.close()
    out = Reentrant()
    tag = _veltrin.TagExtractor(None, out)
    out.target = tag.pageno
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        tag.write("x")


def test_tag_extractor():
    out = io.BytesIO()
    tag = _veltrin.TagExtractor(None, out)
    assert tag.pageno() == 0
    tag.do_tag("P", None)
    tag.end_tag()  # do_tag left nothing open
    tag.begin_tag(_veltrin.LIT("Span"), {"MCID": 3})
    tag.write("<é>")
    tag.begin_tag(_veltrin.KWD(b"B"), None)

    class Named:
        name = b"N&"

    tag.begin_tag(tag=Named(), _props=None)
    tag.end_tag()
    tag.end_tag()
    tag.end_tag()
    tag.end_tag()
    tag.increment_pageno()
    assert tag.pageno() == 1
    tag.close()
    assert out.getvalue() == ("<P><Span><é><B><N&amp;></N&amp;></B></Span>").encode()
    with pytest.raises(TypeError, match="'tag'"):
        tag.begin_tag(3, None)
    with pytest.raises(TypeError, match="'text'"):
        tag.write(b"bytes")
    # A failing file: every method raises the failure, and the tags still open and close.
    f = Failing(BrokenPipeError())
    tag = _veltrin.TagExtractor(None, f, codec="latin-1")
    for call in (lambda: tag.begin_tag("A", None), lambda: tag.do_tag("B", None),
                 lambda: tag.write("x"), lambda: tag.end_tag()):
        with pytest.raises(BrokenPipeError):
            call()
    f.at = 100
    tag.end_tag()  # A was closed above: nothing is open any more
    assert f.data == b""
    with pytest.raises(TypeError, match="'codec'"):
        _veltrin.TagExtractor(None, io.BytesIO(), codec=None)


def test_argument_kinds():
    out = io.BytesIO()
    bad = _veltrin.LAParams()
    bad.boxes_flow = 2.0
    cases = [
        (lambda: _veltrin.TextConverter(None, out, codec=1), TypeError, "'codec'"),
        (lambda: _veltrin.TextConverter(None, out, pageno=2**31), OverflowError, "'pageno'"),
        (lambda: _veltrin.TextConverter(None, out, pageno="1"), TypeError, "'pageno'"),
        (lambda: _veltrin.TextConverter(None, out, showpageno=1), TypeError, "'showpageno'"),
        (lambda: _veltrin.XMLConverter(None, out, stripcontrol=None), TypeError,
         "'stripcontrol'"),
        (lambda: _veltrin.HOCRConverter(None, out, laparams=object()), TypeError, "'laparams'"),
        (lambda: _veltrin.HTMLConverter(None, out, scale="2"), TypeError, "'scale'"),
        (lambda: _veltrin.HTMLConverter(None, out, layoutmode=b"exact"), TypeError,
         "'layoutmode'"),
        (lambda: _veltrin.HTMLConverter(None, out, pagemargin=1.5), TypeError, "'pagemargin'"),
        (lambda: _veltrin.HTMLConverter(None, out, debug=-2**40), OverflowError, "'debug'"),
        (lambda: _veltrin.XMLConverter(None, out, laparams=bad), ValueError,
         r"^boxes_flow should be None, or a number between -1 and \+1$"),
        (lambda: _veltrin.XMLConverter(None), TypeError, "outfp"),
    ]
    for make, error, pattern in cases:
        with pytest.raises(error, match=pattern):
            make()
    assert out.getvalue() == b""  # refused before anything was written
    # The boxes_flow refusal is an ordinary ValueError.
    with pytest.raises(Exception):
        _veltrin.HTMLConverter(None, out, laparams=bad)
    # A colour table of the wrong kind is refused after the header.
    for colors in (3, {"page": 1}, {1: "red"}, [("page", "red")]):
        for name in ("rect_colors", "text_colors"):
            out = io.BytesIO()
            with pytest.raises(TypeError) as caught:
                _veltrin.HTMLConverter(None, out, **{name: colors})
            assert name not in str(caught.value)
            assert out.getvalue() == HTML_HEAD
    # rsrcmgr and imagewriter are never looked at; outfp is not until it is written to.
    _veltrin.TextConverter(object(), object(), imagewriter=object())


def test_signatures_and_docstrings():
    expected = {
        "TextConverter": "(rsrcmgr, outfp, codec='utf-8', pageno=1, laparams=None, "
                         "showpageno=False, imagewriter=None)",
        "HTMLConverter": "(rsrcmgr, outfp, codec='utf-8', pageno=1, laparams=None, scale=1.0, "
                         "fontscale=1.0, layoutmode='normal', showpageno=True, pagemargin=50, "
                         "imagewriter=None, debug=0, rect_colors=None, text_colors=None)",
        "XMLConverter": "(rsrcmgr, outfp, codec='utf-8', pageno=1, laparams=None, "
                        "stripcontrol=False, imagewriter=None)",
        "HOCRConverter": "(rsrcmgr, outfp, codec='utf-8', pageno=1, laparams=None, "
                         "stripcontrol=False, imagewriter=None)",
        "TagExtractor": "(rsrcmgr, outfp, codec='utf-8')",
    }
    docs = {"TextConverter": "TextConverter for converting layout to text.",
            "HTMLConverter": "HTMLConverter for converting layout to HTML.",
            "XMLConverter": "XMLConverter for converting layout to XML.",
            "HOCRConverter": "HOCRConverter for converting layout to hOCR.",
            "TagExtractor": "TagExtractor for extracting marked content tags."}
    for name, sig in expected.items():
        cls = getattr(_veltrin, name)
        assert str(inspect.signature(cls)) == sig
        assert cls.__doc__.strip() == docs[name]
    for cls in CONVERTERS:
        assert str(inspect.signature(cls._receive_layout)) == "(self, ltpage)"
        assert str(inspect.signature(cls.close)) == "(self)"
    methods = {"begin_tag": "(self, tag, _props)", "end_tag": "(self)",
               "do_tag": "(self, tag, _props)", "write": "(self, text)", "pageno": "(self)",
               "increment_pageno": "(self)", "close": "(self)"}
    for name, sig in methods.items():
        assert str(inspect.signature(getattr(_veltrin.TagExtractor, name))) == sig
    with pytest.raises(TypeError, match="'ltpage'"):
        _veltrin.XMLConverter(None, io.BytesIO())._receive_layout("page")


def test_a_file_object_that_refers_back_is_collected():
    import gc
    import weakref

    class Holder(io.BytesIO):
        pass

    for make in CONVERTERS + [_veltrin.TagExtractor]:
        out = Holder()
        conv = make(None, out)
        out.owner = conv  # a cycle through the converter's file object
        alive = weakref.ref(out)
        del out, conv
        gc.collect()
        assert alive() is None, make.__name__
