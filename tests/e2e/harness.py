"""The real hall in a real X window: program folder, virtual display, peers.

A Harness assembles a program folder the way scripts/run-demo.sh does, starts
Xvfb on a free display, the scripted hall server with a scenario's script and
the hall through the launch.exe double with SDL's X11 driver. It drives the
hall only through the X server (xdotool) and reads what the peers recorded,
the hall's files and screenshots. Every wait is bounded; when a scenario
fails, its folder (screenshots, logs, the program folder's files) is kept.

Sections: errors and waiting -- screenshots -- a window manager's requests --
the harness (folder, display, server, hall) -- pointer and keys -- what the
peers and files say.
"""

import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

SCREEN_W, SCREEN_H = 1280, 1024


class ScenarioFailed(Exception):
    pass


# ---- errors and waiting ----------------------------------------------------------


# Every wait allows this many times its nominal bound, so that a busy or small
# machine is not taken for a fault; a wait still ends as soon as its event comes.
WAIT_SCALE = 4.0


def wait_for(what, predicate, timeout=10.0, interval=0.05):
    """Polls predicate until it returns something true; fails naming what after timeout."""
    timeout *= WAIT_SCALE
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= end:
            raise ScenarioFailed("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def check(condition, message):
    if not condition:
        raise ScenarioFailed(message)


# ---- screenshots -----------------------------------------------------------------


class Shot:
    """One screenshot of the whole virtual screen, read back as raw RGB."""

    def __init__(self, png_path, rgb):
        self.path = png_path
        self.rgb = rgb

    def pixel(self, x, y):
        i = (y * SCREEN_W + x) * 3
        return tuple(self.rgb[i:i + 3])

    def near(self, x, y, colour, tolerance=24):
        return all(abs(a - b) <= tolerance for a, b in zip(self.pixel(x, y), colour))

    def count(self, x, y, w, h, predicate):
        """The number of pixels of a rectangle whose (r, g, b) satisfies predicate."""
        return sum(1 for yy in range(y, y + h) for xx in range(x, x + w) if predicate(self.pixel(xx, yy)))

    def distinct_colours(self, x, y, w, h, step=4):
        """The number of different colours in a rectangle, sampled every step pixels."""
        seen = set()
        for yy in range(y, y + h, step):
            for xx in range(x, x + w, step):
                seen.add(self.pixel(xx, yy))
        return len(seen)


# ---- a window manager's requests ---------------------------------------------------
# The virtual display runs no window manager: what one does for a window's
# close button and title is done here through Xlib (ctypes; no extra tools).


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


class XClient:
    _lib = None

    def __init__(self, display):
        if XClient._lib is None:
            lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
            lib.XOpenDisplay.restype = ctypes.c_void_p
            lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
            lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
            lib.XInternAtom.restype = ctypes.c_ulong
            lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
            lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                       ctypes.POINTER(_Event)]
            lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
            lib.XGetWindowProperty.argtypes = [
                ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
                ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
            lib.XFree.argtypes = [ctypes.c_void_p]
            XClient._lib = lib
        self.display = display

    def _open(self):
        d = self._lib.XOpenDisplay(self.display.encode())
        if not d:
            raise ScenarioFailed("cannot open display %s" % self.display)
        return d

    def _atom(self, d, name):
        return self._lib.XInternAtom(d, name.encode(), 0)

    def caption(self, wid):
        """The window's _NET_WM_NAME (UTF-8), or "" when it has none."""
        d = self._open()
        try:
            kind, fmt, items, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
            data = ctypes.POINTER(ctypes.c_ubyte)()
            if self._lib.XGetWindowProperty(d, wid, self._atom(d, "_NET_WM_NAME"), 0, 1024, 0,
                                            self._atom(d, "UTF8_STRING"), ctypes.byref(kind), ctypes.byref(fmt),
                                            ctypes.byref(items), ctypes.byref(after), ctypes.byref(data)) != 0:
                return ""
            if not data:
                return ""
            text = bytes(data[:items.value]).decode("utf-8", "replace") if fmt.value == 8 else ""
            self._lib.XFree(data)
            return text
        finally:
            self._lib.XCloseDisplay(d)

    def ask_to_close(self, wid):
        d = self._open()
        try:
            e = _Event()
            e.xclient.type = 33  # ClientMessage
            e.xclient.window = wid
            e.xclient.message_type = self._atom(d, "WM_PROTOCOLS")
            e.xclient.format = 32
            e.xclient.data[0] = self._atom(d, "WM_DELETE_WINDOW")
            if not self._lib.XSendEvent(d, wid, 0, 0, ctypes.byref(e)):
                raise ScenarioFailed("the close request could not be sent to window %d" % wid)
            self._lib.XSync(d, 0)
        finally:
            self._lib.XCloseDisplay(d)


# ---- the harness -----------------------------------------------------------------


class Harness:
    def __init__(self, build_dir, source_dir, name, keep_dir):
        self.build = os.path.abspath(build_dir)
        self.source = os.path.abspath(source_dir)
        self.name = name
        self.keep_dir = keep_dir
        self.work = tempfile.mkdtemp(prefix="hall-e2e-%s-" % name)
        self.run = os.path.join(self.work, "run")
        self.home = os.path.join(self.work, "home")
        self.shots = 0
        self.procs = []
        self.display = None
        self.server = None
        self.server_port = None
        self.hall_launcher = None
        self.login_id = None
        self.game_input = None
        # A name of its own, so the single-instance check meets no other hall
        # (without "-", which separates the fields of a game's command line).
        self.hall_name = "hall_e2e_%d" % os.getpid()
        # The games get names of their own too: the hall counts running games by
        # program name, so another copy of the demo game would count as this one.
        self.game_suffix = "_e2e_%d_%s" % (os.getpid(), name)
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DOCUMENTS_DIR": os.path.join(self.home, "Documents"),
            "HALL_WINDOW_NAMESPACE": "hall-e2e-%d" % os.getpid(),
            "SDL_VIDEODRIVER": "x11",
            "SDL_AUDIODRIVER": "dummy",
            "SDL_RENDER_DRIVER": "software",
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",
        })
        self.env.pop("WAYLAND_DISPLAY", None)
        os.makedirs(self.home)

    # -- program folder --

    def tool(self, *parts):
        return os.path.join(self.build, "tools", *parts)

    def assemble(self, version="1.0.0"):
        """The program folder: executable, launch.exe double, ver.ini, configuration, data/."""
        os.makedirs(self.run)
        shutil.copy(os.path.join(self.build, "hall"), os.path.join(self.run, self.hall_name))
        shutil.copy(self.tool("launch", "launch.exe"), self.run)
        # The per-game launcher installs the game-client double from beside itself.
        shutil.copy(self.tool("gameclient", "gameclient"), self.run)
        shutil.copytree(os.path.join(self.source, "data"), os.path.join(self.run, "data"), symlinks=True)
        # The configuration files of the data set belong in the program's ini/ folder.
        if os.path.isdir(self.path("data", "ini")):
            shutil.move(self.path("data", "ini"), self.path("ini"))
        self.rename_games()
        self.write_ini("ver.ini", "[ver]\r\nver=%s\r\n" % version)
        self.write_ini("setting.ini", "[server]\r\nnum=1\r\nip1=127.0.0.1\r\n")
        self.write_ini("Hall.ini", "[Hall]\r\nID=1\r\n")
        fonts = os.path.join(self.run, "data", "fonts")
        os.makedirs(fonts, exist_ok=True)
        for name, face in (("simsun.ttc", "/usr/share/fonts/truetype/arphic/uming.ttc"),
                           ("simhei.ttf", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc")):
            if not os.path.exists(os.path.join(fonts, name)):
                os.symlink(face, os.path.join(fonts, name))
        os.makedirs(os.path.join(self.run, "user"), exist_ok=True)

    def game_folder(self, exe):
        """The folder and program name under games/ that this scenario's catalogue gives the game exe."""
        return exe + self.game_suffix

    def rename_games(self):
        """Gives every game of the room catalogue (its exe attribute) this scenario's name for it."""
        catalogue = self.path("ini", "room_info.xml")
        if not os.path.exists(catalogue):
            return
        with open(catalogue, "rb") as f:
            text = f.read().decode("gbk")
        text = re.sub(r'(\sexe=")([^"]+)(")', lambda m: m.group(1) + self.game_folder(m.group(2)) + m.group(3), text)
        with open(catalogue, "wb") as f:
            f.write(text.encode("gbk"))

    def path(self, *parts):
        return os.path.join(self.run, *parts)

    def write_ini(self, rel, text):
        full = self.path(rel)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(text.encode("gbk"))

    def read_ini(self, rel):
        """{section: {key: value}} of a GBK INI file of the program folder, keys lower-case."""
        out, section = {}, None
        with open(self.path(rel), "rb") as f:
            for line in f.read().decode("gbk").splitlines():
                line = line.strip()
                if line.startswith("[") and line.endswith("]"):
                    section = out.setdefault(line[1:-1].lower(), {})
                elif "=" in line and section is not None:
                    k, v = line.split("=", 1)
                    section[k.strip().lower()] = v.strip()
        return out

    def require(self, rel, what):
        if not os.path.exists(self.path(rel)):
            raise ScenarioFailed("%s is missing (%s)" % (rel, what))

    # -- processes --

    def spawn(self, argv, log_name, cwd=None, stdin=None):
        out = open(os.path.join(self.work, log_name), "wb")
        env = dict(self.env)
        if self.display:
            env["DISPLAY"] = self.display
        p = subprocess.Popen(argv, cwd=cwd or self.work, env=env, stdout=out, stderr=subprocess.STDOUT,
                             stdin=stdin, start_new_session=True)
        self.procs.append(p)
        return p

    def start_display(self):
        r, w = os.pipe()
        p = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx24" % (SCREEN_W, SCREEN_H),
                              "-nolisten", "tcp", "-noreset"],
                             pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
        os.close(w)
        self.procs.append(p)
        number = b""
        end = time.monotonic() + 10
        while not number.endswith(b"\n"):
            if time.monotonic() > end:
                raise ScenarioFailed("Xvfb did not name its display")
            chunk = os.read(r, 16)
            if not chunk:
                raise ScenarioFailed("Xvfb ended before naming its display")
            number += chunk
        os.close(r)
        self.display = ":" + number.decode().strip()

    def start_server(self, script_text=None, script_file=None):
        """The hall server with a script given as text or as a file."""
        script = script_file or os.path.join(self.work, "server-script.txt")
        if script_file is None:
            with open(script, "w", encoding="utf-8") as f:
                f.write(script_text)
        self.server_log = os.path.join(self.work, "hallserver-requests.log")
        self.server = self.spawn([self.tool("hallserver", "hallserver"), "--port", "0", "--script", script,
                                  "--log", self.server_log], "hallserver.out")
        out = os.path.join(self.work, "hallserver.out")

        def port():
            with open(out) as f:
                m = re.search(r"^hallserver listening on 127\.0\.0\.1:(\d+)", f.read(), re.M)
            if not m and self.server.poll() is not None:
                raise ScenarioFailed("hallserver ended: " + open(out).read())
            return m and int(m.group(1))

        self.server_port = wait_for("hallserver to listen", port, 10)
        self.env["HALL_SERVER_PORT"] = str(self.server_port)

    def start_hall(self, wrapper=()):
        """Starts the hall through the launcher's hand-off, the launcher run by the
        wrapper command given (such as nohup), which must exec it. Its standard input
        is a pipe that the hall and the games it starts inherit: the game-client
        double reads its commands there (game())."""
        self.hall_started = time.monotonic()
        r, self.game_input = os.pipe()
        self.hall_launcher = self.spawn(list(wrapper) + [self.path("launch.exe"), "--hall", self.hall_name],
                                        "launch.out", cwd=self.run, stdin=r)
        os.close(r)

    def game(self, command):
        """A command line for the running game-client double."""
        os.write(self.game_input, (command + "\n").encode())

    def game_log(self, folder):
        """What the game-client double in games/<folder> received, one datagram in hex a line."""
        try:
            with open(self.path("games", folder, "gameclient.log")) as f:
                return f.read().splitlines()
        except OSError:
            return []

    def wait_game_got(self, folder, hex_prefix, timeout=10.0):
        return wait_for("the game to receive %s" % hex_prefix,
                        lambda: [line for line in self.game_log(folder) if line.startswith(hex_prefix)], timeout)

    def hall_pid(self):
        """The hall's process id (in the session of the launcher double and whatever
        wrapper started it), or None."""
        try:
            out = subprocess.run(["pgrep", "-s", str(self.hall_launcher.pid), "-x", self.hall_name[:15]],
                                 capture_output=True, text=True).stdout.split()
        except OSError:
            return None
        return int(out[0]) if out else None

    def wait_exit(self, timeout=10.0):
        """Waits for the launcher double (it returns the hall's exit code) and gives that code."""
        try:
            timeout *= WAIT_SCALE
            return self.hall_launcher.wait(timeout)
        except subprocess.TimeoutExpired:
            raise ScenarioFailed("the hall did not end within %.0f s" % timeout)

    def close(self, failed):
        if getattr(self, "game_input", None) is not None:
            os.close(self.game_input)
            self.game_input = None
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                    p.wait(3)
                except (subprocess.TimeoutExpired, ProcessLookupError):
                    try:
                        os.killpg(p.pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                    p.wait(3)
        if failed:
            if os.path.exists(self.keep_dir):
                shutil.rmtree(self.keep_dir)
            shutil.copytree(self.work, self.keep_dir, symlinks=True, ignore=shutil.ignore_patterns("data"))
        shutil.rmtree(self.work, ignore_errors=True)

    # -- X: windows, pointer, keys --

    def xdotool(self, *args, check_rc=True):
        env = dict(self.env, DISPLAY=self.display)
        r = subprocess.run(["xdotool"] + [str(a) for a in args], env=env, capture_output=True, text=True, timeout=10)
        if check_rc and r.returncode != 0:
            raise ScenarioFailed("xdotool %s: %s" % (" ".join(map(str, args)), r.stderr.strip()))
        return r.stdout

    def windows(self, with_ids=False, pid=None):
        """The visible windows of the hall (or of process pid): [(name, (x, y, w, h))], with the
        window id first when asked."""
        pid = self.hall_pid() if pid is None else pid
        if pid is None:
            return []
        found = []
        for wid in self.xdotool("search", "--onlyvisible", "--pid", pid, check_rc=False).split():
            g = dict(line.split("=", 1) for line in
                     self.xdotool("getwindowgeometry", "--shell", wid, check_rc=False).split() if "=" in line)
            name = self.xdotool("getwindowname", wid, check_rc=False).rstrip("\n")
            if "X" in g:
                geometry = (int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"]))
                found.append((wid, name, geometry) if with_ids else (name, geometry))
        return found

    def window(self, what, size, name=None, timeout=10.0):
        """Waits for a visible hall window of this size (and name when given); gives (x, y, w, h)."""

        def find():
            for n, geometry in self.windows():
                if geometry[2:] == size and (name is None or n == name):
                    return geometry
            return None

        return wait_for(what, find, timeout)

    def process_window(self, pid):
        """A visible window of process pid (a game, not the hall): (id, caption, (x, y, w, h)) or None."""
        for wid, _, geometry in self.windows(with_ids=True, pid=pid):
            return int(wid), XClient(self.display).caption(int(wid)), geometry
        return None

    def close_window(self, wid):
        """Asks a window to close, as a window manager's close button does (WM_DELETE_WINDOW)."""
        XClient(self.display).ask_to_close(wid)

    def no_window(self, what, size, name=None, timeout=10.0):
        wait_for(what, lambda: not any(g[2:] == size and (name is None or n == name)
                                       for n, g in self.windows()), timeout)

    def click(self, origin, x, y, button=1, double=False):
        """A click at (x, y) of a window whose top-left screen corner is origin."""
        sx, sy = origin[0] + x, origin[1] + y
        self.xdotool("mousemove", sx, sy)
        self.focus_at(sx, sy)
        time.sleep(0.08)  # the hall latches the pointer in one frame and the button in a later one
        self.xdotool("mousedown", button)
        time.sleep(0.08)
        self.xdotool("mouseup", button)
        if double:
            time.sleep(0.05)
            self.xdotool("click", button)
        time.sleep(0.08)

    def tap(self, origin, x, y, button=1):
        """A tap at (x, y) of a window: the pointer jumps there and clicks with no
        pause, as a touch screen or a quick hand gives it."""
        sx, sy = origin[0] + x, origin[1] + y
        self.focus_at(sx, sy)
        self.xdotool("mousemove", sx, sy, "click", button)
        time.sleep(0.08)

    def focus_at(self, sx, sy):
        """Gives the keyboard to the hall's window at a screen point (the smallest
        of those there: pop-ups lie on top), as a desktop's click-to-focus window
        manager does; the virtual display runs none."""
        here = [(g[2] * g[3], wid) for wid, _, g in self.windows(with_ids=True)
                if g[0] <= sx < g[0] + g[2] and g[1] <= sy < g[1] + g[3]]
        if here:
            self.xdotool("windowfocus", min(here)[1], check_rc=False)

    def hover(self, origin, x, y):
        """The pointer to a point of a window, which gets the keyboard."""
        self.xdotool("mousemove", origin[0] + x, origin[1] + y)
        self.focus_at(origin[0] + x, origin[1] + y)
        time.sleep(0.08)

    def key(self, *names):
        for n in names:
            self.xdotool("key", "--clearmodifiers", n)
            time.sleep(0.05)

    def type(self, text):
        self.xdotool("type", "--delay", 30, text)

    def screenshot(self, label):
        self.shots += 1
        png = os.path.join(self.work, "shot-%02d-%s.png" % (self.shots, label))
        env = dict(self.env, DISPLAY=self.display)
        subprocess.run(["import", "-window", "root", png], env=env, check=True, timeout=20)
        rgb = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], capture_output=True, check=True,
                             timeout=20).stdout
        check(len(rgb) == SCREEN_W * SCREEN_H * 3, "screenshot %s has an unexpected size" % png)
        return Shot(png, rgb)

    # -- what the peers and files say --

    def server_lines(self):
        """The hall server's log lines as [(first word, other words, time in ms)]; the time
        is the server's clock when it took a request or reached a mark."""
        out = []
        if os.path.exists(self.server_log):
            with open(self.server_log) as f:
                for line in f:
                    parts = line.split()
                    times = [int(p[2:]) for p in parts if p.startswith("t=")]
                    parts = [p for p in parts if not p.startswith("t=")]
                    if len(parts) >= 2:
                        out.append((parts[0], parts[1:], times[0] if times else None))
        return out

    def requests(self):
        """The hall server's requests so far: [(key "g/b/s", body bytes)]."""
        return [(first, bytes.fromhex(rest[1] if len(rest) > 1 else ""))
                for first, rest, _ in self.server_lines() if first != "mark"]

    def wait_request(self, key, timeout=10.0, count=1):
        """Waits until the server has taken count requests with key; gives their bodies."""
        return wait_for("%d request(s) %s at the hall server" % (count, key),
                        lambda: [b for k, b in self.requests() if k == key][count - 1:] and
                        [b for k, b in self.requests() if k == key], timeout)

    def run_log_folders(self):
        base = self.path("log", "Hall")
        return sorted(os.path.join(base, d) for d in os.listdir(base)) if os.path.isdir(base) else []

    def error_log_lines(self):
        """The non-blank lines of every run's error log, oldest run first."""
        lines = []
        for folder in self.run_log_folders():
            errors = os.path.join(folder, "log.corvanalog")
            if os.path.exists(errors):
                with open(errors, "rb") as f:
                    lines += [line for line in f.read().decode("gbk", "replace").splitlines() if line.strip()]
        return lines

    def check_clean_log(self):
        """The run's log folder exists and holds no error lines."""
        folders = self.run_log_folders()
        check(folders, "the hall wrote no run log folder")
        for folder in folders:
            errors = os.path.join(folder, "log.corvanalog")
            if os.path.exists(errors) and os.path.getsize(errors) > 0:
                with open(errors, "rb") as f:
                    raise ScenarioFailed("error log %s:\n%s" % (errors, f.read().decode("gbk", "replace")))
        net_errors = self.path("lzNet.corvanalog")
        if os.path.exists(net_errors) and os.path.getsize(net_errors) > 0:
            raise ScenarioFailed("the network layer logged decode errors (%s)" % net_errors)
