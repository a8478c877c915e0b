#!/usr/bin/env python3
"""A long session in the hall with a game running: resident memory over time.

    scripts/hall-soak.py [--build DIR] [--minutes M] [--every S] [--out FILE]

Logs in with a saved account against the scripted hall server, enters the
demo room (the game-client double starts and greets the hall), then has the
game relay a type-25 message every two seconds (the server answers each) and
samples the hall's resident memory (VmRSS of /proc/<pid>/status) every S
seconds (default 30) for M minutes (default 30). Each sample is printed as
"<seconds> <MB>" and written to FILE when given. Use a Release build:
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build/release
"""

import argparse
import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no caches in the checkout
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))

from harness import Harness  # noqa: E402
from layout import Layout  # noqa: E402
import scenarios  # noqa: E402


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(here, "..", "build", "release"))
    p.add_argument("--source", default=os.path.join(here, ".."))
    p.add_argument("--minutes", type=float, default=30.0)
    p.add_argument("--every", type=float, default=30.0)
    p.add_argument("--out")
    args = p.parse_args()
    h = Harness(args.build, args.source, "soak", "/dev/null")
    out = open(args.out, "w") if args.out else None
    try:
        h.assemble()
        h.start_display()
        layout = Layout(h.path("data", "UI"))
        demo = scenarios.install_game(h, "demo")
        h.start_server("\n".join([
            "on 19/10/1",
            "  " + scenarios.LOGIN_OK % scenarios.TOKEN_1,
            "  " + scenarios.BASE_INFO,
            'on 19/10/4 where "4;1;4;" 0=88',
            '  reply 19/10/4 "23;1;4;2;16;1;2;1;1;" 88 127.0.0.1 7000 0',
            "on 25/2/3",
            "  frame 25/2/4 070809",
            ""]))
        h.start_hall()
        login = scenarios.show_login(h)
        h.click(login, *scenarios.LOGIN["username"])
        h.type("soaker01")
        h.click(login, *scenarios.LOGIN["password"])
        h.type("pass1234")
        hall = scenarios.enter_hall(h, "soaker01", "pass1234")
        time.sleep(0.5)
        h.click(hall, *layout.point("大厅", "Pic", 5))
        h.wait_game_got(demo, "00 09 00 09 0f ff 00 0a 00 00", timeout=30)
        pid = h.hall_pid()
        start = time.monotonic()
        next_sample = start
        next_relay = start
        end = start + args.minutes * 60
        while time.monotonic() < end + 0.5:
            now = time.monotonic()
            if now >= next_relay:
                h.game("relay 25 2 3 4;1;4;$100")
                next_relay += 2.0
            if now >= next_sample:
                line = "%6.0f %8.1f" % (now - start, rss_mb(pid))
                print(line, flush=True)
                if out:
                    out.write(line + "\n")
                    out.flush()
                next_sample += args.every
            time.sleep(0.2)
        replies = len(h.game_log(demo))
        print("game datagrams received: %d; hall still running: %s" % (replies, h.hall_pid() == pid))
    finally:
        h.close(False)
        if out:
            out.close()


if __name__ == "__main__":
    main()
