"""The README's Python example runs as printed and prints what is shown after it."""

import os
import subprocess
import sys

import support

HERE = os.path.dirname(os.path.abspath(__file__))


def example_and_output():
    """The example's code and the output shown for it."""
    with open(os.path.join(HERE, "readme_example.py"), encoding="utf-8") as code, \
            open(os.path.join(HERE, "readme_example.out"), encoding="utf-8") as shown:
        return code.read(), shown.read()


def test_example_prints_what_is_shown():
    code, shown = example_and_output()
    with support.temp_folder() as folder:
        ran = subprocess.run([sys.executable, "-c", code], capture_output=True, cwd=folder,
                             timeout=50, check=False)
    assert ran.returncode == 0, ran.stderr.decode("utf-8", "replace")
    assert ran.stdout.decode("utf-8") == shown
