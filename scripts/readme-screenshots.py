#!/usr/bin/env python3
"""Takes the README's screenshots again: the real hall under a virtual X display
against the hall server's demo script, driven like the end-to-end scenarios.

    scripts/readme-screenshots.py [--build DIR] [--out DIR]

Writes login.png, hall.png, shop.png and lottery.png (1024 x 728 each) to
docs/screenshots/ unless --out names another folder. Build first, e.g.
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build/release
"""

import argparse
import os
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))

from harness import Harness  # noqa: E402
from layout import Layout  # noqa: E402
import scenarios  # noqa: E402


def crop(shot, origin, path):
    x, y, w, h = origin
    subprocess.run(["convert", shot.path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", path], check=True)
    print("wrote", path)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(here, "..", "build", "release"))
    p.add_argument("--source", default=os.path.join(here, ".."))
    p.add_argument("--out", default=os.path.join(here, "..", "docs", "screenshots"))
    args = p.parse_args()
    os.makedirs(args.out, exist_ok=True)
    h = Harness(args.build, args.source, "screenshots", os.path.join(args.build, "screenshots-failed"))
    failed = True
    try:
        h.assemble()
        h.start_display()
        layout = Layout(h.path("data", "UI"))
        scenarios.save_account(h, "player01", "secret77")
        h.start_server(script_file=os.path.join(h.source, "tools", "hallserver", "scripts", "demo.txt"))
        h.start_hall()
        login = scenarios.show_login(h)
        time.sleep(0.5)
        crop(h.screenshot("login"), login, os.path.join(args.out, "login.png"))

        hall = scenarios.enter_hall(h, "player01", "secret77")
        # The hall starts with one of its three backgrounds at random: the
        # pictures show the first, chosen in the skin window as a player does.
        time.sleep(1.0)
        h.click(hall, *layout.point("上框", "Btn", 3))
        time.sleep(0.4)
        h.click(hall, *layout.point("换肤", "Btn", 3))
        h.click(hall, *layout.point("换肤", "Btn", 6))
        # The demo grants draws, so the lottery page opens by itself.
        time.sleep(1.0)
        crop(h.screenshot("lottery"), hall, os.path.join(args.out, "lottery.png"))
        h.click(hall, *layout.point("抽奖", "Btn", 1))
        h.hover(hall, 150, 600)
        time.sleep(0.5)
        crop(h.screenshot("hall"), hall, os.path.join(args.out, "hall.png"))
        h.click(hall, *layout.point("大厅", "Btn", 8))
        h.hover(hall, 150, 600)
        time.sleep(0.5)
        crop(h.screenshot("shop"), hall, os.path.join(args.out, "shop.png"))
        failed = False
    finally:
        h.close(failed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
