"""Bursts from the server against the logged-in hall, and game relays while the
hall reconnects: the hall must keep drawing frames.

Frames are timed from outside: the hall writes every presented frame to a PNG
(HALL_FRAME_PNG) and a watcher reads the file's change time every 2 ms, while
the pointer moves between two hall buttons so that every frame differs. The
hall server writes the burst when the hall's first idle keep-alive (19/10/30)
comes in, marks when the burst has been written, and then sends two heartbeat
probes (19/10/30) in pairs, a pair every 250 ms, which the hall answers; the
server logs the times. The hall hands messages on in order, so the probes sent
during the burst wait behind it; those sent once the hall has handled the burst
(its first answers) must each be answered within 1 s. Resident memory is read
from /proc before the burst and 2 s after the hall has handled it.

Each case runs alone: python3 tests/e2e/run.py --build B --source . burst_popups_200
(the names are in BURSTS). Every case prints its figures on one line.

Sections: measuring -- the bursts -- a close behind a burst -- relays during an outage.
"""

import os
import threading
import time

from harness import ScenarioFailed, check, wait_for
from layout import Layout
from scenarios import ANY_LOGIN, BASE_INFO, LOGIN_OK, TOKEN_1, enter_hall, require_data_set, save_account, show_login, \
    install_game, login_requests, shot_until

# The bounds of the issue: no frame gap over 1 s, the heartbeat behind the
# burst answered within 1 s of the burst's end, memory back within 50 MB.
MAX_GAP_S = 1.0
MAX_ANSWER_S = 1.0
MAX_KEPT_MB = 50

PROBE = 'reply 19/10/30 "1;1;1;" 0'


# ---- measuring -------------------------------------------------------------------


class FrameWatch:
    """Times the hall's presented frames by the change time of its frame PNG."""

    def __init__(self, path):
        self.path = path
        self.times = []
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        last = None
        while not self.stop.is_set():
            try:
                m = os.stat(self.path).st_mtime_ns
            except OSError:
                m = None
            if m is not None and m != last:
                last = m
                self.times.append(time.monotonic())
            time.sleep(0.002)

    def largest_gap(self, start, end):
        """The longest time in [start, end] without a new frame, and when it began."""
        inside = [t for t in self.times if start <= t <= end]
        marks = [start] + inside + [end]
        gaps = [(b - a, a) for a, b in zip(marks, marks[1:])]
        return max(gaps) if gaps else (end - start, start)

    def close(self):
        self.stop.set()
        self.thread.join(2)


class PointerSweep:
    """Moves the pointer between two points of the hall every 40 ms, so that each frame
    differs from the one before (a repeated frame is not presented)."""

    def __init__(self, h, a, b):
        self.h, self.points = h, (a, b)
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        k = 0
        while not self.stop.is_set():
            x, y = self.points[k % 2]
            self.h.xdotool("mousemove", x, y, check_rc=False)
            k += 1
            time.sleep(0.04)

    def close(self):
        self.stop.set()
        self.thread.join(2)


def rss_mb(pid, field="VmRSS"):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024.0
    raise ScenarioFailed("no %s for the hall (pid %d)" % (field, pid))


def server_times(h, key):
    """The server's times (s, on the same clock as time.monotonic) of the requests with key."""
    return [t / 1000.0 for first, _, t in h.server_lines() if first == key and t is not None]


def mark_time(h, name):
    found = [t / 1000.0 for first, rest, t in h.server_lines() if first == "mark" and rest[:1] == [name]]
    return found[0] if found else None


def start_hall_with_frames(h, script, first=None):
    """The hall against script, logged in, frames written to a PNG, the pointer sweeping
    two category buttons (after first(hall origin, layout) when given); gives (hall pid,
    frame watch, pointer sweep)."""
    require_data_set(h)
    layout = Layout(h.path("data", "UI"))
    save_account(h, "burster1", "burst123")
    png = os.path.join(h.work, "frame.png")
    h.env["HALL_FRAME_PNG"] = png
    h.start_server(script)
    h.start_hall()
    show_login(h)
    hall = enter_hall(h, "burster1", "burst123")
    pid = wait_for("the hall's process", h.hall_pid, 5)
    if first:
        first(hall, layout)
    points = [(hall[0] + x, hall[1] + y) for x, y in (layout.point("大厅", "Btn", 2), layout.point("大厅", "Btn", 3))]
    return pid, FrameWatch(png), PointerSweep(h, *points)


# ---- the bursts ------------------------------------------------------------------


def popup_text():
    """About 8 KB (code page 936) of words and Chinese text for one pop-up."""
    words = ("系统公告 the hall will restart for maintenance tonight, please finish your games " * 120)
    while len(words.encode("gbk")) > 8000:
        words = words[:-1]
    return words.strip()


