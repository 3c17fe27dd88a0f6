"""What the Python suites share: the command line to hold the module to, the C interface's
table of cases, unique temporary folders and templates."""

import contextlib
import os
import shutil
import subprocess
import tempfile


def run_restyle(arguments, data=b"", cwd=None):
    """quillora-restyle (QUILLORA_RESTYLE_PATH) run with `data` on standard input."""
    return subprocess.run([os.environ["QUILLORA_RESTYLE_PATH"], *arguments], input=data,
                          capture_output=True, cwd=cwd, timeout=50, check=False)


@contextlib.contextmanager
def temp_folder():
    """A folder of this test's own, removed afterwards."""
    folder = tempfile.mkdtemp(prefix="quillora-python-")
    try:
        yield folder
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def write_template(folder, lines, name="t.txt"):
    """A template file of `lines` (str) as the program reads it: UTF-16LE, a BOM, CRLF."""
    path = os.path.join(folder, name)
    with open(path, "wb") as out:
        out.write(b"\xff\xfe" + "".join(line + "\r\n" for line in lines).encode("utf-16-le"))
    return path


def unescape(field):
    """The bytes a field of cases.tsv stands for: \\n \\r \\t \\\\ and \\xHH escaped."""
    out = bytearray()
    k = 0
    while k < len(field):
        c = field[k]
        if c != "\\" or k + 1 == len(field):
            out += c.encode("utf-8")
            k += 1
            continue
        nxt = field[k + 1]
        if nxt == "x":
            out.append(int(field[k + 2:k + 4], 16))
            k += 4
            continue
        out += {"n": b"\n", "r": b"\r", "t": b"\t"}.get(nxt, nxt.encode("utf-8"))
        k += 2
    return bytes(out)


class Case:
    """One row of cases.tsv, its fields as the table's header says."""

    def __init__(self, fields):
        self.name, self.choice, self.flags, text, self.status, self.offset, message = fields
        self.kind, _, value = self.choice.partition(":")
        self.value = unescape(value)
        if text.startswith("repeat:"):
            count, _, rest = text[len("repeat:"):].partition(":")
            piece, _, tail = rest.partition(":")
            self.input = unescape(piece) * int(count) + unescape(tail)
        else:
            self.input = unescape(text)
        self.message = None if message == "-" else unescape(message).decode("utf-8")


def read_cases():
    with open(os.environ["QUILLORA_CAPI_CASES"], encoding="utf-8") as table:
        rows = [line.rstrip("\n").split("\t") for line in table
                if line.strip() and not line.startswith("#")]
    for fields in rows:
        if len(fields) != 7:
            raise ValueError("a row without 7 fields: %r" % fields)
    return [Case(fields) for fields in rows]


def template_lines():
    """The lines of the template the table's template choices read."""
    with open(os.environ["QUILLORA_CAPI_TEMPLATE_LINES"], encoding="utf-8") as lines:
        lines = lines.read().split("\n")
    # A last line end ends the last line, as getline reads it.
    return lines[:-1] if lines and lines[-1] == "" else lines
