import array
import base64
import inspect
import random
import threading

import pytest

import _veltrin
from _veltrin import (Arcfour, ascii85decode, asciihexdecode, lzwdecode,
                      lzwdecode_with_earlychange, rldecode)

CEILING = 268435456


def lzw_encode(data, early_change=1):
    # The LZWDecode encoder: 9- to 12-bit codes, most significant bit first, a clear code first
    # and an end-of-data code last. The decoder's table lags the encoder's by one entry, so the
    # width grows once the encoder's next code (less one without early change) fills it.
    bits = []

    def put(code, width):
        bits.extend((code >> (width - 1 - i)) & 1 for i in range(width))

    table = {bytes([i]): i for i in range(256)}
    next_code, width = 258, 9
    put(256, width)
    w = b""
    for c in data:
        wc = w + bytes([c])
        if wc in table:
            w = wc
            continue
        put(table[w], width)
        assert next_code < 4096, "test data too long for one table"
        table[wc] = next_code
        next_code += 1
        if next_code - (0 if early_change else 1) >= (1 << width) and width < 12:
            width += 1
        w = bytes([c])
    if w:
        put(table[w], width)
    put(257, width)
    bits.extend([0] * (-len(bits) % 8))
    return bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


RANDOM = random.Random(23).randbytes(2500)  # enough codes to reach 12-bit width


def test_lzw_encoder_of_the_tests_gives_the_published_example():
    assert lzw_encode(b"-----A---B") == bytes.fromhex("800b6050220c0c8501")


@pytest.mark.parametrize("call, expected", [
    (lambda: ascii85decode(b'87cURD]i,"Ebo80~>'), b"Hello World!"),
    (lambda: ascii85decode(b'<~87cURD]i,"Ebo80~>'), b"Hello World!"),
    (lambda: ascii85decode(b"z~>"), b"\0\0\0\0"),
    (lambda: ascii85decode(b"87cU\nRD]i ,\"Ebo80~>junk"), b"Hello World!"),
    (lambda: ascii85decode(base64.a85encode(RANDOM) + b"~>"), RANDOM),
    (lambda: ascii85decode(b""), b""),
    (lambda: asciihexdecode(b"48656c6C6F>"), b"Hello"),
    (lambda: asciihexdecode(b"48 65\n6c 6c\t6f>4142"), b"Hello"),
    (lambda: asciihexdecode(b"4142434>"), b"ABC@"),
    (lambda: asciihexdecode(RANDOM.hex().encode()), RANDOM),
    (lambda: rldecode(b"\x02abc\xfdx\x80zzz"), b"abcxxxx"),
    (lambda: rldecode(b"\x00a\x81b"), b"a" + b"b" * 128),
    (lambda: rldecode(b"\x04ab"), b"ab"),
    (lambda: lzwdecode(bytes.fromhex("800b6050220c0c8501")), b"-----A---B"),
    (lambda: lzwdecode(lzw_encode(RANDOM)), RANDOM),
    (lambda: lzwdecode(lzw_encode(b"ab" * 3000)), b"ab" * 3000),
    (lambda: lzwdecode_with_earlychange(lzw_encode(RANDOM), 1), RANDOM),
    (lambda: lzwdecode_with_earlychange(lzw_encode(RANDOM), 5), RANDOM),
    (lambda: lzwdecode_with_earlychange(lzw_encode(RANDOM, 0), 0), RANDOM),
    (lambda: lzwdecode_with_earlychange(data=lzw_encode(RANDOM, 0), early_change=0), RANDOM),
])
def test_decoders_give_the_expected_bytes(call, expected):
    result = call()
    assert result == expected and type(result) is bytes


def test_lzw_early_change_matters():
    assert lzwdecode_with_earlychange(lzw_encode(RANDOM, 0), 1) != RANDOM
    assert lzwdecode(lzw_encode(RANDOM, 0)) != RANDOM


DECODERS = [ascii85decode, asciihexdecode, lzwdecode, lzwdecode_with_earlychange, rldecode]


@pytest.mark.parametrize("decoder", DECODERS, ids=lambda f: f.__name__)
def test_decoders_take_bytes_like_objects_only(decoder):
    data = b"41>"
    for good in (bytearray(data), memoryview(data), array.array("B", data),
                 memoryview(b"4x1y>z")[::2]):
        assert decoder(good) == decoder(data)
    for bad in ("41>", 41, None, [0x34], array.array("h", [1])):
        with pytest.raises(TypeError, match=f"^{decoder.__name__} expects a bytes-like object$"):
            decoder(bad)