def popup_line(n):
    text = popup_text()
    return ['reply 19/10/23 "%d;8;x;" "%s"' % (len(text.encode("gbk")) + 1, text), "repeat %d" % n]


def buy_lines(n):
    # Each an unsolicited buy of a goods not held yet, 2^31 - 1 of it.
    return ['reply 19/10/5 "10;1;1;1;4;1;4;1;1;" 1 $n 2147483647 0', "repeat %d" % n]


def goods_list_lines(n):
    return ['reply 19/10/7 "9;1;1;1;4;1;4;" 1 101 $n', "repeat %d" % n]


BURSTS = {
    "burst_popups_200": lambda: popup_line(200),
    "burst_popups_1000": lambda: popup_line(1000),
    "burst_buys_1000": lambda: buy_lines(1000),
    "burst_buys_2000": lambda: buy_lines(2000),
    "burst_goods_10000": lambda: goods_list_lines(10000),
}


# Heartbeat probes follow the burst in pairs, one pair every PROBE_EVERY_S, for up to
# PROBE_PAIRS pairs: the hall answers each probe (19/10/30) with a keep-alive, so the
# answers of a pair come back to back while its idle keep-alives come alone.
PROBE_EVERY_S = 0.25
PROBE_PAIRS = 600


def probe_answers(h, trigger):
    """The hall's answers to the probes: every 19/10/30 from the first two that come
    together (the end of the burst) on; before it only idle keep-alives come."""
    times = sorted(t for t in server_times(h, "19/10/30") if t > trigger)
    for k in range(len(times) - 1):
        if times[k + 1] - times[k] < 0.1:
            return times[k:]
    return []


# The hall's first idle keep-alive sets a burst off.
KEEP_ALIVE_SETS_OFF = "on 19/10/30 nth 1"


