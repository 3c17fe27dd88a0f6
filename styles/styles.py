#!/usr/bin/env python3
# Writes styles.inc: for each letter-set style, the outcome of every printable ASCII character
# (from the space to "~"; 0 for none), found by Unicode character name, as a constant named
# after the style ("bold-italic": BoldItalicForms) for its row in styles.cpp. A reserved code point
# inside the Mathematical Alphanumeric Symbols block takes the character that NamesList.txt
# cross-refers it to (italic h is U+210E PLANCK CONSTANT).
# Usage: styles/styles.py [--check FILE] [UnicodeData.txt [NamesList.txt]] > styles/styles.inc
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
names_list = inputs[1] if len(inputs) > 1 else source.replace("UnicodeData.txt", "NamesList.txt")

by_name = {}
names = {}
wide = {}
for fields in unicodetables.unicode_data(source):
    point = int(fields[0], 16)
    if not fields[1].startswith("<"):
        by_name[fields[1]] = point
        names[point] = fields[1]
    match = re.fullmatch(r"<wide> ([0-9A-F]{4})", fields[5])
    if match and 0x20 <= int(match.group(1), 16) <= 0x7E:
        wide[int(match.group(1), 16)] = point

# Reserved code points and the character each one's entry points to.
holes = {}
with open(names_list, encoding="utf-8") as data:
    reserved = None
    for line in data:
        match = re.match(r"([0-9A-F]{4,6})\t<reserved>", line)
        if match:
            reserved = int(match.group(1), 16)
            continue
        match = re.match(r"\tx \(.* - ([0-9A-F]{4,6})\)", line)
        if match and reserved is not None:
            holes[reserved] = int(match.group(1), 16)
        if not line.startswith("\t"):
            reserved = None

DIGITS = ["ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"]
CAPITALS = [chr(c) for c in range(ord("A"), ord("Z") + 1)]


def first(*candidates):
    for name in candidates:
        if name in by_name:
            return by_name[name]
    return 0


def mathematical(prefix):
    forms = {}
    start = by_name[f"MATHEMATICAL {prefix} CAPITAL A"]
    for k, letter in enumerate(CAPITALS):
        for case, offset in (("CAPITAL", 0), ("SMALL", 26)):
            point = start + offset + k
            name = f"MATHEMATICAL {prefix} {case} {letter}"
            if name in by_name:
                if by_name[name] != point:
                    sys.exit(f"{name} is not at {point:04X}")
                forms[ord(letter) + (32 if offset else 0)] = point
            elif point in holes:
                forms[ord(letter) + (32 if offset else 0)] = holes[point]
            else:
                sys.exit(f"no {name} and no cross-reference at {point:04X}")
    for k, digit in enumerate(DIGITS):
        point = first(f"MATHEMATICAL {prefix} DIGIT {digit}")
        if point:
            forms[ord("0") + k] = point
    return forms


def named(capital, small, digit):
    forms = {}
    for letter in CAPITALS:
        if capital:
            forms[ord(letter)] = first(*[n.format(letter) for n in capital])
        if small:
            forms[ord(letter.lower())] = first(*[n.format(letter) for n in small])
    for k, name in enumerate(DIGITS):
        if digit:
            forms[ord("0") + k] = first(*[n.format(name) for n in digit])
    return forms


def capitals_only(forms):
    for letter in CAPITALS:
        forms[ord(letter.lower())] = forms[ord(letter)]
    return forms


STYLES = [
    ("bold", mathematical("BOLD")),
    ("italic", mathematical("ITALIC")),
    ("bold-italic", mathematical("BOLD ITALIC")),
    ("script", mathematical("SCRIPT")),
    ("bold-script", mathematical("BOLD SCRIPT")),
    ("fraktur", mathematical("FRAKTUR")),
    ("bold-fraktur", mathematical("BOLD FRAKTUR")),
    ("double-struck", mathematical("DOUBLE-STRUCK")),
    ("sans", mathematical("SANS-SERIF")),
    ("sans-bold", mathematical("SANS-SERIF BOLD")),
    ("sans-italic", mathematical("SANS-SERIF ITALIC")),
    ("sans-bold-italic", mathematical("SANS-SERIF BOLD ITALIC")),
    ("monospace", mathematical("MONOSPACE")),
    ("fullwidth", dict(wide)),
    ("circled", named(["CIRCLED LATIN CAPITAL LETTER {}"], ["CIRCLED LATIN SMALL LETTER {}"],
                      ["CIRCLED DIGIT {}"])),
    ("negative-circled", capitals_only(named(
        ["NEGATIVE CIRCLED LATIN CAPITAL LETTER {}"], None,
        ["NEGATIVE CIRCLED DIGIT {}", "DINGBAT NEGATIVE CIRCLED DIGIT {}"]))),
    ("parenthesized", named(["PARENTHESIZED LATIN CAPITAL LETTER {}"],
                            ["PARENTHESIZED LATIN SMALL LETTER {}"], ["PARENTHESIZED DIGIT {}"])),
    ("squared", capitals_only(named(["SQUARED LATIN CAPITAL LETTER {}"], None, None))),
    ("negative-squared", capitals_only(named(["NEGATIVE SQUARED LATIN CAPITAL LETTER {}"], None,
                                             None))),
    ("regional-indicator", capitals_only(named(["REGIONAL INDICATOR SYMBOL LETTER {}"], None,
                                               None))),
    ("small-caps", named(None, ["LATIN LETTER SMALL CAPITAL {}"], None)),
    ("superscript", named(["MODIFIER LETTER CAPITAL {}"],
                          ["MODIFIER LETTER SMALL {}", "SUPERSCRIPT LATIN SMALL LETTER {}"],
                          ["SUPERSCRIPT {}"])),
    ("subscript", named(None, ["LATIN SUBSCRIPT SMALL LETTER {}"], ["SUBSCRIPT {}"])),
]

version = unicodetables.data_version(source)

lines = [f"// Generated by styles.py from UnicodeData.txt{version} and NamesList.txt; do not edit.",
         "// Per style, the outcome of U+0020 to U+007E in order; 0 for none."]
for name, forms in STYLES:
    for point in forms.values():
        if point and point not in names:
            sys.exit(f"{name}: {point:04X} is not an assigned character")
    values = [f"0x{forms.get(c, 0):05X}" for c in range(0x20, 0x7F)]
    constant = "".join(word.capitalize() for word in name.split("-")) + "Forms"
    lines.append(f"constexpr LetterForms {constant} = {{")
    rows = [", ".join(values[k:k + 8]) for k in range(0, len(values), 8)]
    lines.append("    " + ",\n    ".join(rows) + "};")
unicodetables.finish(lines, check, source)
