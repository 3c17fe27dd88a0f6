#!/usr/bin/env python3
# Writes realtext.txt: real sentences and names in every language Debian's GTK and iso-codes
# translations hold, for the test that --plain leaves real text as it is. Each line is a
# language code, a tab and one translated string; strings with a tab or a line end are left
# out, and so are languages with fewer than five strings.
# Usage: tests/styles/data/realtext.py [--check FILE] [LOCALE-FOLDER] > realtext.txt
# The default folder is /usr/share/locale (packages libgtk-3-common and iso-codes). --check
# compares FILE with what would be written and fails when they differ.
import gettext
import os
import sys

given = sys.argv[1:]
check = None
if given[:1] == ["--check"]:
    check = given[1]
    given = given[2:]
folder = given[0] if given else "/usr/share/locale"

# Per catalogue, how many strings each language gives, the longest messages first so that
# whole sentences come in.
CATALOGUES = (("gtk30.mo", 8), ("iso_3166-1.mo", 4))


def translations(path):
    with open(path, "rb") as data:
        catalogue = gettext.GNUTranslations(data)._catalog
    for key, value in catalogue.items():
        if isinstance(key, tuple):
            key = key[0]
        if not key or not isinstance(value, str) or value == key:
            continue
        if "\t" in value or "\n" in value or "\r" in value or not value.strip():
            continue
        yield key, value


lines = []
for language in sorted(os.listdir(folder)):
    kept = []
    for name, count in CATALOGUES:
        path = os.path.join(folder, language, "LC_MESSAGES", name)
        if not os.path.exists(path):
            continue
        found = sorted(translations(path), key=lambda pair: (-len(pair[0]), pair[0]))
        found = [value for key, value in found if len(key) <= 200][:count]
        kept += found
    if len(kept) >= 5:
        lines += [f"{language}\t{value}" for value in kept]
if not lines:
    sys.exit(f"{folder} holds no catalogues of {', '.join(name for name, _ in CATALOGUES)}")

text = "\n".join(lines) + "\n"
if check is None:
    sys.stdout.write(text)
else:
    with open(check, encoding="utf-8") as existing:
        if existing.read() != text:
            sys.exit(f"{check} differs from what realtext.py makes of {folder}")
