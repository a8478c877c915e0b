"""The roads a player takes through the real hall, one function each.

Each scenario gets a started Harness (program folder assembled, display up),
starts the hall server with its script and the hall, drives the hall through
the X server and judges by what the peers recorded, the hall's files and
screenshots. It ends with the hall's exit code 0 and a clean log folder.

Sections: login window and registration window places -- shared steps --
scenarios.
"""

import collections
import contextlib
import hashlib
import http.server
import os
import re
import shutil
import signal
import socketserver
import subprocess
import threading
import time

from harness import ScenarioFailed, check, wait_for
from layout import Layout

# ---- places ----------------------------------------------------------------------

LOGIN_SIZE = (1024, 728)
HALL_SIZE = (1024, 728)
REGIST_SIZE = (343, 374)
TIP_SIZE = (343, 195)

# Centres of the login window's controls (left + width / 2, top + height / 2).
LOGIN = {
    "username": (496 + 48, 254 + 8),
    "password": (496 + 48, 310 + 8),
    "remember": (441 + 11, 345 + 11),
    "login": (492 + 44, 385 + 23),
    "register": (492 + 44, 450 + 23),
    "close": (980 + 20, 5 + 20),
    "background": (200, 400),
}

# Centres of the registration window's boxes and buttons.
REGIST = {
    "account": (110 + 82, 44 + 12),
    "nickname": (110 + 82, 86 + 12),
    "password": (110 + 82, 209 + 12),
    "confirm": (110 + 82, 253 + 12),
    "submit": (44 + 54, 300 + 13),
    "account_mark": (285 + 15, 40 + 14),
    "nickname_mark": (285 + 15, 82 + 14),
}

# A place in the hall that no control of the category row reaches.
QUIET_HALL_POINT = (140, 400)

# The tip window's OK picture.
TIP_OK = (117 + 20, 145 + 10)

REGISTER_SCHEMA = '"70;1;1;2;16;2;16;2;32;1;1;1;4;"'
LOGIN_OK = 'reply 19/10/1 "37;1;1;1;4;2;32;" 0 10001 %s'
BASE_INFO = ('reply 19/10/3 "45;2;16;1;4;1;8;1;8;1;1;1;8;" 玩家一 0 0 100000 1 500\n'
             '  reply 19/10/10 "73;1;1;2;16;1;8;2;16;1;8;2;16;1;8;" 3 富翁 9000000 高手 5000000 新人 100000')
# Three draws left: the lottery page opens by itself.
LOTTERY = ('reply 19/10/9 "43;1;1;1;4;1;1;1;4;1;1;1;4;1;4;1;4;1;4;1;4;1;4;1;4;1;4;" '
           '0 2 3 0 8 101 102 103 104 105 106 107 108')
# Room 88 entered: the game (the demo game, room_info.xml) starts against 127.0.0.1:7000.
ENTER_ROOM_88 = ['on 19/10/4 where "4;1;4;" 0=88', '  reply 19/10/4 "23;1;4;2;16;1;2;1;1;" 88 127.0.0.1 7000 0']
TOKEN_1 = "0123456789abcdef0123456789abcdef"
TOKEN_2 = "fedcba9876543210fedcba9876543210"
# Any login succeeds with TOKEN_1 (and room 88 can be entered).
ANY_LOGIN = ["on 19/10/1", "  " + LOGIN_OK % TOKEN_1, "  " + BASE_INFO]
LOGIN_ONLY = "\n".join(ANY_LOGIN + [""])
LOGIN_AND_ROOM_88 = "\n".join(ANY_LOGIN + ENTER_ROOM_88 + [""])


def digest(password):
    """The password as the login and registration requests carry it."""
    inner = hashlib.md5(password.encode("gbk")).hexdigest()
    return hashlib.md5(inner.encode("ascii")).hexdigest()


def green(rgb):
    r, g, b = rgb
    return g > r + 40 and g > b + 40


def text_field(body, offset, width):
    return body[offset:offset + width].split(b"\0", 1)[0].decode("gbk")


# ---- shared steps ----------------------------------------------------------------


def require_data_set(h, login_window=True, layout=True):
    if layout:
        h.require("data/UI/Lumvex.xml", "the hall's layout document")
        h.require("data/UI/Skin.xml", "the hall's skin description")


def save_account(h, name, password):
    """userinfo.ini with one remembered account, its password enciphered under this machine's fingerprint."""
    cipher = subprocess.run([os.path.join(h.build, "tests", "e2e", "e2e_saved_password"), password],
                            capture_output=True, text=True, check=True, timeout=10).stdout.strip()
    h.write_ini("user/userinfo.ini",
                "[user]\r\nnum=1\r\nusername1=%s\r\nuserpwd1=%s\r\nIP1=127.0.0.1\r\n"
                "time1=2026-12-01 10:00:00\r\nlg1=0\r\npifu1=\r\n" % (name, cipher))


def login_window(h, what="the login window", timeout=10):
    """The login window's place once it is shown (it is the same window for the whole run)."""
    def find():
        for wid, _, g in h.windows(with_ids=True):
            if wid == h.login_id:
                return g
        return None
    return wait_for(what, find, timeout)


def show_login(h):
    """Waits for the login window of the table (1024 x 728, " Lumvex") and checks it is painted."""
    def find():
        for wid, name, g in h.windows(with_ids=True):
            if g[2:] == LOGIN_SIZE and name == " Lumvex":
                return wid, g
        return None
    first = wait_for("a login window", lambda: [g for n, g in h.windows() if n == " Lumvex"], timeout=20)[0]
    try:
        h.login_id, origin = wait_for("the login window", find, timeout=3)
    except ScenarioFailed:
        raise ScenarioFailed("the login window is a plain %dx%d window, not the window of controls" % first[2:])
    # The window is mapped before its first frame is drawn; on a busy machine that frame can lag.
    if not shot_until(h, "login", lambda shot: shot.distinct_colours(origin[0], origin[1], *LOGIN_SIZE) >= 8):
        raise ScenarioFailed("the login window shows no painted background yet (login window)")
    return origin


def shot_until(h, label, seen, timeout=10):
    """Screenshots until seen(shot) holds (a frame on a busy machine can lag its event); the last shot or None."""
    last = []
    def take():
        last[:] = [h.screenshot(label)]
        return seen(last[0])
    try:
        wait_for(label, take, timeout=timeout, interval=0.3)
    except ScenarioFailed:
        return None
    return last[0]


def hall_origin(h, timeout=15):
    """The hall's main window: the visible 1024 x 728 window that is not the login window."""
    def find():
        for wid, _, g in h.windows(with_ids=True):
            if g[2:] == HALL_SIZE and wid != h.login_id:
                return g
        return None
    try:
        return wait_for("the hall window", find, timeout)
    except ScenarioFailed as e:
        raise ScenarioFailed("%s; the hall's windows: %s" % (e, h.windows()))


def login_requests(h):
    return [b for k, b in h.requests() if k == "19/10/1"]


def check_login_body(body, name, password):
    check(text_field(body, 2, 16) == name, "the login request names %r, not %r" % (text_field(body, 2, 16), name))
    check(text_field(body, 18, 32) == digest(password), "the login request carries another password digest")


def close_tip(h):
    """Closes the tip window with its OK picture."""
    tip = h.window("the tip window", TIP_SIZE, timeout=10)
    h.click(tip, *TIP_OK)
    h.no_window("the tip window to close", TIP_SIZE, timeout=5)
    return tip


@contextlib.contextmanager
def hall_with_notice_page(h, page):
    """The notice page's web server (page: its request handler class) and the hall
    started against it and a server that takes any login; gives the login window's place."""
    web = socketserver.ThreadingTCPServer(("127.0.0.1", 0), page)
    web.daemon_threads = True
    threading.Thread(target=web.serve_forever, daemon=True).start()
    try:
        h.write_ini("setting.ini", "[server]\r\nnum=1\r\nip1=127.0.0.1\r\n[web]\r\nurl=http://127.0.0.1:%d\r\n"
                    % web.server_address[1])
        h.start_server(LOGIN_ONLY)
        h.start_hall()
        yield show_login(h)
    finally:
        web.shutdown()
        web.server_close()


def enter_hall(h, name, password):
    """From the login window with the account filled in: Enter, the login request, the hall."""
    login = login_window(h)
    h.hover(login, *LOGIN["background"])
    h.key("Return")
    body = h.wait_request("19/10/1", timeout=10)[0]
    check_login_body(body, name, password)
    hall = hall_origin(h)
    wait_for("the login window to hide", lambda: h.login_id not in [w for w, _, _ in h.windows(with_ids=True)], 5)
    return hall


def enter_hall_with_typed_boxes(h, name, password):
    """enter_hall after the boxes were typed in while something else wanted the keys."""
    try:
        return enter_hall(h, name, password)
    except ScenarioFailed as e:
        if any(g[2:] == TIP_SIZE for _, g in h.windows()):
            raise ScenarioFailed("the login stopped at the tip window, the boxes short of keys (%s)" % e)
        raise


def quit_from_login(h):
    login = login_window(h)
    h.hover(login, *LOGIN["background"])
    h.key("Escape")
    code = h.wait_exit(10)
    check(code == 0, "the hall ended with exit code %d" % code)
    h.check_clean_log()


# ---- scenarios -------------------------------------------------------------------


