#!/usr/bin/env python3
"""Runs end-to-end scenarios over the real hall in a virtual X display.

    run.py --build BUILD_DIR --source SOURCE_DIR [--keep DIR] [--keep-passed] SCENARIO...

Exit code 0 when every scenario passed, 1 otherwise. A failed
scenario's screenshots, logs and program-folder files stay in DIR/<scenario>
(default BUILD_DIR/e2e-failed; also a passed one's with --keep-passed).
Nothing is written into the source folder (no bytecode caches either).
"""

import argparse
import os
import sys
import time
import traceback

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Harness, ScenarioFailed  # noqa: E402
from scenarios import SCENARIOS  # noqa: E402
from bursts import SCENARIOS as BURST_SCENARIOS  # noqa: E402

SCENARIOS = dict(SCENARIOS, **BURST_SCENARIOS)


def run_one(args, name):
    keep = os.path.join(args.keep, name)
    h = Harness(args.build, args.source, name, keep)
    failed = True
    started = time.monotonic()
    try:
        h.assemble()
        h.start_display()
        SCENARIOS[name](h)
        failed = False
        print("PASS %s (%.1f s)" % (name, time.monotonic() - started))
        return 0
    except (ScenarioFailed, AssertionError, OSError) as e:
        print("FAIL %s: %s" % (name, e))
        traceback.print_exc()
        return 1
    except Exception:  # a fault of the runner itself still keeps the evidence
        traceback.print_exc()
        return 1
    finally:
        if failed and h.display:
            try:
                h.screenshot("at-failure")
            except Exception:  # the evidence so far is kept all the same
                pass
        h.close(failed or args.keep_passed)
        if failed:
            print("  screenshots and logs kept in %s" % keep)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    p.add_argument("--source", required=True)
    p.add_argument("--keep")
    p.add_argument("--keep-passed", action="store_true")
    p.add_argument("scenarios", nargs="+", choices=sorted(SCENARIOS))
    args = p.parse_args()
    args.keep = args.keep or os.path.join(args.build, "e2e-failed")
    results = [run_one(args, name) for name in args.scenarios]
    return 1 if any(r != 0 for r in results) else 0


if __name__ == "__main__":
    sys.exit(main())
