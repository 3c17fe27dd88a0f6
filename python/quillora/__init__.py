"""Restyle text in Unicode's look-alike letters, through libquillora.

    >>> import quillora
    >>> quillora.restyle("Hello", style="bold")
    '𝐇𝐞𝐥𝐥𝐨'
    >>> quillora.plain('𝐇𝐞𝐥𝐥𝐨')
    'Hello'

Text is ``str`` in and out. A choice is one of: ``style`` (names, as ``-s`` takes them),
``alphabet`` (a built-in alphabet's number or name, as ``-a``; with ``template=`` the number of
the template's line), ``letters`` (an alphabet's own text, as ``-A``) or ``style_text`` (as
``--style-text``). Bad choices are ``ValueError`` with the library's message, choices that do not
go together in Python's terms ``TypeError``, an unreadable template ``OSError``.
"""

import functools
import os
import warnings
from typing import NamedTuple

from . import _quillora
from ._quillora import QuilloraWarning

__all__ = [
    "Alphabet",
    "QuilloraWarning",
    "Restyler",
    "Style",
    "alphabets",
    "plain",
    "restyle",
    "styles",
]

__version__ = _quillora.version()

# The C library's flags.
_IGNORE_CASE = 1
_PLAIN = 2


class Style(NamedTuple):
    """A style, as ``quillora-restyle --styles`` lists it."""

    name: str
    """Its name, e.g. ``"bold"``."""
    kind: str
    """``"letter set"``, ``"mark"`` or ``"alone"``."""
    aliases: tuple[str, ...]
    """The other names it goes by."""
    sample: str
    """``"Quillora 2026"`` in the style."""


class Alphabet(NamedTuple):
    """A built-in alphabet, as ``quillora-restyle --list -b`` lists it."""

    number: int
    """Its number, 1 to 18, as ``alphabet=`` takes it."""
    name: str
    """Its name, e.g. ``"circled"``."""
    letters: str
    """Its 26 letters."""
    sample: str
    """``"Quillora 2026"`` restyled with it (capitals only)."""


@functools.lru_cache(maxsize=None)
def _styles():
    return tuple(Style(*row) for row in _quillora.styles())


@functools.lru_cache(maxsize=None)
def _alphabets():
    return tuple(Alphabet(*row) for row in _quillora.alphabets())


def styles():
    """Every style, in the order ``quillora-restyle --styles`` lists them."""
    return list(_styles())


def alphabets():
    """Every built-in alphabet, numbered from 1."""
    return list(_alphabets())


def _style_names(style):
    if isinstance(style, str):
        return style
    if isinstance(style, (bytes, bytearray)):
        raise TypeError("style= takes a str or a sequence of str, not bytes")
    try:
        names = list(style)
    except TypeError:
        raise TypeError("style= takes a str or a sequence of str, not "
                        + type(style).__name__) from None
    for name in names:
        if not isinstance(name, str):
            raise TypeError("style= takes names as str, not " + type(name).__name__)
    return ",".join(names)


def _alphabet_name(alphabet):
    # bool is an int to Python, but alphabet=True is surely a mistake.
    if isinstance(alphabet, bool) or not isinstance(alphabet, (int, str)):
        raise TypeError("alphabet= takes a number (int) or a name (str), not "
                        + type(alphabet).__name__)
    return str(alphabet)


def _recipe(style, alphabet, letters, style_text, template, ignore_case, plain, caller):
    """What to make: (kind, value, number, flags, template) for _quillora._Restyler."""
    chosen = [name for name, value in (("style", style), ("alphabet", alphabet),
                                       ("letters", letters), ("style_text", style_text))
              if value is not None]
    if plain and style_text is not None:
        raise TypeError(caller + ": style_text= has no way back; plain takes style=, "
                        "alphabet=, letters= or template=")
    if template is not None and (style is not None or letters is not None
                                 or style_text is not None):
        raise TypeError(caller + ": template= goes only with alphabet=, the number of its line")
    if len(chosen) > 1:
        raise TypeError(caller + ": takes one of style=, alphabet=, letters= and style_text=, "
                        "not " + " and ".join(n + "=" for n in chosen))
    if not chosen and not plain and template is None:
        raise TypeError(caller + ": needs one of style=, alphabet=, letters= or style_text=")
    if ignore_case and (style is not None or style_text is not None or not chosen):
        raise TypeError(caller + ": ignore_case= goes only with alphabet= or letters=")
    flags = (_IGNORE_CASE if ignore_case else 0) | (_PLAIN if plain else 0)
    if template is not None:
        if alphabet is None:
            if not plain:
                raise TypeError(caller + ": template= needs alphabet=, the number of its line")
            number = 0
        elif isinstance(alphabet, bool) or not isinstance(alphabet, int):
            raise TypeError(caller + ": with template=, alphabet= is the number of its line "
                            "(int), not " + type(alphabet).__name__)
        elif alphabet < 1:
            raise ValueError("there is no alphabet %d: a template's lines count from 1"
                             % alphabet)
        else:
            number = alphabet
        path = os.fsencode(template)
        if b"\0" in path:
            raise ValueError("template: a path cannot hold U+0000")
        return "template", None, number, flags, path, template
    if style is not None:
        return ("style-plain" if plain else "style"), _style_names(style), 0, 0, None, None
    if style_text is not None:
        return "style-text", style_text, 0, 0, None, None
    if letters is not None:
        return "alphabet", letters, 0, flags, None, None
    return "builtin", None if alphabet is None else _alphabet_name(alphabet), 0, flags, None, None