def burst(h, name):
    lines = ANY_LOGIN + [KEEP_ALIVE_SETS_OFF]
    lines += ["  " + line for line in BURSTS[name]()]
    lines += ["  mark burst"]
    for i in range(PROBE_PAIRS):
        lines += ["  " + PROBE, "  " + PROBE, "  mark probe%d" % i, "  pause %d" % (PROBE_EVERY_S * 1000)]
    pid, frames, sweep = start_hall_with_frames(h, "\n".join(lines + [""]))
    try:
        trigger = wait_for("the hall's idle keep-alive", lambda: server_times(h, "19/10/30"), 20)[0]
        rss_before = rss_mb(pid)
        written = wait_for("the burst to be written", lambda: mark_time(h, "burst"), 150)

        # Pair i's answers are answers 2i and 2i + 1 from the burst's end on; the probes
        # sent once the hall had handled the burst must each be answered within the bound.
        def after_burst():
            answers = probe_answers(h, trigger)
            if not answers:
                return None
            done = answers[0]
            delays = []
            for i in range(len(answers) // 2):
                sent = mark_time(h, "probe%d" % i)
                if sent is not None and sent >= done:
                    delays.append(answers[2 * i + 1] - sent)
            return len(delays) >= 8 and (done, delays)
        done, delays = wait_for("8 heartbeat probes answered after the burst", after_burst, 150, interval=0.05)
        time.sleep(max(0.0, done + 2.0 - time.monotonic()))
        rss_after = rss_mb(pid)
        peak = rss_mb(pid, "VmHWM")
        gap, gap_at = frames.largest_gap(trigger, done + 2.0)
        frame_count = len([t for t in frames.times if trigger <= t <= done + 2.0])
    finally:
        sweep.close()
        frames.close()
    print("FIGURES %s: largest frame gap %.3f s (at +%.2f s), %d frames in %.1f s; burst written after %.2f s "
          "and handled %.2f s after that; heartbeats after the burst answered within %.3f s (%d probes); "
          "RSS %.0f MB before, %.0f MB after (%+.0f MB), peak %.0f MB"
          % (name, gap, gap_at - trigger, frame_count, done + 2.0 - trigger, written - trigger, done - written,
             max(delays), len(delays), rss_before, rss_after, rss_after - rss_before, peak), flush=True)
    check(gap <= MAX_GAP_S, "%s: a frame gap of %.2f s (over %.1f s)" % (name, gap, MAX_GAP_S))
    check(max(delays) <= MAX_ANSWER_S, "%s: a heartbeat after the burst was answered after %.2f s (over %.1f s)"
          % (name, max(delays), MAX_ANSWER_S))
    check(rss_after - rss_before <= MAX_KEPT_MB, "%s: %.0f MB more resident memory after the burst (over %d MB)"
          % (name, rss_after - rss_before, MAX_KEPT_MB))


SCENARIOS = {name: (lambda n: lambda h: burst(h, n))(name) for name in BURSTS}


# ---- a close behind a burst ------------------------------------------------------


def burst_goods_then_elsewhere(h):
    """3,000 one-entry goods lists, then "logged in elsewhere" (19/10/2, result 1), then the
    server closes: everything received is handed on before the close is acted on, so the
    notice is shown and the hall does not log in again."""
    require_data_set(h)
    layout = Layout(h.path("data", "UI"))
    save_account(h, "burster1", "burst123")
    lines = ANY_LOGIN + [KEEP_ALIVE_SETS_OFF]
    lines += ["  " + line for line in goods_list_lines(3000)]
    lines += ['  reply 19/10/2 "5;1;1;8;x;" 1 bye', "  mark burst", "  close"]
    h.start_server("\n".join(lines + [""]))
    h.start_hall()
    show_login(h)
    hall = enter_hall(h, "burster1", "burst123")
    box = layout.window("提示框")
    label = layout.control("提示框", "Lab", 1)[1]
    x0, y0 = hall[0] + int(box.get("X")) + int(label.get("X")), hall[1] + int(box.get("Y")) + int(label.get("Y"))
    w, hgt = int(label.get("W")), int(label.get("H"))
    before = h.screenshot("hall")
    trigger = wait_for("the hall's idle keep-alive", lambda: server_times(h, "19/10/30"), 20)[0]
    written = wait_for("the burst, the notice and the close to be written", lambda: mark_time(h, "burst"), 60)

    def changed(shot):
        return sum(1 for y in range(y0, y0 + hgt, 2) for x in range(x0, x0 + w, 2)
                   if shot.pixel(x, y) != before.pixel(x, y))
    shown = shot_until(h, "notice", lambda shot: changed(shot) > 60, timeout=30)
    seen = time.monotonic()
    # A reconnection after the close would have logged in again by now.
    time.sleep(4.0)
    logins = len(login_requests(h))
    h.screenshot("after")
    print("FIGURES burst_goods_then_elsewhere: burst, notice and close written %.2f s after the trigger; notice "
          "seen %.2f s after that (%s pixels of its text changed); %d login(s) in all"
          % (written - trigger, seen - written, changed(shown) if shown else "no", logins), flush=True)
    check(shown is not None, "the hall's message box shows no notice after the close")
    check(logins == 1, "the hall logged in %d times: the close was acted on before the notice" % logins)


SCENARIOS["burst_goods_then_elsewhere"] = burst_goods_then_elsewhere


# ---- relays during an outage -----------------------------------------------------


def relay_outage(h):
    """A game relays two messages a second while the server refuses connections for 16 s:
    the hall reconnects and keeps drawing; what cannot be sent is dropped."""
    demo = install_game(h, "demo")
    script = "\n".join([
        "on 19/10/1",
        "  " + LOGIN_OK % TOKEN_1,
        "  " + BASE_INFO,
        # The room entry starts the game; then the server goes away for 16 s.
        'on 19/10/4 where "4;1;4;" 0=88',
        '  reply 19/10/4 "23;1;4;2;16;1;2;1;1;" 88 127.0.0.1 7000 0',
        "  send",
        "  pause 1500",
        "  mark outage",
        "  refuse 16000",
        ""])

    def start_game(hall, layout):
        h.click(hall, *layout.point("大厅", "Pic", 5))
        h.wait_game_got(demo, "00 09 00 09 0f ff 00 0a 00 00")

    pid, frames, sweep = start_hall_with_frames(h, script, start_game)
    try:
        start = wait_for("the server to go away", lambda: mark_time(h, "outage"), 10)
        relays = 0
        while time.monotonic() < start + 16.0:
            h.game("relay 25 2 3 4;1;4;$100")
            relays += 1
            time.sleep(0.5)
        end = time.monotonic()
        gap, gap_at = frames.largest_gap(start, end)
        count = len([t for t in frames.times if start <= t <= end])
        # Back after the outage: the hall logs in again.
        wait_for("the re-login after the outage", lambda: len(login_requests(h)) >= 2, 30)
    finally:
        sweep.close()
        frames.close()
    sent = [t for t in server_times(h, "25/2/3") if start <= t <= end]
    print("FIGURES relay_outage: %d relays in %.1f s of outage; largest frame gap %.3f s (at +%.2f s), %d frames; "
          "%d relays reached the server during the outage" % (relays, end - start, gap, gap_at - start, count,
                                                            len(sent)), flush=True)
    check(gap <= MAX_GAP_S, "relay_outage: a frame gap of %.2f s (over %.1f s)" % (gap, MAX_GAP_S))
    check(not sent, "relays reached the server while it refused connections")


SCENARIOS["relay_outage"] = relay_outage
