#!/usr/bin/python3
"""The window as assistive technology sees it, through the AT-SPI bus of the session.

Usage: atspi_test.py PROGRAM. Runs inside a D-Bus session with an X display; starts the program
in a fresh folder with a template of one alphabet, then checks the accessible tree, the result
read through the Text interface after typing, and the box's checked state after a click.
Every wait is bounded and ends as soon as its condition holds.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

CIRCLED = "ⓐⓑ©ⓓⓔⓕⓖⓗⓘⓙⓚⓛⓜⓝⓞⓟⓠⓡⓢⓣⓤⓥⓦⓧ㋡ⓩ"
LIMIT = 60.0


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, condition):
    end = time.monotonic() + LIMIT
    while True:
        try:
            found = condition()
        except Exception:  # the tree changes under us while the program starts
            found = None
        if found:
            return found
        if time.monotonic() > end:
            fail("timed out waiting for " + what)
        time.sleep(0.05)


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def application(pid):
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def text_of(field):
    field.clearCache()
    text = field.queryText()
    return text.getText(0, text.characterCount)


def checked(box):
    box.clearCache()
    return box.getState().contains(pyatspi.STATE_CHECKED)


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def main():
    program = sys.argv[1]
    folder = tempfile.mkdtemp(prefix="quillora-atspi-")
    with open(os.path.join(folder, "template.txt"), "wb") as template:
        template.write(b"\xff\xfe" + (CIRCLED + "\r\n").encode("utf-16-le"))
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    process = subprocess.Popen([program], cwd=folder, env=environment,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        app = wait_for("the program on the accessibility bus", lambda: application(process.pid))
        frame = wait_for("a frame named Quillora", lambda: next(
            (c for c in children(app)
             if c.getRole() == pyatspi.ROLE_FRAME and c.name == "Quillora"), None))

        expected = {
            (pyatspi.ROLE_COMBO_BOX, "alphabet"): "",
            (pyatspi.ROLE_CHECK_BOX, "no case sensitive"): "no case sensitive",
            (pyatspi.ROLE_TEXT, "type text"): "type text",
            (pyatspi.ROLE_TEXT, "result"): "result",
        }

        def named_controls():
            frame.clearCache()
            for child in children(frame):
                child.clearCache()
            return {(c.getRole(), c.name): c for c in children(frame)}

        end = time.monotonic() + LIMIT
        while set(named_controls()) != set(expected):
            if time.monotonic() > end:
                shown = sorted((c.getRoleName(), c.name) for c in children(frame))
                fail("the frame's children are %s" % shown)
            time.sleep(0.05)
        controls = named_controls()
        for key, description in expected.items():
            if controls[key].description != description:
                fail("%s %r is described as %r, expected %r"
                     % (controls[key].getRoleName(), key[1], controls[key].description,
                        description))
        result = controls[(pyatspi.ROLE_TEXT, "result")]
        box = controls[(pyatspi.ROLE_CHECK_BOX, "no case sensitive")]

        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quillora$"],
                                check=True, capture_output=True, text=True).stdout.split()[0]
        xdotool("mousemove", "--window", window, "100", "100", "click", "1")
        xdotool("type", "--delay", "40", "Hello")
        wait_for("the restyled text in the result field",
                 lambda: text_of(result) == "ⓗello")

        if checked(box):
            fail("the box starts checked")
        xdotool("mousemove", "--window", window, "10", "10", "click", "1")
        wait_for("the box's checked state", lambda: checked(box))
        wait_for("the result with case ignored", lambda: text_of(result) == "ⓗⓔⓛⓛⓞ")
    finally:
        process.kill()
        _, errors = process.communicate()
        shutil.rmtree(folder, ignore_errors=True)
    print("ok: the window, its four controls, the result text and the box's state")


if __name__ == "__main__":
    main()
