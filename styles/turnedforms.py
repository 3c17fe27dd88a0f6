#!/usr/bin/env python3
# Writes turnedforms.inc: for upside-down text, each letter, digit or punctuation mark with the
# character Unicode names as its turned (or inverted) form, that form turned back, and a short
# list of conventional pairs, in code order.
# Usage: styles/turnedforms.py [--check FILE] [UnicodeData.txt] > styles/turnedforms.inc
# The default input is Debian's unicode-data package. --check compares FILE with what would be
# written and fails when they differ.
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing written beside the script
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "text"))
import unicodetables  # noqa: E402

check, inputs = unicodetables.arguments(f"{unicodetables.DATA}/UnicodeData.txt")
source = inputs[0]

# Unchanged by a half turn, so they stay as they are; a turned form Unicode names for one of them
# (LATIN CAPITAL LETTER TURNED H) is left out, so that it does not turn into the letter.
SYMMETRIC = "HINOSXZosxz08 #$%*+-/:=\\|~"
# Left as they are for want of a look-alike: @ and `.

# Turned through 180 degrees, each of these looks like the other: a choice of typography, not a
# Unicode fact, so listed here by name rather than found. They go before what Unicode names, so
# that every form maps back: a comma turned is an apostrophe, not U+2E32 TURNED COMMA, whose
# pair with the comma is left out.
CONVENTIONAL = [
    ("LATIN SMALL LETTER B", "LATIN SMALL LETTER Q"),
    ("LATIN SMALL LETTER D", "LATIN SMALL LETTER P"),
    ("LATIN SMALL LETTER N", "LATIN SMALL LETTER U"),
    ("LATIN CAPITAL LETTER M", "LATIN CAPITAL LETTER W"),
    ("DIGIT SIX", "DIGIT NINE"),
    ("LEFT PARENTHESIS", "RIGHT PARENTHESIS"),
    ("LEFT SQUARE BRACKET", "RIGHT SQUARE BRACKET"),
    ("LEFT CURLY BRACKET", "RIGHT CURLY BRACKET"),
    ("LESS-THAN SIGN", "GREATER-THAN SIGN"),
    ("APOSTROPHE", "COMMA"),
    ("FULL STOP", "DOT ABOVE"),
    ("QUOTATION MARK", "DOUBLE LOW-9 QUOTATION MARK"),
    ("LOW LINE", "OVERLINE"),
    ("CIRCUMFLEX ACCENT", "CARET"),
    # E and C are symmetric top to bottom, so turned they are their mirror images.
    ("LATIN CAPITAL LETTER E", "LATIN CAPITAL LETTER REVERSED E"),
    ("LATIN CAPITAL LETTER C", "LATIN CAPITAL LETTER OPEN O"),
    ("LATIN SMALL LETTER C", "LATIN SMALL LETTER OPEN O"),
    # Capitals with no turned form in Unicode: a letter of another script drawn alike.
    ("LATIN CAPITAL LETTER B", "DESERET CAPITAL LETTER BEE"),
    ("LATIN CAPITAL LETTER D", "CANADIAN SYLLABICS CARRIER THA"),
    ("LATIN CAPITAL LETTER J", "LATIN SMALL LETTER LONG S"),
    ("LATIN CAPITAL LETTER P", "CYRILLIC CAPITAL LETTER KOMI DE"),
    # The tail of a turned Q stands at the top left, where the tonos is.
    ("LATIN CAPITAL LETTER Q", "GREEK CAPITAL LETTER OMICRON WITH TONOS"),
    # The small capital's turned form, larger than its letter but the same shape.
    ("LATIN CAPITAL LETTER R", "LATIN LETTER SMALL CAPITAL TURNED R"),
    ("LATIN CAPITAL LETTER U", "INTERSECTION"),
    ("LATIN SMALL LETTER J", "LATIN SMALL LETTER R WITH FISHHOOK"),
    # Digits with no turned form in Unicode.
    ("DIGIT ONE", "LATIN CAPITAL LETTER IOTA"),
    ("DIGIT FOUR", "BOPOMOFO LETTER EN"),
    ("DIGIT FIVE", "GREEK SMALL LETTER STIGMA"),
    ("DIGIT SEVEN", "BOPOMOFO LETTER ENG"),
]

names = {}
categories = {}
for fields in unicodetables.unicode_data(source):
    if not fields[1].startswith("<"):
        names[int(fields[0], 16)] = fields[1]
        categories[int(fields[0], 16)] = fields[2]
by_name = {name: point for point, name in names.items()}


def plain_names(name):
    """The names the character `name` is the turned form of, best first."""
    for word in ("TURNED ", "INVERTED "):
        # Not "A WITH INVERTED BREVE": there the mark is inverted, not the letter.
        if word not in name or "WITH " in name.partition(word)[0]:
            continue
        rest = name.replace(word, "", 1)
        yield rest
        # "TURNED CAPITAL F", "TURNED SMALL F", "TURNED SANS-SERIF CAPITAL G"
        match = re.fullmatch(r"(?:SANS-SERIF )?(CAPITAL|SMALL) ([A-Z])", rest)
        if match:
            yield f"LATIN {match.group(1)} LETTER {match.group(2)}"


# Ranked: a name that is the plain one with TURNED added beats a normalised one.
found = {}
for point in sorted(names):
    for rank, plain in enumerate(plain_names(names[point])):
        base = by_name.get(plain)
        if base is None or categories[base][0] not in "LNP":
            continue
        if base not in found or rank < found[base][1]:
            found[base] = (point, rank)
        break

symmetric = {ord(c) for c in SYMMETRIC}
table = {}
for a, b in CONVENTIONAL:
    x, y = by_name[a], by_name[b]
    assert x not in table and y not in table, (a, b)
    table[x] = (y, "conventional")
    table[y] = (x, "conventional")
# Each pair goes both ways, so only where neither side is taken: upside-down twice gives the
# text back.
for base, (turned, _) in sorted(found.items()):
    if base in table or turned in table or base in symmetric or turned in symmetric:
        continue
    table[base] = (turned, "unicode")
    table[turned] = (base, "unicode")
assert all(table[table[point][0]][0] == point for point in table)

version = unicodetables.data_version(source)

lines = [f"// Generated by turnedforms.py from UnicodeData.txt{version}; do not edit."]
for point in sorted(table):
    turned, kind = table[point]
    conventional = 'true' if kind == 'conventional' else 'false'
    lines.append(f"{{0x{point:05X}, 0x{turned:05X}, {conventional}}},"
                 f"  // {names[turned]}")
unicodetables.finish(lines, check, source)
