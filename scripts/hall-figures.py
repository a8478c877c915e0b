#!/usr/bin/env python3
"""The hall's running figures under a virtual X display (Xvfb, SDL's X11 driver).

    scripts/hall-figures.py [--build DIR] [--runs N] [--rest S]

- start time: from starting launch.exe to the login window being shown
  (mapped and visible), median of N runs (default 5);
- processor use at rest in the hall: utime + stime of the hall process from
  /proc/<pid>/stat over S seconds (default 10) after logging in with a saved
  account, in percent of one core.

Build a Release tree first, e.g.
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build/release
"""

import argparse
import os
import statistics
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no caches in the checkout
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))

from harness import Harness, wait_for  # noqa: E402
import scenarios  # noqa: E402


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime (fields 14 and 15)


def start_time(args, run):
    h = Harness(args.build, args.source, "figures-start-%d" % run, "/dev/null")
    try:
        h.assemble()
        h.start_display()
        h.start_server("")
        h.start_hall()
        wait_for("the login window", lambda: any(n == " Lumvex" and g[2:] == scenarios.LOGIN_SIZE
                                                 for n, g in h.windows()), 30, interval=0.005)
        return time.monotonic() - h.hall_started
    finally:
        h.close(False)


def rest_load(args):
    h = Harness(args.build, args.source, "figures-rest", "/dev/null")
    try:
        h.assemble()
        h.start_display()
        scenarios.save_account(h, "resting1", "pass1234")
        h.start_server("on 19/10/1\n  %s\n  %s\n"
                       % (scenarios.LOGIN_OK % scenarios.TOKEN_1, scenarios.BASE_INFO))
        h.start_hall()
        scenarios.show_login(h)
        scenarios.enter_hall(h, "resting1", "pass1234")
        pid = h.hall_pid()
        time.sleep(2)  # let the hall settle after building its windows
        ticks_per_s = os.sysconf("SC_CLK_TCK")
        t0, c0 = time.monotonic(), cpu_ticks(pid)
        time.sleep(args.rest)
        t1, c1 = time.monotonic(), cpu_ticks(pid)
        h.screenshot("at-rest")
        return 100.0 * (c1 - c0) / ticks_per_s / (t1 - t0)
    finally:
        h.close(False)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(here, "..", "build", "release"))
    p.add_argument("--source", default=os.path.join(here, ".."))
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--rest", type=float, default=10.0)
    p.add_argument("--only", choices=["start", "rest"])
    args = p.parse_args()
    if args.only != "rest":
        times = [start_time(args, i) for i in range(args.runs)]
        print("start to login window: median %.0f ms (runs: %s)"
              % (1000 * statistics.median(times), ", ".join("%.0f" % (1000 * t) for t in times)))
    if args.only != "start":
        print("processor use at rest in the hall over %.0f s: %.2f %% of one core" % (args.rest, rest_load(args)))


if __name__ == "__main__":
    sys.exit(main())
