"""A text fed to a Restyler in pieces, cut at random code points, gives what one call gives:
clusters whose marks come in a later piece, upside-down lines across pieces and past what the
stream holds in memory, keycaps whose base waits."""

import random

import pytest

import quillora


def text_named(name):
    if name == "marks":
        return ("Cafe\u0301 na\u0308ive \U0001f44d\U0001f3fd x\u0323\u0307 "
                "\U0001f469\u200d\U0001f4bb!\r\n") * 3
    if name == "lines":
        return "Quillora 2026\nsecond line\r\nthird \u00e9\u0301 line\n\nlast"
    if name == "long-line":
        # Longer than the stream holds of one line.
        return "Quillor\u00e1 " * 9000 + "\nnext line\nand one more"
    if name == "keycaps":
        return "1\ufe0f\u20e3 #\u20e3 ABC abc 2026 \U0001f1e6\U0001f1e8 fla\u0300g"
    raise ValueError(name)


CHOICES = [
    ("marks", {"style": "strike,underline"}),
    ("marks", {"style": ["bold", "strike"]}),
    ("marks", {"style": "upside-down"}),
    ("lines", {"style": "upside-down"}),
    ("lines", {"style": "upside-down", "plain": True}),
    ("long-line", {"style": "upside-down"}),
    ("keycaps", {"style": "regional-indicator"}),
    ("keycaps", {"style": "fullwidth"}),
    ("keycaps", {"alphabet": "circled", "ignore_case": True}),
    ("marks", {"plain": True}),
]


def cut(text, seed):
    rng = random.Random(seed)
    cuts = sorted(rng.randrange(len(text) + 1) for _ in range(rng.randrange(1, 40)))
    return [text[start:end] for start, end in zip([0] + cuts, cuts + [len(text)])]


@pytest.mark.parametrize("name,choice", CHOICES,
                         ids=["%s-%s" % (name, "-".join("%s=%s" % item for item in choice.items()))
                              for name, choice in CHOICES])
def test_pieces_are_one_call(name, choice):
    text = text_named(name)
    if choice.get("plain"):
        # The way back of what the style wrote.
        text = quillora.restyle(text, **{k: v for k, v in choice.items() if k != "plain"}) \
            if "style" in choice else quillora.restyle(text, style="bold,strike")
    restyler = quillora.Restyler(**choice)
    whole = restyler.restyle(text)
    assert whole != text or choice.get("plain")
    for seed in range(25):
        pieces = cut(text, seed)
        outcome = "".join(restyler.feed(piece) for piece in pieces) + restyler.finish()
        assert outcome == whole, "seed %d" % seed


def test_finish_starts_a_new_text():
    restyler = quillora.Restyler(style="upside-down")
    assert restyler.finish() == ""
    first = restyler.feed("ab\ncd") + restyler.finish()
    second = restyler.feed("ef") + restyler.finish()
    assert (first, second) == (quillora.restyle("ab\ncd", style="upside-down"),
                               quillora.restyle("ef", style="upside-down"))


def test_a_mark_in_the_next_piece_joins_its_cluster():
    restyler = quillora.Restyler(style="strike")
    outcome = restyler.feed("ab") + restyler.feed("\u0301c") + restyler.finish()
    assert outcome == "a\u0336b\u0301\u0336c\u0336"
