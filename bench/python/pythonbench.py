"""The Python module against what a Python developer would write instead, on about 1 MB of
English: restyle(s, style="bold") against s.translate(table), and plain(b) against NFKC.

Each is the best of several repeats, and each repeat is given a str of its own, so the UTF-8
that CPython keeps beside a str after its first encoding is paid in every repeat."""

import random
import sys
import time
import unicodedata

import quillora

REPEATS = 9
WORDS = ("the quick brown fox jumps over a lazy dog while Quillora writes letters in bold "
         "and people read them at 2026 places like London Paris or New York every day "
         "because text is fun").split()


def english(size):
    rng = random.Random(2026)
    lines = []
    total = 0
    while total < size:
        words = [rng.choice(WORDS) for _ in range(rng.randrange(6, 16))]
        line = " ".join(words).capitalize() + rng.choice([".", ",", "!", "?", ";"])
        lines.append(line)
        total += len(line) + 1
    return "\n".join(lines)[:size]


def fresh(text):
    """An equal str that shares nothing with `text`, its cached UTF-8 included."""
    return (text + " ")[:-1]


def best(run, text):
    times = []
    for _ in range(REPEATS):
        given = fresh(text)
        start = time.perf_counter()
        run(given)
        times.append(time.perf_counter() - start)
    return min(times)


def bold_table():
    forms = {}
    for first, name in (("A", "CAPITAL"), ("a", "SMALL")):
        for k in range(26):
            letter = chr(ord(first) + k)
            forms[letter] = unicodedata.lookup("MATHEMATICAL BOLD %s %s" % (name, letter.upper()))
    for k, digit in enumerate("ZERO ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE".split()):
        forms[str(k)] = unicodedata.lookup("MATHEMATICAL BOLD DIGIT " + digit)
    return str.maketrans(forms)


def line(label, value, unit, target):
    verdict = "met" if value >= target else "MISSED"
    print("  %-72s %8.3f%s  (target >= %g: %s)" % (label, value, unit, target, verdict))


def main():
    s = english(1 << 20)
    megabytes = len(s.encode("utf-8")) / 1e6
    table = bold_table()
    b = quillora.restyle(s, style="bold")
    if b != s.translate(table) or quillora.plain(b) != unicodedata.normalize("NFKC", b):
        print("the module and the baseline disagree", file=sys.stderr)
        return 1
    translate = best(lambda text: text.translate(table), s)
    restyle = best(lambda text: quillora.restyle(text, style="bold"), s)
    nfkc = best(lambda text: unicodedata.normalize("NFKC", text), b)
    plain = best(quillora.plain, b)
    for label, seconds in (("s.translate(table)", translate),
                           ('quillora.restyle(s, style="bold")', restyle),
                           ('unicodedata.normalize("NFKC", b)', nfkc),
                           ("quillora.plain(b)", plain)):
        print("  %-72s %8.3f ms per MB" % (label, seconds * 1e3 / megabytes))
    print("\nRatios (baseline time / subject time, same run):")
    line('restyle(s, style="bold") against s.translate(table)', translate / restyle, " ", 2)
    line('plain(b) against unicodedata.normalize("NFKC", b)', nfkc / plain, " ", 2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
