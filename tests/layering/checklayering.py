#!/usr/bin/env python3
"""Fails on an #include that the folder table of docs/architecture.md forbids.

The table is read as it stands, so the document and the check cannot drift:
- a row's first column names its folders (`engine/`; `tests/`, `bench/`, `fuzz/`);
- in its last column, each backticked table folder or file under one (`engine/`,
  `ui/toolkit/toolkit.h`) is what the row's files may include beyond their own row and the
  standard library; a row that says "the library they test" may include any header of the
  tree and any system header;
- a backticked subfolder of the row's own (`qt/`) is a backend: the only place that may include
  a GUI library (Qt, xcb, X11, the Win32 controls), and a place for the Win32 headers;
- "platform ... only in `a.cpp` / `b.cpp`" names the row's files that may also include the
  Win32 headers (<windows.h>, <shellapi.h>, ...); "ICU ... only in `c.cpp`" the ones that may
  include ICU's (<unicode/...>);
- a clause on the "intrinsics headers" (<immintrin.h>, <emmintrin.h>, ...) names the `#if`
  guards they must sit in, in any folder, and the header (`cpu/cpu.h`) that a file must include
  first where the guard is a macro of that header.
A quoted path is normalised first ("engine/../ui/x.h" is ui/x.h); one that climbs out of the
tree is a fault. An #include "…" that names no file of the tree is made by the build (moc,
version.h), unless it names one of the system headers above. No file includes a .cpp of the
tree.

Usage: checklayering.py ROOT   (prints each forbidden edge as FILE:LINE: message; exit 1 if any)
"""

import pathlib
import posixpath
import re
import sys

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c", ".inc", ".mm"}
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ANGLED = re.compile(r"^\s*#\s*include\s*<([^>]+)>")
CONDITIONAL = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif|else|endif)\b(.*)$")
DEFINE = re.compile(r"^\s*#\s*define\s+(\w+)")
GUI = re.compile(
    r"^(Q[A-Za-z]\w*(\.h)?|Qt\w*/.*|q\w*_platform\.h|xcb/.*|X11/.*|"
    r"(commctrl|commdlg|uxtheme|oleacc|windowsx|richedit)\.h)$",
    re.IGNORECASE,
)
WIN32 = re.compile(
    r"^(windows|win\w+|\w+api|shlobj(_core)?|shlwapi|shobjidl|objbase|objidl|ole2|oleauto|"
    r"olectl|unknwn|tlhelp32|psapi|dbghelp|versionhelpers|ws2tcpip)\.h$",
    re.IGNORECASE,
)
ICU = re.compile(r"^unicode/.+$")
INTRINSICS = re.compile(r"^\w*intrin\.h$")
TICKED = re.compile(r"`([^`]+)`")
ONLY_IN = re.compile(r"([^;.]*?)\bonly in\s+((?:`[^`]+`(?:\s*(?:/|,|or|and)\s*)?)+)")


class Row:
    def __init__(self, folders, allowed, any_header, gui_places, platform_files, icu_files):
        self.folders = folders  # e.g. ["ui/toolkit"]
        self.allowed = allowed  # folders or files, e.g. ["engine", "ui/toolkit/toolkit.h"]
        self.any_header = any_header
        self.gui_places = gui_places  # e.g. ["ui/toolkit/qt"]
        self.platform_files = platform_files  # e.g. ["cli/platform_win32.cpp"]
        self.icu_files = icu_files  # e.g. ["text/graphemeproperties_icu.cpp"]


class Intrinsics:
    """Where the intrinsics headers may be included: the guards, and the header that defines
    the guard macros that are not the compiler's."""

    def __init__(self, guards, header, header_macros):
        self.guards = guards  # e.g. ["QUILLORA_CPU_X86", "defined(__SSE2__)"]
        self.header = header  # e.g. "cpu/cpu.h"
        self.header_macros = header_macros  # the guards' macros that header defines


def cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def condition(text):
    """A preprocessor condition in one spelling: no comments or spaces, `defined X` and
    `#ifdef X` as `defined(X)`."""
    text = re.sub(r"/\*.*?\*/|//.*$", "", text)
    text = re.sub(r"\bdefined\s*\(\s*(\w+)\s*\)|\bdefined\s+(\w+)",
                  lambda m: f"defined({m.group(1) or m.group(2)})", text)
    return re.sub(r"\s+", "", text)


