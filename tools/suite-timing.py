#!/usr/bin/env python3
"""Where a test run's time goes: each GoogleTest program's start-up, and the slowest tests.

Usage: tools/suite-timing.py BUILD_DIR [--slowest N]

For every GoogleTest program that ctest runs in BUILD_DIR it prints the time `--gtest_list_tests`
takes and the time until its first test starts; then the slowest tests from ctest's record of
the last run (Testing/Temporary/CTestCostData.txt). Start-up past 0.5 s and tests past 10 s are
marked: ctest starts one process per case, so every case pays the start-up, and a case that
long makes the suite wait on a busy machine.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

StartupLimit = 0.5
TestLimit = 10.0
Rounds = 3


def gtest_programs(build):
    """Each GoogleTest program ctest runs, with the environment and first filter it runs it with."""
    listing = subprocess.run(
        ["ctest", "--test-dir", str(build), "--show-only=json-v1"],
        check=True,
        capture_output=True,
        text=True,
    )
    programs = {}
    for test in json.loads(listing.stdout).get("tests", []):
        command = test.get("command") or []
        filters = [part for part in command if part.startswith("--gtest_filter=")]
        if not filters or command[0] in programs:
            continue
        environment = {}
        for prop in test.get("properties", []):
            if prop["name"] == "ENVIRONMENT":
                for setting in prop["value"]:
                    name, _, value = setting.partition("=")
                    environment[name] = value
        programs[command[0]] = (filters[0], environment)
    return programs


def listing_time(program, environment):
    start = time.monotonic()
    subprocess.run(
        [program, "--gtest_list_tests"],
        env=environment,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        check=False,
    )
    return time.monotonic() - start


def first_test_time(program, gtest_filter, environment):
    """Seconds until the program says it runs its first test; the test itself is cut short."""
    start = time.monotonic()
    with subprocess.Popen(
        [program, gtest_filter],
        env=environment,
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
        text=True,
        errors="replace",
    ) as child:
        took = None
        for line in child.stdout:
            if line.startswith("[ RUN      ]"):
                took = time.monotonic() - start
                break
        child.kill()
        child.wait()
    return took


def mark(seconds, limit):
    return "  PAST %.1f s" % limit if seconds is not None and seconds > limit else ""


def print_startup(build):
    programs = gtest_programs(build)
    if not programs:
        print("No GoogleTest programs in %s (is it configured?)" % build)
        return
    print("Start-up of each test program (median of %d; list / to first test):" % Rounds)
    for program in sorted(programs):
        gtest_filter, extra = programs[program]
        environment = dict(os.environ, **extra)
        if not os.access(program, os.X_OK):
            print("  %-48s not built" % os.path.relpath(program, build))
            continue
        listed = statistics.median(listing_time(program, environment) for _ in range(Rounds))
        firsts = [first_test_time(program, gtest_filter, environment) for _ in range(Rounds)]
        first = statistics.median(firsts) if None not in firsts else None
        shown = "%6.2f s" % first if first is not None else "   no test ran"
        print(
            "  %-48s %6.2f s %s%s"
            % (
                os.path.relpath(program, build),
                listed,
                shown,
                mark(max(listed, first or 0), StartupLimit),
            )
        )


def print_slowest(build, count):
    costs = Path(build) / "Testing" / "Temporary" / "CTestCostData.txt"
    if not costs.is_file():
        print("No %s: run ctest there first." % costs)
        return
    rows = []
    for line in costs.read_text(errors="replace").splitlines():
        if line.startswith("---"):
            break  # the failed tests' names follow
        parts = line.rsplit(" ", 2)
        if len(parts) == 3:
            try:
                rows.append((float(parts[2]), parts[0]))
            except ValueError:
                continue
    rows.sort(reverse=True)
    past = sum(1 for seconds, _ in rows if seconds > TestLimit)
    print("Slowest tests of the last ctest run (%d past %.0f s):" % (past, TestLimit))
    for seconds, name in rows[:count]:
        print("  %7.2f s  %s%s" % (seconds, name, mark(seconds, TestLimit)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="a configured build folder, e.g. build/asan")
    parser.add_argument("--slowest", type=int, default=15, help="how many slow tests to show")
    arguments = parser.parse_args()
    build = os.path.abspath(arguments.build)
    if not os.path.isdir(build):
        sys.exit("error: no build folder %s" % build)
    print_startup(build)
    print_slowest(build, arguments.slowest)


if __name__ == "__main__":
    main()
