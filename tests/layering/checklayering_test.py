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
                 files={"ui/mainwindow.cpp": '#include "engine/core.h"\n'
                                             '#include "ui/toolkit/toolkit.h"\n'
                                             '#include "ui/mainwindow.h"\n',
                        "tests/ui_test.cpp": '#include "ui/toolkit/qt/backend.h"\n'
                                             '#include <QTest>\n'},
                 faults=[]),
            dict(name="engine includes the window",
                 files={"engine/core.cpp": '#include "engine/core.h"\n'
                                           '#include "ui/mainwindow.h"\n'},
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
                 files={"engine/core.cpp": "",
                        "tests/core_test.cpp": '#include "engine/core.cpp"\n'},
                 faults=["tests/core_test.cpp:1: includes the source file engine/core.cpp"]),
            dict(name="a path is judged after its dots are resolved",
                 files={"ui/mainwindow.cpp": '#include "engine/../ui/toolkit/./qt/backend.h"\n'},
                 faults=["ui/mainwindow.cpp:1: ui/ may not include ui/toolkit/qt/backend.h "
                         "(docs/architecture.md: it may include engine, ui/toolkit/toolkit.h)"]),
            dict(name="a path is found beside the including file first",
                 files={"ui/mainwindow.cpp": '#include "toolkit/qt/backend.h"\n'},
                 faults=["ui/mainwindow.cpp:1: ui/ may not include ui/toolkit/qt/backend.h "
                         "(docs/architecture.md: it may include engine, ui/toolkit/toolkit.h)"]),
            dict(name="a path that climbs out of the tree",
                 files={"engine/core.cpp": '#include "../../elsewhere/core.h"\n'},
                 faults=["engine/core.cpp:1: includes ../../elsewhere/core.h, which climbs out "
                         "of the tree"]),
            dict(name="what the build makes is let be",
                 files={"ui/toolkit/qt/backend.cpp": '#include "backend.moc"\n'
                                                     '#include "quillora/version.h"\n'},
                 faults=[]),
        ]
        for case in cases:
            with self.subTest(case["name"]):
                self.assertEqual(self.Check({**base, **case["files"]}), case["faults"])

    def test_system_headers(self):
        rows = [
            "| `cpu/` | `c` | CPU features | the standard library. In every folder, the "
            "intrinsics headers sit only inside `#if QUILLORA_CPU_X86` (after `cpu/cpu.h`) or "
            "`#if defined(__SSE2__)` |",
            "| `text/` | `x` | text | the standard library; `cpu/`; ICU's properties only in "
            "`icu.cpp` (not on Windows) |",
            "| `cli/` | `p` | the program | `text/`, `cpu/`; platform calls only in "
            "`platform_posix.cpp` / `platform_win32.cpp` |",
            "| `ui/toolkit/` | `t` | the seam | `toolkit.h`: the standard library; "
            "`win32/`: Win32 |",
        ] + ROWS[-1:]
        base = {"cpu/cpu.h": "#define QUILLORA_CPU_X86 1\n"}
        vector = '#include "cpu/cpu.h"\n#if QUILLORA_CPU_X86\n#include <immintrin.h>\n#endif\n'
        cases = [
            dict(name="each header where the table lets it be",
                 files={"cli/platform_win32.cpp": "#include <windows.h>\n#include <shellapi.h>\n",
                        "ui/toolkit/win32/window.cpp": "#include <windows.h>\n"
                                                       "#include <commctrl.h>\n",
                        "text/icu.cpp": "#include <unicode/uchar.h>\n",
                        "text/vector.cpp": vector,
                        "text/elif.cpp": '#include "cpu/cpu.h"\n#if 0\n'
                                         "#elif QUILLORA_CPU_X86 && X\n"
                                         "#include <tmmintrin.h>\n#endif\n",
                        "text/baseline.h": "#ifdef __SSE2__\n#include <emmintrin.h>\n#endif\n",
                        "tests/any_test.cpp": "#include <windows.h>\n#include <unicode/ubrk.h>\n"
                                              "#include <x86intrin.h>\n"},
                 faults=[]),
            dict(name="Win32 outside the platform files",
                 files={"cli/streams.cpp": "#include <winuser.h>\n#include \"windows.h\"\n"},
                 faults=["cli/streams.cpp:1: includes the Win32 header <winuser.h> outside a "
                         "backend and cli/platform_posix.cpp, cli/platform_win32.cpp",
                         "cli/streams.cpp:2: includes the Win32 header <windows.h> outside a "
                         "backend and cli/platform_posix.cpp, cli/platform_win32.cpp"]),
            dict(name="Win32 in the core of the toolkit",
                 files={"ui/toolkit/toolkit.cpp": "#include <objbase.h>\n"},
                 faults=["ui/toolkit/toolkit.cpp:1: includes the Win32 header <objbase.h> "
                         "outside a backend and the platform files the table names"]),
            dict(name="ICU outside its one file",
                 files={"text/graphemes.cpp": "#include <unicode/ubrk.h>\n",
                        "cli/restyle.cpp": "#include <unicode/uchar.h>\n"},
                 faults=["text/graphemes.cpp:1: includes the ICU header <unicode/ubrk.h> outside "
                         "text/icu.cpp",
                         "cli/restyle.cpp:1: includes the ICU header <unicode/uchar.h> outside "
                         "the files the table names"]),
            dict(name="intrinsics with no guard",
                 files={"cli/scan.cpp": '#include "cpu/cpu.h"\n#include <immintrin.h>\n'},
                 faults=["cli/scan.cpp:2: includes the intrinsics header <immintrin.h> outside "
                         "#if QUILLORA_CPU_X86 or #if defined(__SSE2__)"]),
            dict(name="intrinsics in the other branch of a guard",
                 files={"cli/scan.cpp": '#include "cpu/cpu.h"\n#if QUILLORA_CPU_X86\n#else\n'
                                        "#include <emmintrin.h>\n#endif\n"},
                 faults=["cli/scan.cpp:4: includes the intrinsics header <emmintrin.h> outside "
                         "#if QUILLORA_CPU_X86 or #if defined(__SSE2__)"]),
            dict(name="intrinsics under #ifdef of a macro that is always defined",
                 files={"cli/scan.cpp": '#include "cpu/cpu.h"\n#ifdef QUILLORA_CPU_X86\n'
                                        "#include <immintrin.h>\n#endif\n"},
                 faults=["cli/scan.cpp:3: includes the intrinsics header <immintrin.h> outside "
                         "#if QUILLORA_CPU_X86 or #if defined(__SSE2__)"]),
            dict(name="intrinsics under the guard but before the header that defines it",
                 files={"cli/scan.cpp": vector.split("\n", 1)[1] + '#include "cpu/cpu.h"\n'},
                 faults=["cli/scan.cpp:2: includes the intrinsics header <immintrin.h> under "
                         "#if QUILLORA_CPU_X86 without including cpu/cpu.h first, which "
                         "defines it"]),
        ]
        for case in cases:
            with self.subTest(case["name"]):
                self.assertEqual(self.Check({**base, **case["files"]}, rows), case["faults"])

    def test_a_clause_the_check_cannot_read_stops_it(self):
        rows = ["| `cli/` | `p` | the program | sockets only in `net.cpp` |"] + ROWS[-1:]
        with self.assertRaises(SystemExit):
            self.Check({"cli/net.cpp": ""}, rows)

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