def read_table(root):
    doc = root / "docs" / "architecture.md"
    lines = doc.read_text(encoding="utf-8").splitlines()
    start = next(k for k, line in enumerate(lines) if line.startswith("## Folders"))
    table = []
    for line in lines[start + 1:]:
        if line.startswith("|"):
            table.append(cells(line))
        elif table:
            break
    header, body = table[0], table[2:]
    if header[0] != "folder" or header[-1] != "may include":
        sys.exit(f"{doc}: the folder table has no 'folder' ... 'may include' columns")
    folders = [
        [tick.rstrip("/") for tick in TICKED.findall(row[0]) if tick.endswith("/")]
        for row in body
    ]
    every_folder = [folder for row in folders for folder in row]

    def under_a_folder(path):
        return any(path == f or path.startswith(f + "/") for f in every_folder)

    rows = []
    intrinsics = None
    for own, row in zip(folders, body):
        cell = row[-1]
        ticks = [tick.rstrip("/") for tick in TICKED.findall(cell)]
        allowed = [tick for tick in ticks if under_a_folder(tick)]
        gui = [
            f"{folder}/{tick}"
            for tick in ticks
            if not under_a_folder(tick) and "." not in tick and tick[0] not in "#<"
            for folder in own
        ]
        places = {"platform": [], "ICU": []}
        for clause, named in ONLY_IN.findall(cell):
            family = [word for word in places if word in clause]
            if len(family) != 1:
                sys.exit(f"{doc}: the check cannot tell which headers "
                         f"'{clause.strip()} only in {named}' is about")
            for tick in TICKED.findall(named):
                places[family[0]] += [tick] if under_a_folder(tick) else [
                    f"{folder}/{tick}" for folder in own]
        for sentence in re.split(r"(?<=\.)\s+(?=[A-Z])", cell):
            if "intrinsics headers" not in sentence:
                continue
            sentence_ticks = TICKED.findall(sentence)
            guards = [condition(tick[3:]) for tick in sentence_ticks if tick.startswith("#if ")]
            named = [tick for tick in sentence_ticks
                     if tick.endswith(".h") and under_a_folder(tick)]
            if not guards or len(named) != 1:
                sys.exit(f"{doc}: the intrinsics headers' rule names no #if guard or no one header")
            defined = set()
            if (root / named[0]).is_file():
                for line in (root / named[0]).read_text(encoding="utf-8").splitlines():
                    match = DEFINE.match(line)
                    if match:
                        defined.add(match.group(1))
            intrinsics = Intrinsics(guards, named[0], [g for g in guards if g in defined])
        rows.append(Row(own, allowed, "the library they test" in cell, gui,
                        places["platform"], places["ICU"]))
    return rows, intrinsics or Intrinsics([], None, [])


def within(path, place):
    return path == place or path.startswith(place + "/")


def row_of(path, rows):
    """The row of the most specific folder holding `path`."""
    best = None
    for row in rows:
        for folder in row.folders:
            if within(path, folder) and (best is None or len(folder) > len(best[0])):
                best = (folder, row)
    return best[1] if best else None


def check(root):
    rows, intrinsics = read_table(root)
    faults = []
    for row in rows:
        for folder in row.folders:
            base = root / folder
            if not base.is_dir():
                continue
            for file in sorted(base.rglob("*")):
                if file.suffix not in SOURCE_SUFFIXES or not file.is_file():
                    continue
                name = file.relative_to(root).as_posix()
                if row_of(name, rows) is not row:
                    continue
                faults += check_file(root, file, name, row, rows, intrinsics)
    return faults


def logical_lines(text):
    """(line number, line) with backslash-continued lines joined onto their first."""
    pending, first = "", 0
    for number, line in enumerate(text.splitlines(), 1):
        if not pending:
            first = number
        if line.endswith("\\"):
            pending += line[:-1] + " "
            continue
        yield first, pending + line
        pending = ""
    if pending:
        yield first, pending


def climbs_out(path):
    return path == ".." or path.startswith("../") or path.startswith("/")


