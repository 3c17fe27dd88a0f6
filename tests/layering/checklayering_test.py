#!/usr/bin/env python3
"""The layering check over small trees of its own, each with its own folder table."""

import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import checklayering  # noqa: E402

TABLE = """# Architecture

## Folders and what each may include

| folder | CMake target | what it is | may include |
|---|---|---|---|
{rows}

## Next part
"""

ROWS = [
    "| `engine/` | `e` | the core | the standard library only |",
    "| `ui/toolkit/` | `t` | the seam | `toolkit.h`: the standard library; `qt/`: Qt 6 |",
    "| `ui/` | `u` | the window | `engine/`, `ui/toolkit/toolkit.h` — never a backend |",
    "| `tests/` | one each | suites | the library they test, never its sources |",
]


class LayeringCheckTest(unittest.TestCase):
    def Check(self, files, rows=ROWS):
        with tempfile.TemporaryDirectory(prefix="quillora-layering-") as folder:
            root = pathlib.Path(folder)
            (root / "docs").mkdir()
            (root / "docs" / "architecture.md").write_text(TABLE.format(rows="\n".join(rows)))
            for name, text in files.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            return checklayering.check(root)

    def test_edges(self):
        base = {
            "engine/core.h": "#include <vector>\n",
            "ui/toolkit/toolkit.h": "",
            "ui/toolkit/qt/backend.h": '#include <QWidget>\n#include "ui/toolkit/toolkit.h"\n',
            "ui/mainwindow.h": "",
        }
        cases = [
            dict(name="allowed edges pass",
                 files={"ui/mainwindow.cpp": '#include "engine/core.h"\n#include "ui/toolkit/toolkit.h"\n'
                        '#include "ui/mainwindow.h"\n',
                        "tests/ui_test.cpp": '#include "ui/toolkit/qt/backend.h"\n#include <QTest>\n'},
                 faults=[]),
            dict(name="engine includes the window",
                 files={"engine/core.cpp": '#include "engine/core.h"\n#include "ui/mainwindow.h"\n'},
                 faults=["engine/core.cpp:2: engine/ may not include ui/mainwindow.h "
                         "(docs/architecture.md: it may include no other folder)"]),
            dict(name="the window includes a backend",
                 files={"ui/mainwindow.cpp": '#include "ui/toolkit/qt/backend.h"\n'},
                 faults=["ui/mainwindow.cpp:1: ui/ may not include ui/toolkit/qt/backend.h "
                         "(docs/architecture.md: it may include engine, ui/toolkit/toolkit.h)"]),
            dict(name="a GUI header outside a backend",
                 files={"ui/toolkit/toolkit.cpp": "#include <QApplication>\n"},
                 faults=["ui/toolkit/toolkit.cpp:1: includes the GUI header <QApplication> "
                         "outside a backend"]),
            dict(name="a test includes its library's source",
                 files={"engine/core.cpp": "", "tests/core_test.cpp": '#include "engine/core.cpp"\n'},
                 faults=["tests/core_test.cpp:1: includes the source file engine/core.cpp"]),
            dict(name="what the build makes is let be",
                 files={"ui/toolkit/qt/backend.cpp": '#include "backend.moc"\n#include "quillora/version.h"\n'},
                 faults=[]),
        ]
        for case in cases:
            with self.subTest(case["name"]):
                self.assertEqual(self.Check({**base, **case["files"]}), case["faults"])

    def test_a_new_folder_is_one_row(self):
        files = {"cpu/cpu.h": "", "engine/core.cpp": '#include "cpu/cpu.h"\n'}
        self.assertEqual(self.Check(files), [
            "engine/core.cpp:1: engine/ may not include cpu/cpu.h "
            "(docs/architecture.md: it may include no other folder)"])
        rows = ["| `cpu/` | `c` | CPU features | the standard library only |",
                "| `engine/` | `e` | the core | `cpu/` and the standard library |"] + ROWS[1:]
        self.assertEqual(self.Check(files, rows), [])


if __name__ == "__main__":
    unittest.main()
