"""The module held to quillora-restyle over the C interface's table of cases: for each row the
same choice through restyle()/plain(), a Restyler and a Restyler fed in pieces gives what the
command line writes, or fails as it does.

A str holds no bad UTF-8: a row whose input or choice is not UTF-8 is given as the str that
decoding it with surrogateescape makes, whose first lone surrogate must be named at the code
point where the command line's bad byte stands."""

import os
import random
import warnings

import pytest

import quillora
import support

CASES = {case.name: case for case in support.read_cases()}


def keywords(case, folder):
    """The module's keywords for a row's choice, and whether the way back is asked for."""
    value = case.value.decode("utf-8", "surrogateescape")
    chosen = {}
    if case.kind == "style":
        chosen["style"] = value
    elif case.kind == "style-text":
        chosen["style_text"] = value
    elif case.kind == "builtin":
        if value:
            chosen["alphabet"] = int(value) if value.isdigit() else value
    elif case.kind == "alphabet":
        chosen["letters"] = value
    elif case.kind in ("template", "missing-template"):
        chosen["template"] = (support.write_template(folder, support.template_lines())
                              if case.kind == "template"
                              else os.path.join(folder, "none.txt"))
        if value != "0":
            chosen["alphabet"] = int(value)
    else:
        raise ValueError("no choice " + case.choice)
    if "i" in case.flags:
        chosen["ignore_case"] = True
    return chosen, "p" in case.flags


def command_line(case, chosen, plain):
    """quillora-restyle's arguments for the same choice."""
    value = os.fsdecode(case.value)
    if case.kind == "style":
        arguments = ["-s", value]
    elif case.kind == "style-text":
        arguments = ["--style-text", value]
    elif case.kind == "builtin":
        arguments = ["-b"] if not value or value.isdigit() else []
        arguments += ["-a", value] if value else []
    elif case.kind == "alphabet":
        arguments = ["-A", value]
    else:
        arguments = ["-t", chosen["template"]]
        arguments += ["-a", value] if value != "0" else []
    arguments += ["-i"] if "i" in case.flags else []
    arguments += ["--plain"] if plain else []
    return arguments


def first_bad(data):
    """Where the first byte that is not UTF-8 stands, in code points, and what it becomes."""
    try:
        data.decode("utf-8")
        return None
    except UnicodeDecodeError as bad:
        return len(data[:bad.start].decode("utf-8")), 0xDC00 + data[bad.start]


def in_pieces(restyler, text, seed):
    pieces = []
    cuts = sorted(random.Random(seed).sample(range(len(text) + 1), min(len(text) + 1, 12)))
    for start, end in zip([0] + cuts, cuts + [len(text)]):
        pieces.append(restyler.feed(text[start:end]))
    pieces.append(restyler.finish())
    return "".join(pieces)


def every_way(case, chosen, plain, text):
    """The outcome of each way of calling the module, with the warnings each gave."""
    ways = {}
    calls = {"Restyler": lambda: quillora.Restyler(**chosen, plain=plain).restyle(text)}
    if not (plain and chosen.get("ignore_case")):
        function = quillora.plain if plain else quillora.restyle
        calls["function"] = lambda: function(text, **chosen)
    calls["pieces"] = lambda: in_pieces(quillora.Restyler(**chosen, plain=plain), text,
                                        case.name)
    for way, call in calls.items():
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            try:
                ways[way] = call(), [str(w.message) for w in caught
                                     if issubclass(w.category, quillora.QuilloraWarning)]
            except (ValueError, OSError) as error:
                ways[way] = error, []
    return ways


@pytest.mark.parametrize("name", list(CASES))
def test_module_is_the_command_line(name):
    case = CASES[name]
    with support.temp_folder() as folder:
        chosen, plain = keywords(case, folder)
        cli = support.run_restyle(command_line(case, chosen, plain), case.input, cwd=folder)
        text = case.input.decode("utf-8", "surrogateescape")
        ways = every_way(case, chosen, plain, text)
    stderr = cli.stderr.decode("utf-8", "replace")
    bad_choice = first_bad(case.value)
    bad_input = first_bad(case.input)
    for way, (outcome, warned) in ways.items():
        if bad_choice is not None:
            assert isinstance(outcome, ValueError), way
            assert ": lone surrogate U+%04X at index %d" % (bad_choice[1], bad_choice[0]) \
                in str(outcome), way
            assert cli.returncode != 0
        elif case.status == "bad-utf8":
            assert isinstance(outcome, ValueError), way
            index, point = bad_input
            # A piece names the index in itself.
            shown = "lone surrogate U+%04X at index %s" % (point, "" if way == "pieces" else index)
            assert str(outcome).startswith(shown), way
            assert "at offset " + case.offset in stderr
            assert cli.returncode != 0
        elif case.status == "ok":
            assert outcome == cli.stdout.decode("utf-8"), way
            assert cli.returncode == 0, stderr
            if case.message is None:
                assert warned == [], way
            else:
                assert len(warned) == 1 and case.message in warned[0], (way, warned)
                assert warned[0] in stderr
        else:
            kind = FileNotFoundError if case.status == "template-error" else ValueError
            assert isinstance(outcome, kind), (way, outcome)
            if case.message is not None:
                assert case.message in str(outcome), way
                assert case.message in stderr
            assert cli.returncode != 0
