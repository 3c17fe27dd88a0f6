import os
from collections.abc import Sequence
from typing import NamedTuple, Optional, Union

__version__: str

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
_Styles = Union[str, Sequence[str]]

class QuilloraWarning(UserWarning): ...

class Style(NamedTuple):
    name: str
    kind: str
    aliases: tuple[str, ...]
    sample: str

class Alphabet(NamedTuple):
    number: int
    name: str
    letters: str
    sample: str

def styles() -> list[Style]: ...
def alphabets() -> list[Alphabet]: ...
def restyle(
    text: str,
    style: Optional[_Styles] = None,
    *,
    alphabet: Union[int, str, None] = None,
    letters: Optional[str] = None,
    style_text: Optional[str] = None,
    template: Optional[_Path] = None,
    ignore_case: bool = False,
) -> str: ...
def plain(
    text: str,
    style: Optional[_Styles] = None,
    *,
    alphabet: Union[int, str, None] = None,
    letters: Optional[str] = None,
    template: Optional[_Path] = None,
) -> str: ...

class Restyler:
    def __init__(
        self,
        style: Optional[_Styles] = None,
        *,
        alphabet: Union[int, str, None] = None,
        letters: Optional[str] = None,
        style_text: Optional[str] = None,
        template: Optional[_Path] = None,
        ignore_case: bool = False,
        plain: bool = False,
    ) -> None: ...
    def restyle(self, text: str) -> str: ...
    def feed(self, piece: str) -> str: ...
    def finish(self) -> str: ...
