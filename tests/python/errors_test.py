"""Each kind of failure as the exception a Python developer expects, with the message that says
what went wrong."""

import os
import pathlib
import warnings

import pytest

import quillora
import support

# (name, call, exception, a part of its message)
REFUSED = [
    ("surrogate-at-start", lambda: quillora.restyle("\ud800abc", style="bold"),
     ValueError, "lone surrogate U+D800 at index 0"),
    ("surrogate-in-middle", lambda: quillora.restyle("ab\udfffcd", style="strike"),
     ValueError, "lone surrogate U+DFFF at index 2"),
    ("surrogate-at-end", lambda: quillora.restyle("abc\udc00", alphabet=3),
     ValueError, "lone surrogate U+DC00 at index 3"),
    # Code points, not UTF-16 units or bytes, count the index.
    ("surrogate-after-astral", lambda: quillora.restyle("\U0001d400\u00e9\ud83d", style="bold"),
     ValueError, "lone surrogate U+D83D at index 2"),
    ("surrogate-pair-as-two", lambda: quillora.plain("a\ud83d\ude00"),
     ValueError, "lone surrogate U+D83D at index 1"),
    ("surrogate-through-restyler", lambda: quillora.Restyler(style="bold").restyle("x\udc80"),
     ValueError, "lone surrogate U+DC80 at index 1"),
    ("surrogate-in-piece", lambda: quillora.Restyler(style="bold").feed("\U0001f44d\udc80"),
     ValueError, "lone surrogate U+DC80 at index 1"),
    ("surrogate-in-letters", lambda: quillora.restyle("A", letters="x\ud800"),
     ValueError, "letters: lone surrogate U+D800 at index 1"),
    ("unknown-style", lambda: quillora.restyle("x", style="bodl"),
     ValueError, "did you mean 'bold'?"),
    ("ambiguous-prefix", lambda: quillora.restyle("x", style="bold-"), ValueError, "ambiguous"),
    ("unknown-style-in-list", lambda: quillora.restyle("x", style=["bold", "strik3"]),
     ValueError, "strik3"),
    ("two-letter-sets", lambda: quillora.restyle("x", style=("bold", "italic")), ValueError, ""),
    ("ignore-case-with-way-back",
     lambda: quillora.Restyler(alphabet="circled", ignore_case=True, plain=True),
     ValueError, ""),
    ("unknown-alphabet-number", lambda: quillora.restyle("x", alphabet=19),
     ValueError, "1 to 18"),
    ("unknown-alphabet-name", lambda: quillora.plain("x", alphabet="nosuch"), ValueError, ""),
    ("style-name-with-nul", lambda: quillora.restyle("x", style="bold\0strike"),
     ValueError, "U+0000"),
    ("template-line-below-one",
     lambda: quillora.restyle("x", template="t.txt", alphabet=-1), ValueError, "count from 1"),
    ("no-choice", lambda: quillora.restyle("x"), TypeError, "needs one of"),
    ("two-choices", lambda: quillora.restyle("x", style="bold", letters="ab"),
     TypeError, "style= and letters="),
    ("ignore-case-with-style", lambda: quillora.restyle("x", style="bold", ignore_case=True),
     TypeError, "ignore_case= goes only with"),
    ("ignore-case-alone-with-way-back", lambda: quillora.Restyler(ignore_case=True, plain=True),
     TypeError, "ignore_case= goes only with"),
    ("template-without-line", lambda: quillora.restyle("x", template="t.txt"),
     TypeError, "needs alphabet="),
    ("template-with-style", lambda: quillora.restyle("x", style="bold", template="t.txt"),
     TypeError, "goes only with alphabet="),
    ("template-line-by-name", lambda: quillora.restyle("x", template="t.txt", alphabet="1"),
     TypeError, "(int)"),
    ("style-text-has-no-way-back", lambda: quillora.Restyler(style_text="abc", plain=True),
     TypeError, "no way back"),
    ("alphabet-true", lambda: quillora.restyle("x", alphabet=True), TypeError, "bool"),
    ("alphabet-float", lambda: quillora.restyle("x", alphabet=1.0), TypeError, "float"),
    ("style-as-bytes", lambda: quillora.restyle("x", style=b"bold"), TypeError, "bytes"),
    ("style-list-of-numbers", lambda: quillora.restyle("x", style=["bold", 3]),
     TypeError, "int"),
    ("text-as-bytes", lambda: quillora.restyle(b"x", style="bold"), TypeError, "text: str"),
    ("piece-as-none", lambda: quillora.Restyler(style="bold").feed(None), TypeError, "piece: str"),
    ("positional-alphabet", lambda: quillora.restyle("x", "bold", 3), TypeError, ""),
]


