# What the table scripts (text/*.py, styles/*.py) share: their arguments, reading
# UnicodeData.txt, the version of the data and writing or checking what they make.
import os
import re
import sys

# Debian's unicode-data package.
DATA = "/usr/share/unicode"


def arguments(default):
    """(check, inputs) from the command line: --check FILE, then the inputs, the first of them
    `default` where none is given."""
    given = sys.argv[1:]
    check = None
    if given[:1] == ["--check"]:
        check = given[1]
        given = given[2:]
    return check, given or [default]


def unicode_data(source):
    """The fields of each line of UnicodeData.txt."""
    with open(source, encoding="ascii") as data:
        for line in data:
            yield line.split(";")


def data_version(source):
    """" 15.1" for the data beside DerivedAge-15.1.txt, else empty."""
    age = source.replace("UnicodeData.txt", "DerivedAge.txt")
    try:
        with open(age, encoding="utf-8") as first:
            match = re.search(r"DerivedAge-([0-9.]+)\.txt", first.readline())
            return " " + match.group(1) if match else ""
    except OSError:
        return ""


def finish(lines, check, source):
    """Writes the lines to standard output, or with --check fails unless FILE holds them."""
    text = "\n".join(lines) + "\n"
    if check is None:
        sys.stdout.write(text)
        return
    with open(check, encoding="utf-8") as existing:
        if existing.read() != text:
            script = os.path.basename(sys.argv[0])
            sys.exit(f"{check} differs from what {script} makes of {source}")