def test_early_change_is_converted_before_data():
    with pytest.raises(TypeError, match="early_change"):
        lzwdecode_with_earlychange("not bytes", "1")
    with pytest.raises(OverflowError, match="early_change"):
        lzwdecode_with_earlychange(b"", 2**31)
    assert lzwdecode_with_earlychange(b"", -(2**31)) == b""


def test_expansion_past_the_ceiling_is_refused():
    # 128 bytes out of every two bytes in: one run more than the ceiling holds.
    bomb = b"\x81\x00" * (CEILING // 128 + 1)
    with pytest.raises(ValueError, match=f"^rldecode failed: decode error: decoded data exceeds "
                                         f"{CEILING} bytes$"):
        rldecode(bomb)
    assert len(rldecode(b"\x81\x00" * (CEILING // 128))) == CEILING


def test_signatures_are_the_whole_docstrings():
    expected = {
        ascii85decode: "(data)", asciihexdecode: "(data)", lzwdecode: "(data)",
        rldecode: "(data)", lzwdecode_with_earlychange: "(data, early_change=1)",
        Arcfour: "(key)",
    }
    for function, signature in expected.items():
        assert str(inspect.signature(function)) == signature
        assert not function.__doc__  # nothing beyond the signature
    assert str(inspect.signature(Arcfour(b"k").process)) == "(data)"


@pytest.mark.parametrize("key, plain, cipher", [
    (b"Key", b"Plaintext", "bbf316e8d940af0ad3"),
    (b"Wiki", b"pedia", "1021bf0420"),
    (b"Secret", b"Attack at dawn", "45a01f645fc35b383552544b9bf5"),
])
def test_arcfour_known_answers_and_round_trip(key, plain, cipher):
    assert Arcfour(key).process(plain).hex() == cipher
    assert Arcfour(bytearray(key)).process(bytes.fromhex(cipher)) == plain


def test_arcfour_state_carries_on():
    whole = Arcfour(b"Secret").process(b"Attack")
    pieces = Arcfour(b"Secret")
    assert pieces.process(b"At") + pieces.process(memoryview(b"ta")) + pieces.process(b"ck") == whole
    assert pieces.process(b"") == b""


@pytest.mark.parametrize("size, ok", [(0, False), (1, True), (256, True), (257, False)])
def test_arcfour_key_length(size, ok):
    if ok:
        assert len(Arcfour(b"k" * size).process(b"abc")) == 3
    else:
        with pytest.raises(ValueError, match="^RC4 key must be 1-256 bytes$"):
            Arcfour(b"k" * size)


def test_arcfour_argument_errors():
    with pytest.raises(TypeError, match="^Arcfour expects a bytes-like object$"):
        Arcfour("key")
    with pytest.raises(TypeError, match=r"^Arcfour\.process expects a bytes-like object$"):
        Arcfour(b"key").process("text")
    with pytest.raises(TypeError):
        Arcfour.process(object(), b"x")


def test_arcfour_in_use_by_another_thread_is_refused():
    # process works without the interpreter lock: while one thread enciphers a large buffer, this
    # thread runs and finds the cipher in use. Either side may be refused while the other is
    # inside a call; a refused call changes nothing, so the worker simply tries again.
    cipher = Arcfour(b"key")
    big = bytes(64 << 20)
    outcome = []

    def work():
        while not outcome:
            try:
                outcome.append(cipher.process(big))
            except RuntimeError:
                pass

    worker = threading.Thread(target=work)
    errors = set()
    worker.start()
    while worker.is_alive():
        try:
            cipher.process(b"")
        except RuntimeError as e:
            errors.add(str(e))
    worker.join()
    assert errors == {"Already borrowed"}
    assert outcome[0] == Arcfour(b"key").process(big)


def test_decoders_on_many_threads_agree():
    data = lzw_encode(RANDOM)
    results = []

    def work():
        for _ in range(20):
            results.append((lzwdecode(data), Arcfour(b"k").process(RANDOM)))

    threads = [threading.Thread(target=work) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(results) == 80 and all(r == (RANDOM, Arcfour(b"k").process(RANDOM)) for r in results)