@pytest.mark.parametrize("name,call,kind,part", REFUSED, ids=[row[0] for row in REFUSED])
def test_refused(name, call, kind, part):
    with pytest.raises(kind) as raised:
        call()
    assert part in str(raised.value)
    # A TypeError is for what Python can tell; the library's refusals are not one.
    assert kind is TypeError or not isinstance(raised.value, TypeError)


@pytest.mark.parametrize("shape", ["str", "path", "bytes"])
def test_template_by_any_path(shape):
    with support.temp_folder() as folder:
        path = support.write_template(folder, ["xyz", "ⒶⒷⒸ"])
        given = {"str": path, "path": pathlib.Path(path), "bytes": os.fsencode(path)}[shape]
        assert quillora.restyle("ABCD", template=given, alphabet=2) == "ⒶⒷⒸD"
        assert quillora.plain("xyz ⒶⒷ", template=given) == "xyz AB"


@pytest.mark.parametrize("name", ["missing", "folder", "unreadable"])
def test_template_that_cannot_be_read(name):
    with support.temp_folder() as folder:
        path = os.path.join(folder, "t.txt")
        if name == "folder":
            os.mkdir(path)
        elif name == "unreadable":
            support.write_template(folder, ["xyz"])
            os.chmod(path, 0)
            if os.access(path, os.R_OK):
                pytest.skip("this user reads every file")
        expected = {"missing": FileNotFoundError, "folder": IsADirectoryError,
                    "unreadable": PermissionError}[name]
        for call in (lambda: quillora.restyle("A", template=path, alphabet=1),
                     lambda: quillora.plain("A", template=pathlib.Path(path)),
                     lambda: quillora.Restyler(template=path, alphabet=1)):
            with pytest.raises(expected) as raised:
                call()
            assert "cannot open template" in str(raised.value)
            assert raised.value.filename in (path, pathlib.Path(path))


def test_template_read_in_part_warns_and_restyles():
    with support.temp_folder() as folder:
        path = support.write_template(folder, ["x", "ab"] + [""] * 65536)
        for call in (lambda: quillora.restyle("ABC", template=path, alphabet=2),
                     lambda: quillora.Restyler(template=path, alphabet=2).restyle("ABC")):
            with pytest.warns(quillora.QuilloraWarning, match="read only in part") as caught:
                assert call() == "abC"
            assert issubclass(caught[0].category, UserWarning)
            # Pointed at the caller's line, not the package's.
            assert caught[0].filename == __file__


def fed(restyler, text):
    return restyler.feed(text) + restyler.finish()


def test_warning_made_an_error_is_raised():
    with warnings.catch_warnings():
        warnings.simplefilter("error", quillora.QuilloraWarning)
        # Halves of the alphabet's characters above U+FFFF stand alone.
        for call in (lambda: quillora.restyle("A C", letters="\U0001d504\U0001d505\u212d"),
                     lambda: quillora.Restyler(letters="\U0001d504\U0001d505").restyle("AC"),
                     lambda: fed(quillora.Restyler(letters="\U0001d504\U0001d505"), "AC")):
            with pytest.raises(quillora.QuilloraWarning, match="lone surrogate"):
                call()


def test_refused_piece_loses_nothing():
    restyler = quillora.Restyler(style="upside-down")
    first = restyler.feed("ab")
    with pytest.raises(ValueError):
        restyler.feed("c\udc80")
    assert first + restyler.feed("cd") + restyler.finish() == quillora.restyle("abcd",
                                                                               style="upside-down")
