"""str in and out over each width CPython keeps a str in (1, 2 or 4 bytes a code point), at the
edges of UTF-8's lengths, and where CPython made the str's UTF-8 before."""

import ctypes

import pytest

import quillora

# No letters beyond ASCII: bold would write an accented one as its base and a mark.
EDGES = "\0\x7f\x80\xa9\xbf"
TEXTS = {
    "ascii": "Plain text 2026, with NUL \0 and DEL \x7f",
    "one-byte": "Quillora " + EDGES + " \xb1 1\xb0",
    "two-bytes": "Quillora " + EDGES + "\u07ff\u0800 \u6f22\u5b57 \ud7ff\ue000\uffff",
    "four-bytes": "Quillora " + EDGES + "\u07ff\u0800\uffff \U00010000\U0001f44d\U00020000"
                  "\U0003ffff\U000e0001\U0010ffff",
}
BOLD = str.maketrans({c: chr(0x1D400 + ord(c) - ord("A")) for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}
                     | {c: chr(0x1D41A + ord(c) - ord("a")) for c in "abcdefghijklmnopqrstuvwxyz"}
                     | {c: chr(0x1D7CE + ord(c) - ord("0")) for c in "0123456789"})


def with_utf8_made(text):
    """`text` after CPython made and kept its UTF-8."""
    made = ctypes.pythonapi.PyUnicode_AsUTF8AndSize
    made.argtypes = [ctypes.py_object, ctypes.c_void_p]
    made.restype = ctypes.c_void_p
    assert made(text, None)
    return text


@pytest.mark.parametrize("name", list(TEXTS))
@pytest.mark.parametrize("made", [False, True], ids=["fresh", "utf8-made"])
def test_every_width_goes_through_whole(name, made):
    # A str of its own, whose UTF-8 no earlier case made.
    text = (TEXTS[name] + " ")[:-1]
    text = with_utf8_made(text) if made else text
    expected = text.translate(BOLD)
    assert quillora.restyle(text, style="bold") == expected
    # The way back of bold alone touches nothing else.
    assert quillora.plain(expected, style="bold") == text
    restyler = quillora.Restyler(style="bold")
    half = len(text) // 2
    assert restyler.feed(text[:half]) + restyler.feed(text[half:]) + restyler.finish() == expected


@pytest.mark.parametrize("name", list(TEXTS))
def test_lone_surrogate_after_every_width(name):
    text = TEXTS[name] + "\udfff"
    with pytest.raises(ValueError, match="lone surrogate U[+]DFFF at index %d$" % (len(text) - 1)):
        quillora.restyle(text, style="strike")