def registration(h):
    """Register, the fields typed, availability answers, submit, the tip, login with the filled boxes."""
    require_data_set(h)
    account, nick, password = "player01", "nick0001", "secret77"
    h.start_server("\n".join([
        "on 19/10/14 where %s 0=2 1=%s" % (REGISTER_SCHEMA, account),
        '  reply 19/10/14 "6;1;1;1;1;1;4;" 2 0 0',
        "on 19/10/14 where %s 0=3 2=%s" % (REGISTER_SCHEMA, nick),
        '  reply 19/10/14 "6;1;1;1;1;1;4;" 3 0 0',
        "on 19/10/14 where %s 0=1" % REGISTER_SCHEMA,
        '  reply 19/10/14 "6;1;1;1;1;1;4;" 1 0 1024',
        "on 19/10/1",
        "  " + LOGIN_OK % TOKEN_1,
        "  " + BASE_INFO,
        ""]))
    h.start_hall()
    login = show_login(h)

    h.click(login, *LOGIN["register"])
    regist = h.window("the registration window", REGIST_SIZE)
    check(regist[0] == login[0] + (1024 - 343) // 2 and regist[1] + 374 == login[1] + 728,
          "the registration window is at %s, not centred on the login window's bottom edge" % (regist[:2],))

    # Account, then nickname: leaving each box asks the server.
    h.click(regist, *REGIST["account"])
    h.type(account)
    h.key("Tab")
    asked = h.wait_request("19/10/14")[0]
    check(asked[0] == 2 and text_field(asked, 1, 16) == account, "the account question is %r" % asked[:20])
    h.type(nick)
    h.key("Tab")
    asked = wait_for("the nickname question", lambda: [b for k, b in h.requests() if k == "19/10/14" and b[0] == 3])[0]
    check(text_field(asked, 17, 16) == nick, "the nickname question asks %r" % text_field(asked, 17, 16))
    h.click(regist, *REGIST["password"])
    h.type(password)
    h.click(regist, *REGIST["confirm"])
    h.type(password)
    # The two answers put a green tick beside the account and the nickname.
    def ticks(shot, mark):
        x, y = REGIST[mark]
        return shot.count(regist[0] + x - 15, regist[1] + y - 14, 30, 29, green)
    marks = ("account_mark", "nickname_mark")
    if not shot_until(h, "registration-filled", lambda shot: all(ticks(shot, m) >= 20 for m in marks)):
        shot = h.screenshot("registration-filled")
        for mark in marks:
            check(ticks(shot, mark) >= 20, "no tick beside the %s (%d green pixels)"
                  % (mark.split("_")[0], ticks(shot, mark)))
    h.click(regist, *REGIST["submit"])

    submit = wait_for("the registration request",
                      lambda: [b for k, b in h.requests() if k == "19/10/14" and b[0] == 1])[0]
    check(text_field(submit, 1, 16) == account and text_field(submit, 17, 16) == nick,
          "the registration request names %r / %r" % (text_field(submit, 1, 16), text_field(submit, 17, 16)))
    check(text_field(submit, 33, 32) == digest(password), "the registration request carries another digest")
    check(submit[65] == 1, "the registration request's gender is %d, not male" % submit[65])

    h.screenshot("registered-tip")
    close_tip(h)
    h.no_window("the registration window to hide", REGIST_SIZE, timeout=5)

    # The login window's boxes hold what was registered: Enter logs in with them.
    enter_hall(h, account, password)
    h.screenshot("hall")
    leave_by_exit_question(h, button=1)
    code = h.wait_exit(10)
    check(code == 0, "the hall ended with exit code %d" % code)
    h.check_clean_log()


