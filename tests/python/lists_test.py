"""styles() and alphabets() are what quillora-restyle lists."""

import quillora
import support


def test_styles_are_the_command_lines():
    listed = support.run_restyle(["--styles"]).stdout.decode("utf-8")
    shown = "".join("%s\t%s\t%s\t%s\n" % (s.name, s.sample, s.kind, " ".join(s.aliases))
                    for s in quillora.styles())
    assert shown == listed
    assert all(isinstance(s, quillora.Style) and isinstance(s.aliases, tuple)
               for s in quillora.styles())


def test_alphabets_are_the_command_lines():
    listed = support.run_restyle(["--list", "-b"]).stdout.decode("utf-8")
    samples = support.run_restyle(["--all", "-b", "Quillora 2026"]).stdout.decode("utf-8")
    alphabets = quillora.alphabets()
    assert "".join("%d\t%s\t%s\n" % (a.number, a.letters, a.name) for a in alphabets) == listed
    assert "".join("%d\t%s\n" % (a.number, a.sample) for a in alphabets) == samples
    # Each is the alphabet restyle() takes by that number and by that name.
    for a in alphabets:
        assert quillora.restyle("ABCDEFGHIJKLMNOPQRSTUVWXYZ", alphabet=a.number) == a.letters
        assert quillora.restyle("Quillora 2026", alphabet=a.name) == a.sample


def test_lists_are_the_callers_to_change():
    styles = quillora.styles()
    styles.clear()
    assert quillora.styles() != []
    alphabets = quillora.alphabets()
    alphabets.pop()
    assert len(quillora.alphabets()) == len(alphabets) + 1


def test_version_is_the_librarys():
    shown = support.run_restyle(["--version"]).stdout.decode("utf-8")
    assert quillora.__version__ and quillora.__version__ in shown