def resolve(root, name, target):
    """The tree file a quoted include names, as the compiler looks: beside the including file
    first, then from the root. None where it is no file of the tree; ".." where it climbs out."""
    candidates = [posixpath.normpath(posixpath.join(posixpath.dirname(name), target)),
                  posixpath.normpath(target)]
    for candidate in candidates:
        if not climbs_out(candidate) and (root / candidate).is_file():
            return candidate
    return ".." if climbs_out(candidates[1]) else None


def unwrap(cond):
    while cond.startswith("(") and cond.endswith(")"):
        cond = cond[1:-1]
    return cond


def guarded(frames, guards):
    """Whether an enclosing #if or #elif (not its #else) holds one of `guards` as a term of
    an && chain."""
    for kind, cond in frames:
        if kind == "else":
            continue
        terms = {unwrap(term) for term in unwrap(cond).split("&&")}
        if terms & set(guards):
            return [g for g in guards if g in terms]
    return []


def check_file(root, file, name, row, rows, intrinsics):
    faults = []
    text = file.read_text(encoding="utf-8", errors="replace")
    frames = []  # the enclosing conditionals: (kind, condition)
    included = set()
    for number, line in logical_lines(text):
        where = f"{name}:{number}"
        conditional = CONDITIONAL.match(line)
        if conditional:
            kind, rest = conditional.groups()
            if kind in ("if", "ifdef", "ifndef"):
                cond = condition(rest)
                frames.append(("if", f"defined({cond})" if kind == "ifdef" else
                               f"!defined({cond})" if kind == "ifndef" else cond))
            elif frames and kind == "elif":
                frames[-1] = ("if", condition(rest))
            elif frames and kind == "else":
                frames[-1] = ("else", frames[-1][1])
            elif frames and kind == "endif":
                frames.pop()
            continue
        quoted = QUOTED.match(line)
        if quoted:
            target = resolve(root, name, quoted.group(1))
            if target == "..":
                faults.append(f"{where}: includes {quoted.group(1)}, which climbs out of the tree")
                continue
            if target is None:
                # Made by the build, unless it is a system header spelt with quotes.
                faults += check_system_header(where, name, quoted.group(1), row, frames,
                                              included, intrinsics)
                continue
            included.add(target)
            if target.endswith((".cpp", ".cc", ".c")):
                faults.append(f"{where}: includes the source file {target}")
                continue
            if row_of(target, rows) is row or row.any_header:
                continue
            if not any(within(target, place) for place in row.allowed):
                folder = "/".join(row.folders)
                allowed = ", ".join(row.allowed) or "no other folder"
                faults.append(f"{where}: {folder}/ may not include {target} "
                              f"(docs/architecture.md: it may include {allowed})")
            continue
        angled = ANGLED.match(line)
        if angled:
            faults += check_system_header(where, name, angled.group(1), row, frames, included,
                                          intrinsics)
    return faults


def check_system_header(where, name, header, row, frames, included, intrinsics):
    if row.any_header:
        return []
    header = posixpath.normpath(header)
    in_backend = any(within(name, place) for place in row.gui_places)
    if GUI.match(header):
        if in_backend:
            return []
        return [f"{where}: includes the GUI header <{header}> outside a backend"]
    if WIN32.match(header):
        if in_backend or name in row.platform_files:
            return []
        places = ", ".join(row.platform_files) or "the platform files the table names"
        return [f"{where}: includes the Win32 header <{header}> outside a backend and {places}"]
    if ICU.match(header):
        if name in row.icu_files:
            return []
        places = ", ".join(row.icu_files) or "the files the table names"
        return [f"{where}: includes the ICU header <{header}> outside {places}"]
    if INTRINSICS.match(header):
        guards = guarded(frames, intrinsics.guards)
        if not guards:
            named = " or ".join(f"#if {g}" for g in intrinsics.guards) or "a guard the table names"
            return [f"{where}: includes the intrinsics header <{header}> outside {named}"]
        if all(g in intrinsics.header_macros for g in guards) and intrinsics.header not in included:
            return [f"{where}: includes the intrinsics header <{header}> under #if {guards[0]} "
                    f"without including {intrinsics.header} first, which defines it"]
    return []


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    faults = check(pathlib.Path(sys.argv[1]).resolve())
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