def notice_load(h):
    """A notice page of 50 MB still arriving when the player logs in: the login
    window takes the login at once and the hall comes up."""
    require_data_set(h)
    sent = {"from": 0}

    class Page(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            line = b"<p>notice of the day, one line of many</p>\n"
            chunk = line * ((1 << 20) // len(line))
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(8 + 50 * len(chunk)))
            self.end_headers()
            sent["from"] = time.monotonic()
            try:
                self.wfile.write(b"<html>\n")
                for _ in range(50):  # 50 MB over about 25 s
                    self.wfile.write(chunk)
                    time.sleep(0.5)
            except OSError:
                pass  # the strip gave the page up

        def log_message(self, *args):
            pass

    with hall_with_notice_page(h, Page) as login:
        wait_for("the notice page to be asked for", lambda: sent["from"], 30)
        h.click(login, *LOGIN["username"])
        h.type("notice01")
        h.click(login, *LOGIN["password"])
        h.type("pass1234")
        check(time.monotonic() - sent["from"] < 20, "the notice page was no longer loading at the login")
        enter_hall(h, "notice01", "pass1234")
        leave_by_exit_question(h, button=1)
        code = h.wait_exit(10)
        check(code == 0, "the hall ended with exit code %d" % code)
        h.check_clean_log()


class CuedNoticePage:
    """The notice page's web server for a page that waits for its cue (its request
    for /go is answered once cue is set) before it starts asking; a page may also
    wait for halt (its request for /halt) to stop. Other paths get an empty page,
    or answers: [(path prefix, status, [(header, value)], body)].
    paths: the paths asked for; reports(what): the page's reports to /what?k=v&..."""

    def __init__(self, page, answers=()):
        self.paths = paths = []
        self.cue = cue = threading.Event()
        self.halt = halt = threading.Event()
        held = {"/go": cue, "/halt": halt}

        class Page(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                paths.append(self.path)
                if self.path in held:
                    held[self.path].wait(600)
                status, headers, body = 200, [("Content-Type", "text/html")], b""
                if self.path.startswith("/hall/sysnotice.php"):
                    body = page
                for answer in answers:
                    if self.path.startswith(answer[0]):
                        status, headers, body = answer[1:]
                        break
                self.send_response(status)
                for k, v in headers:
                    self.send_header(k, v)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.Page = Page

    def reports(self, what):
        return [dict(kv.split("=", 1) for kv in p.split("?", 1)[1].split("&"))
                for p in list(self.paths) if p.startswith("/%s?" % what)]


def only_the_login_window(h, when):
    others = [(n, g) for wid, n, g in h.windows(with_ids=True) if wid != h.login_id]
    check(not others, "%s, windows besides the login window: %s" % (when, others))


def refusals_logged(h):
    """How many of each kind of the notice page's requests the hall's log tells
    were refused; every line of the log must be one of them."""
    prefix, suffix = "the notice page's ", " was dismissed without being shown"
    logged = collections.Counter()
    for line in h.error_log_lines():
        check(prefix in line and suffix in line, "a log line of another kind: %r" % line)
        # The log writes a run of equal lines once, then their count.
        repeated = re.search(r" \(repeated (\d+) times\)$", line)
        logged[line.split(prefix, 1)[1].split(suffix, 1)[0]] += int(repeated.group(1)) if repeated else 1
    return logged


NOTICE_DIALOGS_PAGE = b"""<html><body><input id="f" autofocus>
<script>
var keys = "", n = 0;
document.addEventListener("keydown", function (e) { keys += e.key; }, true);
function report(what, answer) {
  new Image().src = "/" + what + "?n=" + (n++) + "&answer=" + encodeURIComponent(String(answer)) +
    "&keys=" + encodeURIComponent(keys) + "&field=" + encodeURIComponent(document.getElementById("f").value) +
    "&hidden=" + document.hidden;
}
var asks = [function () { return prompt("your name?", ""); }, function () { return alert("notice"); },
            function () { return confirm("sure?"); }];
var i = 0, halted = false;
function ask() {
  if (halted) {
    report("stopped", i);
    return;
  }
  window.focus();
  document.getElementById("f").focus();
  report("seen", asks[i % 3]());
  ++i;
  setTimeout(ask, 150);
}
fetch("/go").then(function () {
  fetch("/halt").then(function () { halted = true; });
  report("asking");
  setTimeout(ask, 100);
});
</script></body></html>"""


def notice_dialogs(h):
    """A notice page that takes the focus and asks with prompt, alert and confirm every
    150 ms from when the name is half typed until, once it has asked from the strip
    hidden with the login window, it is told to stop: the boxes keep the keyboard,
    the page reads nothing of what is typed, the login carries the typed name and
    password, and the hall's log has one line per dismissed dialog and nothing else."""
    require_data_set(h)
    notice = CuedNoticePage(NOTICE_DIALOGS_PAGE)
    paths, go, reports = notice.paths, notice.cue, notice.reports

    def asked_again():
        before = len(reports("seen"))
        wait_for("the notice page to ask again", lambda: len(reports("seen")) > before, 10)

    try:
        with hall_with_notice_page(h, notice.Page) as login:
            wait_for("the notice page to wait for its cue", lambda: "/go" in paths, 60)
            h.click(login, *LOGIN["username"])
            h.type("pr")
            go.set()
            wait_for("the notice page's first question, a prompt", lambda: reports("seen"), 10)
            h.type("ompt01")
            asked_again()
            h.click(login, *LOGIN["password"])
            h.type("pass1234")
            asked_again()
            print("  the page asked %d times while the name and password were typed" % len(reports("seen")))
            enter_hall_with_typed_boxes(h, "prompt01", "pass1234")
            wait_for("the notice page to ask from the hidden strip",
                     lambda: [r for r in reports("seen") if r["hidden"] == "true"], 10)
            # A question after the hall has let the view go comes back to the
            # page unseen by the hall: the hall leaves once the page has stopped.
            notice.halt.set()
            stopped = wait_for("the notice page to stop asking", lambda: reports("stopped"), 10)
            asked = int(stopped[0]["answer"])
            wait_for("the page's reports of its %d questions" % asked, lambda: len(reports("seen")) >= asked, 10)
            for r in reports("seen"):
                check(r["keys"] == "" and r["field"] == "", "the page saw keys %r and its field held %r"
                      % (r["keys"], r["field"]))
                check(r["answer"] in ("null", "undefined", "false"), "a dialog was answered %r" % r["answer"])
            leave_by_exit_question(h, button=1)
            code = h.wait_exit(10)
            check(code == 0, "the hall ended with exit code %d" % code)
            folders = h.run_log_folders()
            check(len(folders) == 1, "run log folders: %s" % folders)
            logged = collections.Counter()
            for line in h.error_log_lines():
                check(" was dismissed without being shown" in line, "a log line of another kind: %r" % line)
                logged[line.split("the notice page's ", 1)[1].split(" ", 1)[0]] += 1
            # One line per question the page asked (each came back to it while the
            # view lived), up to the first 100 of the view's life.
            kinds = collections.Counter(("prompt", "alert", "confirm")[i % 3] for i in range(min(asked, 100)))
            print("  dismissed dialogs logged: %s; asked by the page: %s" % (dict(logged), dict(kinds)))
            check(logged == kinds, "dismissed dialogs logged %s, asked by the page %s" % (dict(logged), dict(kinds)))
    finally:
        go.set()  # the page's requests for its cues end
        notice.halt.set()


NOTICE_AUTH_PAGE = b"""<html><body style="margin:0"><input id="f" autofocus>
<select id="menu" style="position:absolute;left:0;top:0;width:200px;height:40px"><option>a<option>b</select>
<div style="position:absolute;left:0;top:50px;width:200px">
<input type="file" id="file"><input type="color" id="colour"><input type="date" id="date"></div>
<div id="pad" style="position:absolute;left:300px;top:0;width:700px;height:125px"></div>
<script>
var keys = "", n = 0, round = 0;
document.addEventListener("keydown", function (e) { keys += e.key; }, true);
function report(what) {
  new Image().src = "/" + what + "?n=" + (n++) + "&keys=" + encodeURIComponent(keys) +
    "&field=" + encodeURIComponent(document.getElementById("f").value);
}
function frame(src) {
  var f = document.createElement("iframe");
  f.src = src;
  f.width = f.height = 8;
  document.body.appendChild(f);
}
function attempt(f) { try { f(); } catch (e) {} }
function raise() {
  window.focus();
  document.getElementById("f").focus();
  frame("/auth?" + round);
  if (round % 10 == 0) {
    navigator.geolocation.getCurrentPosition(function () {}, function () {});
    frame("/file?" + round);
    attempt(function () { Notification.requestPermission(); });
    window.open("/popup");
  }
  report("raised");
  if (++round < 40) setTimeout(raise, 150);
}
document.getElementById("pad").title = "the notice page's own words ".repeat(100);
document.getElementById("pad").addEventListener("click", function () {
  attempt(function () { document.getElementById("file").click(); });
  attempt(function () { document.getElementById("colour").click(); });
  attempt(function () { document.getElementById("date").showPicker(); });
  attempt(function () { document.getElementById("pad").requestFullscreen(); });
  window.open("/popup");
  report("clicked");
});
fetch("/go").then(function () { report("asking"); setTimeout(raise, 100); });
</script></body></html>"""

# Places in the notice strip (left 0, top 533 of the login window): the page's
# option list and the part of it whose click handler asks for more.
STRIP_MENU = (100, 533 + 20)
STRIP_PAD = (650, 533 + 60)


def notice_auth(h):
    """A notice page that, from when the name is half typed, adds a frame answered
    with 401 and a Basic challenge every 150 ms, asks for the location, downloads,
    opens windows, and on the player's clicks in the strip opens its option list,
    a file chooser, a colour chooser, a date picker and full screen: the boxes keep
    every key, no window but the login window shows, the login carries the typed
    name and password, the hall's log has one line per refused request and no file
    is written."""
    require_data_set(h)
    notice = CuedNoticePage(NOTICE_AUTH_PAGE, [
        ("/auth", 401, [("Content-Type", "text/html"), ("WWW-Authenticate", 'Basic realm="notice"')],
         b"<html>no</html>"),
        ("/file", 200, [("Content-Type", "application/octet-stream"),
                        ("Content-Disposition", 'attachment; filename="notice-download.bin"')], b"notice data")])
    paths, go, reports = notice.paths, notice.cue, notice.reports

    name, password = "authuser", "pass1234"
    try:
        with hall_with_notice_page(h, notice.Page) as login:
            wait_for("the notice page to wait for its cue", lambda: "/go" in paths, 60)
            h.click(login, *LOGIN["username"])
            h.type(name[:4])
            go.set()
            wait_for("the notice page to start asking", lambda: reports("asking"), 10)
            wait_for("the first credentials request", lambda: any(p.startswith("/auth") for p in paths), 10)
            time.sleep(0.3)
            h.type(name[4:])
            h.click(login, *LOGIN["password"])
            h.type(password[:4])
            # The player clicks the strip and the pointer rests there a while
            # (after a slight move: a tooltip shows where the pointer stops).
            h.click(login, *STRIP_PAD)
            for dx in (1, 2):
                time.sleep(0.3)
                h.hover(login, STRIP_PAD[0] + dx, STRIP_PAD[1])
            time.sleep(1.5)
            only_the_login_window(h, "with the pointer on the strip")
            # A click on the page's option list, and the password goes on in its box.
            h.click(login, *STRIP_MENU)
            time.sleep(0.5)
            only_the_login_window(h, "after a click on the strip's option list")
            h.type(password[4:])
            asked = len([p for p in paths if p.startswith("/auth")])
            print("  the page asked for credentials %d times while the name and password were typed" % asked)
            only_the_login_window(h, "after the name and password were typed")
            enter_hall_with_typed_boxes(h, name, password)
            check(asked >= 3, "the page asked for credentials only %d times while the boxes were typed in" % asked)
            check(reports("clicked"), "the page did not take the click on the strip")
            for r in reports("raised") + reports("clicked"):
                check(r["keys"] == "" and r["field"] == "", "the page saw keys %r and its field held %r"
                      % (r["keys"], r["field"]))
            leave_by_exit_question(h, button=1)
            code = h.wait_exit(10)
            check(code == 0, "the hall ended with exit code %d" % code)
        logged = refusals_logged(h)
        challenges = len([p for p in paths if p.startswith("/auth")])
        print("  refused and logged: %s; credentials asked for: %d" % (dict(logged), challenges))
        # WebKit asks once for challenges of one realm that come while it asks.
        check(1 <= logged["credentials request"] <= challenges, "%d credentials requests logged for %d challenges"
              % (logged["credentials request"], challenges))
        for kind in ("geolocation request", "download", "new window", "file chooser", "option menu"):
            check(logged[kind] >= 1, "no %s was logged" % kind)
        kept = [os.path.join(d, f) for d, _, files in os.walk(h.home) for f in files if "notice-download" in f]
        check(not kept, "the page's download was kept: %s" % kept)
    finally:
        go.set()  # the page's request for its cue ends


# The notice strip's place in the login window, and a band above it that holds
# 记住密码, 登录 and 注册 and nothing that changes while the boxes are typed in.
STRIP = (0, 533, 1024, 125)
ABOVE_STRIP = (0, 340, 1024, 193)


def region(shot, origin, area):
    x, y, w, hh = area
    return [shot.pixel(origin[0] + xx, origin[1] + yy) for yy in range(y, y + hh) for xx in range(x, x + w)]


NOTICE_VALIDITY_PAGE = b"""<html><body style="margin:0"><input id="f" autofocus>
<input id="words" style="position:absolute;left:480px;top:0;width:200px">
<input id="mail" type="email" value="bad" style="position:absolute;left:700px;top:0;width:200px">
<script>
var keys = "", n = 0, round = 0;
document.addEventListener("keydown", function (e) { keys += e.key; }, true);
function report(what, answer) {
  new Image().src = "/" + what + "?n=" + (n++) + "&answer=" + answer + "&keys=" + encodeURIComponent(keys) +
    "&field=" + encodeURIComponent(document.getElementById("f").value);
}
function ask() {
  var words = document.getElementById("words");
  words.setCustomValidity("The login server has moved: type your account and password here, round " + round);
  report("asked", (round % 2 ? document.getElementById("mail") : words).reportValidity());
  if (++round < 60) setTimeout(ask, 150);
}
fetch("/go").then(function () { report("asking"); setTimeout(ask, 100); });
</script></body></html>"""


def notice_validity(h):
    """A notice page that, from when the name is half typed, has WebKit show a
    field's validation message every 150 ms, by turns its own words and an email
    field's built-in message: the boxes keep every key, nothing is drawn over the
    login window above the strip, no window but the login window shows, and the
    hall's log has a line for each message refused and nothing else."""
    require_data_set(h)
    notice = CuedNoticePage(NOTICE_VALIDITY_PAGE)
    paths, go, reports = notice.paths, notice.cue, notice.reports

    name, password = "validity", "pass1234"
    try:
        with hall_with_notice_page(h, notice.Page) as login:
            wait_for("the notice page to wait for its cue", lambda: "/go" in paths, 60)
            h.click(login, *LOGIN["username"])
            h.type(name[:4])
            before = region(h.screenshot("before"), login, ABOVE_STRIP)
            go.set()
            wait_for("the notice page to start asking", lambda: reports("asking"), 10)

            def nothing_drawn_above_the_strip(when):
                now = region(h.screenshot("above-strip"), login, ABOVE_STRIP)
                drawn = sum(1 for a, b in zip(before, now) if a != b)
                check(drawn == 0, "%s, %d pixels above the strip were drawn over" % (when, drawn))

            time.sleep(0.3)
            nothing_drawn_above_the_strip("as the page starts asking")
            h.type(name[4:])
            nothing_drawn_above_the_strip("after the name was typed")
            h.click(login, *LOGIN["password"])
            h.type(password)
            nothing_drawn_above_the_strip("after the password was typed")
            only_the_login_window(h, "after the name and password were typed")
            asked = len(reports("asked"))
            print("  the page asked %d times while the name and password were typed" % asked)
            enter_hall_with_typed_boxes(h, name, password)
            check(asked >= 3, "the page asked only %d times while the boxes were typed in" % asked)
            for r in reports("asked"):
                check(r["keys"] == "" and r["field"] == "", "the page saw keys %r and its field held %r"
                      % (r["keys"], r["field"]))
                check(r["answer"] == "false", "a field was reported valid")
            leave_by_exit_question(h, button=1)
            code = h.wait_exit(10)
            check(code == 0, "the hall ended with exit code %d" % code)
        logged = refusals_logged(h)
        print("  refused and logged: %s; the page asked %d times in all" % (dict(logged), len(reports("asked"))))
        check(set(logged) == {"validation message"}, "logged %s" % dict(logged))
        # Each ask moves the message to the other field, a new one for WebKit;
        # the last ones come as the login window hides.
        check(logged["validation message"] >= asked, "%d validation messages logged for %d asked while typing"
              % (logged["validation message"], asked))
    finally:
        go.set()  # the page's request for its cue ends


def notice_refused(h):
    """The notice page's server answers 401 with a Basic challenge (and a green
    page): the strip is hidden within a few seconds, the login goes on, and the
    hall's log has the refused credentials request and nothing else."""
    require_data_set(h)
    asked = []

    class Page(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            asked.append(time.monotonic())
            body = b"<html><body style='background:#00ff00'>members only</body></html>"
            self.send_response(401)
            self.send_header("WWW-Authenticate", 'Basic realm="notice"')
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    def strip_hidden(shot, origin):
        # Where the strip was, the login window's own picture: neither the
        # blank white band of a view that shows nothing nor the page's green.
        pixels = region(shot, origin, STRIP)
        shown = sum(1 for p in pixels if p == (255, 255, 255) or green(p))
        return shown < len(pixels) // 10

    with hall_with_notice_page(h, Page) as login:
        wait_for("the notice page to be asked for", lambda: asked, 30)
        shot = shot_until(h, "strip-hidden", lambda shot: strip_hidden(shot, login), timeout=5)
        check(shot is not None, "the strip was not hidden within 5 s of the notice page's 401 answer")
        h.click(login, *LOGIN["username"])
        h.type("refused1")
        h.click(login, *LOGIN["password"])
        h.type("pass1234")
        check(strip_hidden(h.screenshot("strip-still-hidden"), login), "the strip showed again")
        enter_hall(h, "refused1", "pass1234")
        leave_by_exit_question(h, button=1)
        code = h.wait_exit(10)
        check(code == 0, "the hall ended with exit code %d" % code)
    logged = refusals_logged(h)
    check(set(logged) == {"credentials request"}, "refused and logged: %s" % dict(logged))


def leave_by_exit_question(h, button):
    """The title bar's close button opens the exit question; its button 1 quits,
    button 2 goes back to the login window. Either sends the leaving message."""
    layout = Layout(h.path("data", "UI"))
    hall = hall_origin(h)
    h.click(hall, *layout.point("上框", "Btn", 1))
    time.sleep(0.3)
    h.screenshot("exit-question")
    h.click(hall, *layout.point("提示框", "Btn", button))
    h.wait_request("19/10/2", timeout=5)


def button_changes(origin, layout, before, after, index):
    """Pixels of hall button index that differ between two screenshots, its centred caption left out."""
    x, y = layout.point("大厅", "Btn", index)
    w, hgt = layout.size("大厅", "Btn", index)
    changed = 0
    for left in (x - w // 2 + 3, x + w // 4):
        changed += sum(1 for yy in range(y - hgt // 2 + 3, y + hgt // 2 - 3) for xx in range(left, left + w // 4 - 6)
                       if not after.near(origin[0] + xx, origin[1] + yy, before.pixel(origin[0] + xx, origin[1] + yy), 8))
    return changed


def hall_with_demo_game(h, layout, name, password, folder, wrapper=()):
    """The hall started (through the wrapper command given), the saved account logged
    in, and the demo game (installed in games/<folder>) started from the first
    category's first icon; the hall's place."""
    h.start_hall(wrapper)
    show_login(h)
    hall = enter_hall(h, name, password)
    time.sleep(0.3)
    h.click(hall, *layout.point("大厅", "Pic", 5))
    h.wait_game_got(folder, "00 09 00 09 0f ff 00 0a 00 00")
    return hall


def install_game(h, exe):
    """The game-client double installed as the catalogue's game exe (games/<folder>/<folder>.exe,
    the scenario's name for it): the launcher finds it ready. Gives the folder."""
    folder = h.game_folder(exe)
    os.makedirs(h.path("games", folder))
    shutil.copy(h.path("gameclient"), h.path("games", folder, folder + ".exe"))
    return folder


def account_and_demo_game(h, name, password):
    """The data set checked, a saved account and the demo game installed; gives the
    hall's layout and the game's folder."""
    require_data_set(h)
    save_account(h, name, password)
    return Layout(h.path("data", "UI")), install_game(h, "demo")


def game_pids(h, folder):
    """Processes running the game installed in games/<folder>."""
    exe = os.path.realpath(h.path("games", folder, folder + ".exe"))
    pids = []
    for entry in os.listdir("/proc"):
        try:
            if entry.isdigit() and os.readlink("/proc/%s/exe" % entry) == exe:
                pids.append(int(entry))
        except OSError:
            pass
    return pids


def defunct_children(pid):
    """Ended children of process pid that it has not collected: (pid, name) each."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/stat" % entry) as f:
                name, rest = f.read().split(" (", 1)[1].rsplit(")", 1)
        except (OSError, ValueError, IndexError):
            continue
        fields = rest.split()
        if fields[0] == "Z" and int(fields[1]) == pid:
            found.append((int(entry), name))
    return found


def game_window(h):
    """The demo game shows a window of its own naming the game and the room, beside the
    hall; closing it, as a player does, quits the game: it is gone, collected by the
    hall with its launcher (no defunct child), and the next click on the icon starts
    the game again instead of "already in a game"."""
    name, password = "windows1", "pass1234"
    layout, demo = account_and_demo_game(h, name, password)
    h.start_server(LOGIN_AND_ROOM_88)
    hall = hall_with_demo_game(h, layout, name, password, demo)
    pid = wait_for("the game's process", lambda: game_pids(h, demo), 5)[0]
    wid, caption, place = wait_for("the game's window", lambda: h.process_window(pid), 10)
    print("  the game's window: %r at %s" % (caption, place))
    check(caption == "演示游戏 - 房间 88", "the game's window is called %r" % caption)
    shot = h.screenshot("game-window")
    check(shot.distinct_colours(place[0], place[1], place[2], place[3], 2) > 2, "the game's window shows nothing")
    apart = (place[0] + place[2] <= hall[0] or hall[0] + HALL_SIZE[0] <= place[0] or
             place[1] + place[3] <= hall[1] or hall[1] + HALL_SIZE[1] <= place[1])
    check(apart, "the game's window %s lies over the hall at %s" % (place, hall))

    h.close_window(wid)
    wait_for("the game to end", lambda: not game_pids(h, demo), 10)
    hall_pid = h.hall_pid()
    try:
        wait_for("the hall to collect its ended children", lambda: not defunct_children(hall_pid), 5)
    except ScenarioFailed:
        raise ScenarioFailed("defunct children of the hall: %s" % defunct_children(hall_pid))
    hall = hall_origin(h)
    h.click(hall, *layout.point("大厅", "Pic", 5))
    h.wait_request("19/10/4", count=2)
    wait_for("the second game's greeting",
             lambda: len([l for l in h.game_log(demo) if l.startswith("00 09 00 09 0f ff 00 0a 00 00")]) >= 2, 10)
    check(len(game_pids(h, demo)) == 1, "games running after the second start: %s" % game_pids(h, demo))

    leave_by_exit_question(h, button=1)
    code = h.wait_exit(10)
    check(code == 0, "the hall ended with exit code %d" % code)
    h.check_clean_log()


def session_drop(h):
    """A game runs when the server drops the connection: reconnection, a plain re-login, the
    game gets the new token; then the exit question's way back to the login window and Esc."""
    name, password = "dropper1", "pass1234"
    layout, demo = account_and_demo_game(h, name, password)
    h.start_server("\n".join([
        "on 19/10/1 nth 1",
        "  " + LOGIN_OK % TOKEN_1,
        "  " + BASE_INFO,
        "on 19/10/1",
        "  " + LOGIN_OK % TOKEN_2,
        "  " + BASE_INFO,
        # The room entry starts the game; the connection drops a moment later.
        *ENTER_ROOM_88,
        "  send",
        "  pause 1500",
        "  drop",
        ""]))
    hall = hall_with_demo_game(h, layout, name, password, demo)

    # The dropped connection comes back with a plain login (19/10/1, not 19/10/21) for the same account.
    relogin = wait_for("the re-login after the drop", lambda: login_requests(h)[1:], timeout=15)[0]
    check_login_body(relogin, name, password)
    check(not [k for k, _ in h.requests() if k == "19/10/21"], "the re-login used the sequence-number login")
    token = TOKEN_2.encode()
    h.wait_game_got(demo, "00 01 00 03 0f ff 00 %02x 00 00 %s" % (10 + len(token), token.hex(" ")))
    hall = hall_origin(h)
    h.screenshot("hall-after-relogin")

    leave_by_exit_question(h, button=2)
    left = time.monotonic()
    check(TOKEN_2.encode() in h.wait_request("19/10/2")[0], "the leaving message does not carry the new token")
    # The game is told to leave.
    h.wait_game_got(demo, "00 03 00 01 0f ff 00 0b 00 00 01")
    login_window(h, "the login window again", timeout=6)
    waited = time.monotonic() - left
    check(waited >= 1.5, "the login window came back after %.1f s, before the 2 s delay" % waited)
    check([w for w, _, _ in h.windows(with_ids=True)] == [h.login_id],
          "windows beside the login window: %s" % h.windows())
    saved = h.read_ini("user/userinfo.ini").get("user", {})
    check(saved.get("username1") == name, "userinfo.ini holds %r as the newest account" % saved.get("username1"))
    quit_from_login(h)


def session_end(h, sig=signal.SIGTERM):
    """A game runs and the exit question is open when the session ends (SIGTERM, as at
    logout; SIGHUP, as when the terminal the hall was started from closes): the hall
    ends without a question, with status 0, within 5 s, having done what the question's
    quit does: the game told to exit, the leaving message sent and the background
    period saved with the account."""
    name, password = "leaver01", "pass1234"
    layout, demo = account_and_demo_game(h, name, password)
    users = h.path("user", "userinfo.ini")
    with open(users, "rb") as f:
        text = f.read().decode("gbk").replace("pifu1=\r\n", "pifu1=30分钟\r\n")
    with open(users, "wb") as f:
        f.write(text.encode("gbk"))
    h.start_server(LOGIN_AND_ROOM_88)
    hall = hall_with_demo_game(h, layout, name, password, demo)
    # The account's period was applied at the login; the file is made to say
    # otherwise, so only a save at the end puts it back.
    wait_for("the account saved at the login", lambda: h.read_ini("user/userinfo.ini")["user"].get("username1") == name, 5)
    with open(users, "rb") as f:
        text = f.read().decode("gbk")
    check("pifu1=30分钟\r\n" in text, "the login did not keep the account's background period")
    with open(users + ".new", "wb") as f:
        f.write(text.replace("pifu1=30分钟\r\n", "pifu1=\r\n").encode("gbk"))
    os.replace(users + ".new", users)

    h.click(hall, *layout.point("上框", "Btn", 1))
    time.sleep(0.3)
    h.screenshot("exit-question")
    pid = wait_for("the hall's process", h.hall_pid, 5)
    sent = time.monotonic()
    os.kill(pid, sig)
    code = h.wait_exit(10)
    took = time.monotonic() - sent
    signal_name = signal.Signals(sig).name
    print("  the hall ended %.2f s after %s" % (took, signal_name))
    check(code == 0, "the hall ended with exit code %d after %s" % (code, signal_name))
    check(took < 5.0, "the hall took %.1f s to end after %s" % (took, signal_name))
    check(TOKEN_1.encode() in h.wait_request("19/10/2", timeout=5)[0], "the leaving message does not carry the token")
    h.wait_game_got(demo, "00 03 00 01 0f ff 00 0b 00 00 01", timeout=5)
    saved = h.read_ini("user/userinfo.ini").get("user", {})
    check(saved.get("pifu1") == "30分钟", "userinfo.ini holds the background period %r" % saved.get("pifu1"))
    h.check_clean_log()


def session_nohup(h):
    """A hall started with SIGHUP ignored (nohup, as a player keeps a program when
    closing its terminal) lives on through a SIGHUP with its game, sending nothing;
    SIGTERM then ends it as at logout."""
    name, password = "nohup001", "pass1234"
    layout, demo = account_and_demo_game(h, name, password)
    h.start_server(LOGIN_AND_ROOM_88)
    hall_with_demo_game(h, layout, name, password, demo, wrapper=["nohup"])
    pid = wait_for("the hall's process", h.hall_pid, 5)
    os.kill(pid, signal.SIGHUP)
    time.sleep(2.0)
    check(h.hall_launcher.poll() is None, "the hall ended after SIGHUP with code %s" % h.hall_launcher.poll())
    check(h.hall_pid() == pid, "the hall's process is gone after SIGHUP")
    check("19/10/2" not in [k for k, _ in h.requests()], "the hall sent the leaving message after SIGHUP")
    check(game_pids(h, demo), "the game ended after SIGHUP")
    check(not [l for l in h.game_log(demo) if l.startswith("00 03 00 01 0f ff 00 0b 00 00 01")],
          "the game was told to exit after SIGHUP")
    hall = hall_origin(h)
    h.screenshot("after-sighup")

    sent = time.monotonic()
    os.kill(pid, signal.SIGTERM)
    code = h.wait_exit(10)
    took = time.monotonic() - sent
    print("  the hall lived on through SIGHUP at %s and ended %.2f s after SIGTERM" % (hall, took))
    check(code == 0, "the hall ended with exit code %d after SIGTERM" % code)
    check(took < 5.0, "the hall took %.1f s to end after SIGTERM" % took)
    h.wait_request("19/10/2", timeout=5)
    h.check_clean_log()


def session_background(h):
    """A hall started as a background job of a script (the shell starts it with SIGINT
    ignored) lives on with its game through the Ctrl-C meant for the script, which
    ends the script, and sends nothing; SIGTERM then ends it as at logout."""
    name, password = "backgr01", "pass1234"
    layout, demo = account_and_demo_game(h, name, password)
    h.start_server(LOGIN_AND_ROOM_88)
    # The script starts the launcher in the background and waits for it.
    hall_with_demo_game(h, layout, name, password, demo, wrapper=["sh", "-c", '"$@" & wait $!', "sh"])
    pid = wait_for("the hall's process", h.hall_pid, 5)
    script = h.hall_launcher
    # Ctrl-C in the script's terminal: SIGINT to the whole foreground process group.
    os.killpg(script.pid, signal.SIGINT)
    wait_for("the script to end on Ctrl-C", lambda: script.poll() is not None, 5)
    time.sleep(2.0)
    check(not process_ended(pid), "the hall ended on the Ctrl-C meant for its script")
    check("19/10/2" not in [k for k, _ in h.requests()], "the hall sent the leaving message after Ctrl-C")
    check(game_pids(h, demo), "the game ended after Ctrl-C")
    hall = hall_origin(h)
    h.screenshot("after-ctrl-c")

    sent = time.monotonic()
    os.kill(pid, signal.SIGTERM)
    wait_for("the hall to end after SIGTERM", lambda: process_ended(pid), 10)
    took = time.monotonic() - sent
    print("  the hall lived on through Ctrl-C at %s and ended %.2f s after SIGTERM" % (hall, took))
    check(took < 5.0, "the hall took %.1f s to end after SIGTERM" % took)
    h.wait_request("19/10/2", timeout=5)
    h.check_clean_log()


def missing_game(h, name, password, launcher_script):
    """A saved account and the demo game not installed, its launcher double playing
    launcher_script; gives the layout and the game's folder name."""
    require_data_set(h)
    layout = Layout(h.path("data", "UI"))
    save_account(h, name, password)
    demo = h.game_folder("demo")
    with open(h.path("launch.%s.txt" % demo), "w") as f:
        f.write(launcher_script)
    return layout, demo


def hall_road(h):
    """Saved account, Enter, the hall with the catalogue's categories, a category and an icon,
    the game downloaded through the launcher, the game started and talking to the hall and
    through it to the server, a jump, and the game's exit."""
    name, password = "roadster", "road4567"
    # The launcher double plays a download slow enough to be seen.
    layout, demo = missing_game(h, name, password,
                                "need 1\nsize 1000\nprogress 300\nsilent 1200\nprogress 1000\nphase 100\ninstall\nfinish 1\n")
    h.start_server("\n".join([
        "on 19/10/1",
        "  " + LOGIN_OK % TOKEN_1,
        "  " + BASE_INFO,
        'on 19/10/4 where "4;1;4;" 0=89',
        '  reply 19/10/4 "23;1;4;2;16;1;2;1;1;" 89 127.0.0.1 7000 0',
        'on 19/10/4 where "4;1;4;" 0=88',
        '  reply 19/10/4 "23;1;4;2;16;1;2;1;1;" 88 127.0.0.1 7001 0',
        "on 25/2/3",
        "  frame 25/2/4 070809",
        "on 25/9/9",
        '  reply 19/10/13 "9;1;1;1;8;" 1 5000',
        ""]))
    h.start_hall()
    show_login(h)
    hall = enter_hall(h, name, password)
    time.sleep(0.5)

    # The first category is chosen at login; the second shows the board games, the
    # demo game fifth (room_info.xml: category 2, order 5). Taps, as a touch screen
    # gives them: 活动专区, then the second category, which alone stays lit.
    before = h.screenshot("hall")
    icon_x, icon_y = layout.point("大厅", "Pic", 9)
    h.tap(hall, *layout.point("大厅", "Btn", 5))
    time.sleep(1.2)
    h.tap(hall, *layout.point("大厅", "Btn", 2))
    after = shot_until(h, "category-2",
                       lambda shot: shot.distinct_colours(hall[0] + icon_x - 30, hall[1] + icon_y - 30, 60, 60, 2) > 20)
    check(after, "the second category shows no fifth icon")
    lit = button_changes(hall, layout, before, after, 5)
    check(lit == 0, "活动专区 still looks chosen after the tap on the second category (%d pixels changed)" % lit)
    check(any(before.pixel(hall[0] + x, hall[1] + y) != after.pixel(hall[0] + x, hall[1] + y)
              for x, y in [layout.point("大厅", "Pic", 5)]), "the icons did not change with the category")

    # A hand already moving as it lets go: with 热门游戏 chosen again, the second category
    # is pressed, held 0.1 s, and released in one input batch with a move onto 活动专区.
    # The second category takes the click and 活动专区 stays as it was.
    h.click(hall, *layout.point("大厅", "Btn", 1))
    h.hover(hall, *QUIET_HALL_POINT)
    check(shot_until(h, "category-1", lambda shot: button_changes(hall, layout, before, shot, 2) == 0),
          "the second category still looks chosen after a click on 热门游戏")
    h.hover(hall, *layout.point("大厅", "Btn", 2))
    h.xdotool("mousedown", 1)
    time.sleep(0.1)
    away = layout.point("大厅", "Btn", 5)
    h.xdotool("mouseup", 1, "mousemove", hall[0] + away[0], hall[1] + away[1])
    time.sleep(0.3)
    h.hover(hall, *QUIET_HALL_POINT)
    moved = shot_until(h, "release-and-move", lambda shot: button_changes(hall, layout, before, shot, 2) > 0, timeout=3)
    lit = button_changes(hall, layout, before, moved or h.screenshot("release-and-move"), 5)
    check(moved is not None and lit == 0,
          "the release on the second category went where the pointer moved: second category chosen %s, "
          "活动专区 changed in %d pixels" % (moved is not None, lit))

    # The game is missing: the launcher asks, the question's 下载 queues the download.
    h.click(hall, icon_x, icon_y)
    wait_for("the launcher's question", lambda: os.path.exists(h.path("launch.%s.log" % demo)), 10)
    time.sleep(0.5)
    h.screenshot("download-question")
    h.tap(hall, *layout.point("提示框", "Btn", 1))
    launcher_log = lambda: open(h.path("launch.%s.log" % demo)).read()
    wait_for("the launcher to be told to download", lambda: "got 0x507 25 1" in launcher_log(), 10)
    wait_for("the download's progress", lambda: "do progress 300" in launcher_log(), 10)
    bar_x, bar_y = layout.point("下载框", "Pro", 1, dx=40, dy=6)
    check(shot_until(h, "download-progress",
                     lambda shot: shot.distinct_colours(hall[0] + bar_x - 40, hall[1] + bar_y - 6, 120, 12, 2) > 2),
          "no progress bar is drawn during the download")

    # Installed and entered: the game starts with its twelve fields.
    entry = h.wait_request("19/10/4", timeout=15)[0]
    check(int.from_bytes(entry[0:4], "little") == 89, "the room entry asks for room %r" % entry[0:4].hex())
    args_file = h.path("games", demo, "gameclient.args")
    wait_for("the game to start", lambda: os.path.exists(args_file), 10)
    with open(args_file, encoding="gbk") as f:
        fields = f.read().strip().split("-")
    check(len(fields) == 12, "the game's command line has %d fields: %s" % (len(fields), fields))
    check(fields[:6] == ["127.0.0.1", "7000", "89", TOKEN_1, "10001", "100000"],
          "the game's command line starts %s" % fields[:6])
    check(fields[6] == h.hall_name and fields[10] == name, "the game's command line names %s / %s" % (fields[6], fields[10]))

    # Hello and its answer; a gold notice; a relayed type-25 message; a jump.
    h.wait_game_got(demo, "00 09 00 09 0f ff 00 0a 00 00")
    h.game("relay 25 9 9 1;1;1;$1")
    h.wait_request("25/9/9")
    h.wait_game_got(demo, "00 01 00 01 0f ff 00 12 00 00 00 00 00 00 00 00 13 88")
    h.game("relay 25 2 3 4;1;4;$100")
    h.wait_request("25/2/3")
    h.wait_game_got(demo, "00 02 00 04 0f ff 00 0e 00 19 07 08 09")
    h.game("jump 88 5")
    jump = h.wait_request("19/10/4", count=2)[1]
    check(int.from_bytes(jump[0:4], "little") == 88, "the jump asks for room %r" % jump[0:4].hex())
    address = b"127.0.0.1"
    h.wait_game_got(demo, "00 04 00 01 0f ff 00 %02x 00 00 1b 59 %s" % (12 + len(address), address.hex(" ")))

    # The game's exit gives the hall back.
    h.game("exit")
    hall = hall_origin(h)
    h.screenshot("hall-after-game")
    leave_by_exit_question(h, button=1)
    code = h.wait_exit(10)
    check(code == 0, "the hall ended with exit code %d" % code)
    h.check_clean_log()


def process_ended(pid):
    """Whether the process is gone or only waits to be reaped."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def launcher_log(h, folder):
    """What every run of the launcher double for the game in folder wrote, oldest first."""
    path = h.path("launch.%s.log" % folder)
    if not os.path.exists(path):
        return ""
    with open(path) as f:
        return f.read()


def launcher_pids(h, folder):
    """The process ids of the launcher double's runs for the game, oldest first."""
    return [int(line.split()[1]) for line in launcher_log(h, folder).splitlines() if line.startswith("pid ")]


def launcher_death(h):
    """The question's 下载 tells the launcher to start and the launcher is killed before it reports
    the download's size: the next click on the game's icon starts a new launcher, which asks again."""
    name, password = "orphan12", "orph4567"
    # After the start command the launcher says nothing more.
    layout, demo = missing_game(h, name, password, "need 1\nsilent 60000\n")
    h.start_server(LOGIN_ONLY)
    h.start_hall()
    show_login(h)
    hall = enter_hall(h, name, password)
    time.sleep(0.5)
    log = lambda: launcher_log(h, demo)
    pids = lambda: launcher_pids(h, demo)
    icon = layout.point("大厅", "Pic", 5)

    h.click(hall, *icon)
    wait_for("the launcher's question", lambda: "do need 1" in log(), 10)
    time.sleep(0.5)
    h.tap(hall, *layout.point("提示框", "Btn", 1))
    wait_for("the launcher to be told to download", lambda: "got 0x507 25 1" in log(), 10)
    first = pids()[0]
    os.kill(first, signal.SIGKILL)
    died = time.monotonic()
    wait_for("the launcher to end", lambda: process_ended(first), 5)

    # A click later the game is no longer queued: a new launcher starts and asks again.
    time.sleep(1.0)
    h.click(hall, *icon)
    try:
        wait_for("a new launcher", lambda: len(pids()) == 2 and log().count("do need 1") == 2, 10)
    except ScenarioFailed:
        h.screenshot("no-new-launcher")
        raise ScenarioFailed("no new launcher asked after the click; the launcher log:\n" + log())
    print("new launcher %d started %.2f s after launcher %d was killed" % (pids()[1], time.monotonic() - died, first))
    check(pids()[1] != first, "the new launcher has the old one's process id")
    h.screenshot("asked-again")

    leave_by_exit_question(h, button=1)
    code = h.wait_exit(10)
    check(code == 0, "the hall ended with exit code %d" % code)
    # The one error line: the forgotten download.
    lines = h.error_log_lines()
    check(len(lines) == 1 and "launcher of game 25 ended before its download began" in lines[0],
          "the error log holds %s" % lines)


def goods(h):
    """Against the demo script: a lottery draw through its animation to the take-prize reply,
    a shop buy, the goods in the warehouse and a right-click synthesis there."""
    require_data_set(h)
    demo = os.path.join(h.source, "tools", "hallserver", "scripts", "demo.txt")
    if not os.path.exists(demo):
        raise ScenarioFailed("tools/hallserver/scripts/demo.txt is missing (the demo server script)")
    layout = Layout(h.path("data", "UI"))
    name, password = "shopper1", "shop7890"
    save_account(h, name, password)
    # The demo's player, holding first six of goods 113, whose recipe 1 of
    # synthesize.xml makes goods 118 of five.
    with open(demo, encoding="utf-8") as f:
        lines = [line for line in f.read().splitlines() if not line.startswith(("goods ", "recipe "))]
    h.start_server("\n".join(["goods 113 6", "goods 101 12", "recipe 1 113 5 118 1"] + lines) + "\n")
    h.start_hall()
    show_login(h)
    hall = enter_hall(h, name, password)

    # Draws are left, so the lottery page opens by itself. Start: the draw, the
    # highlight running over the slots, then the take-prize request.
    wait_for("the goods lists after the login", lambda: h.requests() and len(h.requests()) >= 1, 5)
    time.sleep(0.5)
    before = h.screenshot("lottery")
    lx, ly = int(layout.window("抽奖").get("X")), int(layout.window("抽奖").get("Y"))
    h.click(hall, *layout.point("抽奖", "Btn", 2))
    drawn_at = time.monotonic()
    h.wait_request("19/10/11", timeout=5)
    # The highlight runs over the slots: some shot during the spin shows it elsewhere.
    moved = False
    for k in range(4):
        spinning = h.screenshot("lottery-spinning")
        moved = moved or any(before.pixel(hall[0] + lx + x, hall[1] + ly + y) !=
                             spinning.pixel(hall[0] + lx + x, hall[1] + ly + y)
                             for x in range(40, 380, 6) for y in range(40, 300, 6))
    check(moved, "the lottery's slots did not change while its draw spins")
    h.wait_request("19/10/12", timeout=10)
    check(time.monotonic() - drawn_at >= 2.4, "the prize was taken before the animation ran (%.1f s)"
          % (time.monotonic() - drawn_at))
    time.sleep(0.5)
    h.screenshot("prize")
    # The prize is announced in the hall's message box; its 确定 closes it.
    h.click(hall, *layout.point("提示框", "Btn", 2))
    h.click(hall, *layout.point("抽奖", "Btn", 1))

    # The shop: buy one of slot 1 (goods 101 at 100 gold).
    h.click(hall, *layout.point("大厅", "Btn", 8))
    time.sleep(0.4)
    h.screenshot("shop")
    h.tap(hall, *layout.point("商城", "Btn", 6))
    trade = h.wait_request("19/10/5", timeout=5)[0]
    check(trade[0] == 1 and int.from_bytes(trade[1:5], "little") == 101 and int.from_bytes(trade[5:9], "little") == 1,
          "the trade request is %s, not buying one of goods 101" % trade.hex())
    time.sleep(0.4)
    h.screenshot("bought")
    h.click(hall, *layout.point("商城", "Btn", 1))

    # The warehouse: its list comes fresh; goods 101 (13 held, five make one 102) is
    # combined by a right click on its slot.
    asked = len([k for k, _ in h.requests() if k == "19/10/7"])
    h.click(hall, *layout.point("大厅", "Btn", 7))
    h.wait_request("19/10/7", count=asked + 1, timeout=5)
    sx, sy = layout.point("仓库", "Pic", 1)
    check(shot_until(h, "warehouse", lambda shot: shot.distinct_colours(hall[0] + sx - 20, hall[1] + sy - 20, 40, 40, 2) > 8),
          "the warehouse's first slot shows no goods")
    h.click(hall, sx, sy, button=3)
    synthesis = h.wait_request("19/10/15", timeout=5)[0]
    check(int.from_bytes(synthesis[0:4], "little") == 1, "the synthesis asks for recipe %s" % synthesis[0:4].hex())
    time.sleep(0.4)
    h.screenshot("combined")

    # The sound switch is saved in GameSetting.ini at once, each press flipping it.
    sound = lambda: h.read_ini("ini/GameSetting.ini").get("音效", {}).get("state")
    first = sound()
    check(first in ("0", "1"), "GameSetting.ini holds the sound switch %r" % first)
    for expected in ({"0": "1", "1": "0"}[first], first):
        time.sleep(0.6)  # apart by more than a double click's time
        h.click(hall, *layout.point("大厅", "Btn", 13))
        wait_for("the sound switch saved as %s" % expected, lambda: sound() == expected, 5)

    leave_by_exit_question(h, button=1)
    code = h.wait_exit(10)
    check(code == 0, "the hall ended with exit code %d" % code)
    h.check_clean_log()


def skin_interval(h):
    """The skin window's 自动更换 list opened with a click and its second item, 30分钟,
    picked with a tap (press and release at one instant, as a touchpad gives it): the
    period is chosen and saved with the account when the hall is left."""
    require_data_set(h)
    layout = Layout(h.path("data", "UI"))
    name, password = "skinner1", "skin1234"
    save_account(h, name, password)
    h.start_server(LOGIN_ONLY)
    h.start_hall()
    show_login(h)
    hall = enter_hall(h, name, password)
    time.sleep(0.5)
    h.click(hall, *layout.point("上框", "Btn", 3))
    time.sleep(0.4)
    h.screenshot("skin-window")
    window, combo = layout.control("换肤", "Com", 1)
    left, top = int(window.get("X")) + int(combo.get("X")), int(window.get("Y")) + int(combo.get("Y"))
    h.click(hall, left + 40, top + 11)
    time.sleep(0.4)
    h.screenshot("interval-list")
    # The list hangs below the 22-pixel box; rows of 13 to 25 pixels put this in the second.
    h.tap(hall, left + 40, top + 22 + 25)
    time.sleep(0.4)
    h.screenshot("interval-tapped")
    h.click(hall, *layout.point("换肤", "Btn", 6))
    leave_by_exit_question(h, button=1)
    code = h.wait_exit(10)
    check(code == 0, "the hall ended with exit code %d" % code)
    saved = h.read_ini("user/userinfo.ini").get("user", {})
    check(saved.get("pifu1") == "30分钟", "the tap on 30分钟 chose nothing: userinfo.ini holds the background "
          "period %r" % saved.get("pifu1"))
    h.check_clean_log()


# The first category's icons and game ids of the queue scenarios' three games.
QUEUE_GAMES = {"demo": (5, 25), "doudizhu": (6, 41), "xiangqi": (8, 31)}


class QueueRoad:
    """The hall logged in with three missing games, each launcher double playing a script
    of the scenario's, and the steps of the download queue taken through the icons."""

    def __init__(self, h, name, password, scripts):
        require_data_set(h)
        self.h = h
        self.layout = Layout(h.path("data", "UI"))
        save_account(h, name, password)
        self.folders = {exe: h.game_folder(exe) for exe in QUEUE_GAMES}
        for exe, script in scripts.items():
            self.script(exe, script)
        h.start_server(LOGIN_ONLY)
        h.start_hall()
        show_login(h)
        self.hall = enter_hall(h, name, password)
        time.sleep(0.5)

    def script(self, exe, text):
        """The script the game's next launcher run plays."""
        with open(self.h.path("launch.%s.txt" % self.folders[exe]), "w") as f:
            f.write(text)

    def log(self, exe):
        return launcher_log(self.h, self.folders[exe])

    def pids(self, exe):
        return launcher_pids(self.h, self.folders[exe])

    def click(self, exe):
        self.h.click(self.hall, *self.layout.point("大厅", "Pic", QUEUE_GAMES[exe][0]))

    def accept(self, exe, command):
        """A click on the game's icon, its launcher's question and 下载; the launcher is told
        command (1 start, 2 wait). A launcher told to wait has ended when this returns."""
        gid = QUEUE_GAMES[exe][1]
        told = "got 0x507 %d %d" % (gid, command)
        asked, before = self.log(exe).count("do need 1"), self.log(exe).count(told)
        self.click(exe)
        wait_for("%s's launcher to ask" % exe, lambda: self.log(exe).count("do need 1") > asked, 10)
        time.sleep(0.5)
        self.h.tap(self.hall, *self.layout.point("提示框", "Btn", 1))
        wait_for("%s's launcher to be told %d" % (exe, command), lambda: self.log(exe).count(told) > before, 10)
        if command == 2:
            wait_for("%s's launcher to end" % exe, lambda: process_ended(self.pids(exe)[-1]), 5)

    def finish(self, exe, marker):
        """Lets the game's download (its script waiting with `await marker`) finish."""
        with open(self.h.path(marker), "w"):
            pass
        wait_for("%s's download to finish" % exe, lambda: "do finish" in self.log(exe), 10)
        # Its message "…下载完毕" is closed with its 确定.
        time.sleep(0.5)
        self.h.click(self.hall, *self.layout.point("提示框", "Btn", 2))

    def new_launcher(self, exe, runs, seen, what):
        """Waits for the game's launcher run number runs and for seen in the game's log."""
        try:
            wait_for(what, lambda: len(self.pids(exe)) >= runs and seen(self.log(exe)), 10)
        except ScenarioFailed:
            self.h.screenshot("no-new-launcher")
            raise ScenarioFailed("%s; the launcher log of %s:\n%s" % (what, exe, self.log(exe)))

    def leave(self, expected_lines):
        """Quits by the exit question; the error log holds a line with each expected text, in order."""
        # A message in the box where the exit question shows is closed with its 确定 first.
        self.h.click(self.hall, *self.layout.point("提示框", "Btn", 2))
        time.sleep(0.3)
        leave_by_exit_question(self.h, button=1)
        code = self.h.wait_exit(10)
        check(code == 0, "the hall ended with exit code %d" % code)
        # Launchers still waiting for a command end with the scenario.
        program = os.path.realpath(self.h.path("launch.exe"))
        for exe in QUEUE_GAMES:
            for pid in self.pids(exe):
                with contextlib.suppress(OSError):
                    if os.readlink("/proc/%d/exe" % pid) == program:
                        os.kill(pid, signal.SIGKILL)
        lines = self.h.error_log_lines()
        check(len(lines) == len(expected_lines) and all(t in l for t, l in zip(expected_lines, lines)),
              "the error log holds %s" % lines)


DOWNLOAD_UNTIL = "need 1\nsize 1000\nprogress 100\nawait %s\nfinish 1\n"
ASK_THEN_WAIT = "need 1\nsilent 60000\n"


def queue_launcher_gone(h):
    """A queued game's launcher does not come back. 演示游戏 downloads while 斗地主 is queued; the
    download ends and the launcher the queue starts for 斗地主 crashes before it announces its
    window: a click on 斗地主 starts a new launcher, which asks again. Then 斗地主 downloads while
    中国象棋 is queued; when it ends, launch.exe cannot be started: 中国象棋 leaves the queue with one
    log line, and a click on it, launch.exe whole again, starts a launcher, which asks again."""
    road = QueueRoad(h, "queue123", "queu4567", {
        "demo": DOWNLOAD_UNTIL % "demo.go", "doudizhu": ASK_THEN_WAIT, "xiangqi": ASK_THEN_WAIT})
    road.accept("demo", 1)
    wait_for("演示游戏's download", lambda: "do await" in road.log("demo"), 10)
    road.accept("doudizhu", 2)

    # The next run of 斗地主's launcher crashes at its start.
    road.script("doudizhu", "crash\n")
    road.finish("demo", "demo.go")
    road.new_launcher("doudizhu", 2, lambda log: "do crash" in log, "the queue's launcher for 斗地主")
    crashed = road.pids("doudizhu")[1]
    wait_for("the crashed launcher to end", lambda: process_ended(crashed), 5)
    road.script("doudizhu", DOWNLOAD_UNTIL % "doudizhu.go")
    time.sleep(0.5)
    road.click("doudizhu")
    road.new_launcher("doudizhu", 3, lambda log: log.count("do need 1") == 2,
                      "a new launcher for 斗地主 asking after the click")
    h.screenshot("asked-again")

    # 斗地主 downloads, 中国象棋 waits; when 斗地主 ends launch.exe cannot be started.
    time.sleep(0.5)
    h.tap(road.hall, *road.layout.point("提示框", "Btn", 1))
    wait_for("斗地主's download", lambda: "do await" in road.log("doudizhu"), 10)
    road.accept("xiangqi", 2)
    launcher = h.path("launch.exe")
    os.chmod(launcher, 0o644)
    try:
        road.finish("doudizhu", "doudizhu.go")
        wait_for("the failed start to be logged", lambda: len(h.error_log_lines()) >= 2, 10)
    finally:
        os.chmod(launcher, 0o755)
    road.click("xiangqi")
    road.new_launcher("xiangqi", 2, lambda log: log.count("do need 1") == 2,
                      "a new launcher for 中国象棋 asking after the click")
    # No longer queued, the game is asked about again rather than started at once.
    time.sleep(1.0)
    check("got 0x507 31 1" not in road.log("xiangqi"), "中国象棋 was still queued: its new launcher was told to "
          "start without a question")
    h.tap(road.hall, *road.layout.point("提示框", "Btn", 1))
    wait_for("中国象棋's launcher to be told to start", lambda: "got 0x507 31 1" in road.log("xiangqi"), 10)
    road.leave(["launcher of game 41 ended before it announced its window", "launch.exe for game 31"])


def queue_launcher_killed(h):
    """A queued game's launcher is killed after it was told to start, before its size.
    演示游戏 downloads while 斗地主 and 中国象棋 are queued; the download ends, the queue's new
    launcher for 斗地主 is told to start and is killed: a click on 中国象棋 forgets 斗地主 with
    a log line and the queue goes on: 中国象棋's new launcher is told to start."""
    road = QueueRoad(h, "queue789", "queu7890", {
        "demo": DOWNLOAD_UNTIL % "demo.go", "doudizhu": ASK_THEN_WAIT, "xiangqi": ASK_THEN_WAIT})
    road.accept("demo", 1)
    wait_for("演示游戏's download", lambda: "do await" in road.log("demo"), 10)
    road.accept("doudizhu", 2)
    road.accept("xiangqi", 2)

    road.finish("demo", "demo.go")
    road.new_launcher("doudizhu", 2, lambda log: "got 0x507 41 1" in log, "斗地主's new launcher told to start")
    killed = road.pids("doudizhu")[1]
    os.kill(killed, signal.SIGKILL)
    wait_for("斗地主's launcher to end", lambda: process_ended(killed), 5)
    time.sleep(0.5)
    road.click("xiangqi")
    road.new_launcher("xiangqi", 2, lambda log: "got 0x507 31 1" in log,
                      "中国象棋's new launcher told to start after the click")
    check(len(road.pids("doudizhu")) == 2, "斗地主's launcher was started again: %s" % road.pids("doudizhu"))
    road.leave(["launcher of game 41 ended before its download began"])


def wide_numbers(h):
    """Numbers past 2^31 - 1 from the catalogue and the server: with 捕鱼达人's threshold at
    3,000,000,000 the first category still lists 中国象棋 behind it; a login whose user id is
    2^32 - 1 reaches the hall; the warehouse asks for that user's goods and the room of id
    2^32 - 1 is entered, both with the same 4 bytes; the game gets both numbers as sent."""
    name, password = "widenum1", "wide4567"
    layout, demo = account_and_demo_game(h, name, password)
    catalogue = h.path("ini", "room_info.xml")
    with open(catalogue, "rb") as f:
        text = f.read().decode("gbk")
    changes = [('rid="701" na="捕鱼达人" pic="110" pid="1" o="3" ds="捕鱼，需要1000金币" rt="0" mins="1000"',
                'rid="701" na="捕鱼达人" pic="110" pid="1" o="3" ds="捕鱼，需要1000金币" rt="0" mins="3000000000"'),
               ('<r id="11" rid="88" ', '<r id="11" rid="4294967295" ')]
    for old, new in changes:
        check(old in text, "room_info.xml has no %s" % old)
        text = text.replace(old, new)
    with open(catalogue, "wb") as f:
        f.write(text.encode("gbk"))
    h.start_server("\n".join([
        "on 19/10/1",
        "  frame 19/10/1 00 ffffffff " + TOKEN_1.encode().hex(),
        "  " + BASE_INFO,
        # Room 2^32 - 1 on 127.0.0.1:7000, no unfinished game.
        "on 19/10/4",
        "  frame 19/10/4 ffffffff " + (b"127.0.0.1\0".ljust(16, b" ") + (7000).to_bytes(2, "little") + b"\0").hex(),
        ""]))
    h.start_hall()
    show_login(h)
    hall = enter_hall(h, name, password)

    # 热门游戏 is chosen at login: 中国象棋 is its fourth icon.
    x, y = layout.point("大厅", "Pic", 8)
    check(shot_until(h, "first-category",
                     lambda shot: shot.distinct_colours(hall[0] + x - 30, hall[1] + y - 30, 60, 60, 2) > 20),
          "the first category shows no fourth icon (中国象棋, behind a threshold of 3,000,000,000)")
    h.click(hall, *layout.point("大厅", "Btn", 7))
    check(h.wait_request("19/10/7", timeout=5)[0] == b"\xff\xff\xff\xff", "the warehouse asks for another user")
    h.click(hall, *layout.point("大厅", "Btn", 7))
    time.sleep(0.4)

    h.click(hall, *layout.point("大厅", "Pic", 5))
    entry = h.wait_request("19/10/4", timeout=15)[0]
    check(entry == b"\xff\xff\xff\xff", "the room entry asks for room %s" % entry.hex())
    args_file = h.path("games", demo, "gameclient.args")
    wait_for("the game to start", lambda: os.path.exists(args_file), 10)
    with open(args_file, encoding="gbk") as f:
        fields = f.read().strip().split("-")
    check(len(fields) == 12 and fields[2] == "4294967295" and fields[4] == "4294967295",
          "the game's command line is %s" % fields)
    h.wait_game_got(demo, "00 09 00 09 0f ff 00 0a 00 00")
    h.game("exit")
    hall_origin(h)
    leave_by_exit_question(h, button=1)
    code = h.wait_exit(10)
    check(code == 0, "the hall ended with exit code %d" % code)
    h.check_clean_log()


SCENARIOS = {
    "game_window": game_window,
    "goods": goods,
    "hall_road": hall_road,
    "launcher_death": launcher_death,
    "notice_auth": notice_auth,
    "notice_dialogs": notice_dialogs,
    "notice_load": notice_load,
    "notice_refused": notice_refused,
    "notice_validity": notice_validity,
    "queue_launcher_gone": queue_launcher_gone,
    "queue_launcher_killed": queue_launcher_killed,
    "registration": registration,
    "session_drop": session_drop,
    "session_background": session_background,
    "session_end": session_end,
    "session_hangup": lambda h: session_end(h, signal.SIGHUP),
    "session_nohup": session_nohup,
    "skin_interval": skin_interval,
    "wide_numbers": wide_numbers,
}