# Restylers of the module's functions, made once for each choice (a template is read anew each
# time, as its file may change).
@functools.lru_cache(maxsize=256)
def _cached(kind, value, number, flags):
    return _quillora._Restyler(kind, value, number, flags)


def _made(recipe, stacklevel):
    kind, value, number, flags, path, filename = recipe
    if kind != "template":
        return _cached(kind, value, number, flags)
    made = _quillora._Restyler(kind, value, number, flags, path, filename)
    if made._warning:
        warnings.warn(made._warning, QuilloraWarning, stacklevel=stacklevel + 1)
    return made


def _through(made, text):
    outcome, warning = made._restyle_warned(text)
    if warning:
        warnings.warn(warning, QuilloraWarning, stacklevel=3)
    return outcome


def restyle(text, style=None, *, alphabet=None, letters=None, style_text=None, template=None,
            ignore_case=False):
    """``text`` restyled by exactly one choice.

    ``style``: a name (``"bold"``, ``"bold,strike"``) or a sequence of names, each a style's
    name, an alias or the beginning of one, in any case (``-s``). ``alphabet``: a built-in
    alphabet's number (1-18) or name (``-a``); with ``template`` (a path) the number of the
    template file's line to use (``-t FILE -a N``). ``letters``: an alphabet's own text
    (``-A``). ``style_text``: characters for A-Z, a-z and 0-9 (``--style-text``).
    ``ignore_case``: an alphabet replaces small letters too (``-i``).

    Raises ``TypeError`` for choices that do not go together, ``ValueError`` for an unknown
    style or alphabet (the message says what was meant) or a lone surrogate in ``text``,
    ``OSError`` where the template cannot be read.
    """
    recipe = _recipe(style, alphabet, letters, style_text, template, ignore_case, False,
                     "restyle()")
    return _through(_made(recipe, 2), text)


def plain(text, style=None, *, alphabet=None, letters=None, template=None):
    """``text`` turned back into plain letters (``--plain``).

    With no choice, every style's and every built-in alphabet's outcome goes back where it
    stands in words that no real text holds. ``style``: only those styles' outcome goes back
    (``--plain -s``). ``alphabet``/``letters``: that alphabet's outcome too, wherever it stands
    (``-a N --plain``); with ``template`` the template's alphabets too, and ``alphabet`` the
    number of its line.
    """
    recipe = _recipe(style, alphabet, letters, None, template, False, True, "plain()")
    return _through(_made(recipe, 2), text)


class Restyler(_quillora._Restyler):
    """A choice made once, for many texts: the keywords of :func:`restyle` and ``plain``.

    ``plain=True`` makes the way back, as :func:`plain` takes its choice. ``restyle(text)``
    restyles a whole text and may be called from any number of threads at once;
    ``feed(piece)`` and ``finish()`` restyle a text given in pieces with the same outcome as
    one call. The pieces are held under a lock: threads that share one ``Restyler`` cannot
    corrupt its text in pieces, though the order of their pieces is theirs to keep.
    """

    def __init__(self, style=None, *, alphabet=None, letters=None, style_text=None,
                 template=None, ignore_case=False, plain=False):
        """Makes the restyler of one choice, as restyle() or, with ``plain=True``, plain()
        takes it; the errors are theirs."""
        recipe = _recipe(style, alphabet, letters, style_text, template, ignore_case, plain,
                         "Restyler()")
        kind, value, number, flags, path, filename = recipe
        super().__init__(kind, value, number, flags, path, filename)
        if self._warning:
            warnings.warn(self._warning, QuilloraWarning, stacklevel=2)
        given = [("style", style), ("alphabet", alphabet), ("letters", letters),
                 ("style_text", style_text), ("template", template),
                 ("ignore_case", ignore_case or None), ("plain", plain or None)]
        self._shown = ", ".join("%s=%r" % (name, value) for name, value in given
                                if value is not None)

    def __repr__(self):
        return "quillora.Restyler(%s)" % self._shown
