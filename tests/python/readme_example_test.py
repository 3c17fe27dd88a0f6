"""The README's Python example runs as printed and prints what is shown after it."""

import os
import re
import subprocess
import sys

import support


def example_and_output():
    """The README's Python example and the output shown after it."""
    with open(os.environ["QUILLORA_README"], encoding="utf-8") as readme:
        text = readme.read()
    code = re.search(r"^```python\n(.*?)^```\n", text, re.S | re.M)
    assert code, "the README has no Python example"
    shown = re.compile(r"^```text\n(.*?)^```\n", re.S | re.M).search(text, code.end())
    assert shown, "the README shows no output after its Python example"
    return code.group(1), shown.group(1)


def test_example_prints_what_is_shown():
    code, shown = example_and_output()
    with support.temp_folder() as folder:
        ran = subprocess.run([sys.executable, "-c", code], capture_output=True, cwd=folder,
                             timeout=50, check=False)
    assert ran.returncode == 0, ran.stderr.decode("utf-8", "replace")
    assert ran.stdout.decode("utf-8") == shown
