#!/usr/bin/env python3
"""The performance figures of VEMRO, each as a ratio against its floor,
measured side by side in one run.

The whole-program figures drive the real binary in a pseudo-terminal of
80x25 with TERM=xterm-256color on drive trees made for the run (a copy of
the demo tree, a tree of 26 configurations, a tree with a configuration of
5,000 lines); the floor of the screen figures is bench/floors/bare_screen,
that of the switch bench/floors/switch_floor (its durable I/O alone).
The reading figures come from vemro_bench (Google Benchmark, JSON). The
image figures run the same trees inside a 64 MB HDI image (made by
tests/image/make_image.py, filled with mcopy) against their directories.

Usage: ratios.py VEMRO BARE_SCREEN VEMRO_BENCH DEMO_TREE SWITCH_FLOOR [--quick]
It never fails on a figure: a benchmark reports, it does not judge.
"""
import argparse
import fcntl
import json
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

RIGHT = b"\x1bOC"  # the cursor keys in keypad mode, as ncurses sets it
LEFT = b"\x1bOD"
ESC = b"\x1b"


class Pty:
    """One program in a new pseudo-terminal; a thread keeps its output
    drained and time-stamped, so the program never blocks on writing."""

    def __init__(self, argv, cwd, env):
        self.started = time.monotonic()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.chunks = []  # (monotonic time, bytes)
        self.lock = threading.Lock()
        self.exit_time = None
        self.reader = threading.Thread(target=self._drain, daemon=True)
        self.reader.start()

    def _drain(self):
        while True:
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.chunks.append((time.monotonic(), data))

    def bytes_between(self, start, end):
        with self.lock:
            return sum(len(d) for t, d in self.chunks if start <= t < end)

    def first_output_after(self, moment):
        with self.lock:
            times = [t for t, _ in self.chunks if t >= moment]
        return times[0] if times else None

    def wait_for(self, marker, timeout=10.0, since=0.0):
        """The time at which marker had arrived (None at the time-out)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                text = b""
                for t, d in self.chunks:
                    if t < since:
                        continue
                    text += d
                    if marker in text:
                        return t
            time.sleep(0.0005)
        return None

    def send(self, data):
        os.write(self.fd, data)
        return time.monotonic()

    def cpu_seconds(self):
        """CPU time of the process so far, from the scheduler's nanoseconds."""
        try:
            with open("/proc/%d/schedstat" % self.pid) as f:
                return int(f.read().split()[0]) / 1e9
        except OSError:
            return None

    def wait_exit(self, timeout=30.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pid, _ = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.exit_time = time.monotonic()
                return self.exit_time
            time.sleep(0.0002)
        return None

    def close(self):
        if self.exit_time is None:
            try:
                os.kill(self.pid, 9)
                os.waitpid(self.pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
        try:
            os.close(self.fd)
        except OSError:
            pass


def environment(tree):
    env = {k: v for k, v in os.environ.items() if not k.startswith("VEMRO")}
    env.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
               VEMRO_DRIVES="A=%s/a,B=%s/b" % (tree, tree))
    return env


def start_vemro(vemro, tree, *args):
    return Pty([vemro, *args], tree + "/a", environment(tree))


def start_floor(bare_screen, *args):
    return Pty([bare_screen, *args], "/", environment("/nonexistent"))


def crlf_shift_jis(text):
    return text.replace("\n", "\r\n").encode("cp932")


def write_tree(root, definition):
    """A drive tree: A: with IO.SYS, the start-up files and VEMRO.DAT."""
    for drive in ("a", "b"):
        os.makedirs(os.path.join(root, drive), exist_ok=True)
        with open(os.path.join(root, drive, "IO.SYS"), "wb") as f:
            f.write(b"")
    files = {"CONFIG.SYS": "FILES=20\n", "AUTOEXEC.BAT": "VEMRO\n", "VEMRO.DAT": definition}
    for name, text in files.items():
        with open(os.path.join(root, "a", name), "wb") as f:
            f.write(crlf_shift_jis(text))


def tree_of_26(root):
    text = "^DEF_START\n/T 30\n^DEF_END\n"
    for c in range(26):
        text += "*Configuration %c, some name\n" % (ord("A") + c)
        text += "".join("DEVICE=A:\\DRIVERS\\D%d.SYS\n" % i for i in range(20)) + "#\n"
        text += "".join("SET V%d=A:\\PATH\n" % i for i in range(20))
        text += "&A\n>>>\nA description line.\n<<<\n"
    write_tree(root, text + "*End of File\n")


def tree_of_5000(root):
    text = "^DEF_START\n/T 0\n^DEF_END\n*Big configuration\n"
    text += "".join("DEVICE=A:\\DRIVERS\\DRIVER%d.SYS /X\n" % i for i in range(2500)) + "#\n"
    text += "".join("SET VARIABLE%d=A:\\SOME\\PATH\n" % i for i in range(2500))
    text += "&A\n*End of File\n"
    write_tree(root, text)


def timed_switch(menu):
    """Seconds from the key A to the program's end in the menu just started
    (closed afterwards); None when the menu or the end did not come."""
    try:
        if menu.wait_for(b"QUIT") is None:
            return None
        time.sleep(0.1)
        sent = menu.send(b"A")
        ended = menu.wait_exit()
        return ended - sent if ended else None
    finally:
        menu.close()


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


# --- the figures -----------------------------------------------------------

def idle_cpu(program, seconds):
    """Share of one core that a started program takes over the window."""
    time.sleep(0.5)
    start_cpu, start = program.cpu_seconds(), time.monotonic()
    time.sleep(seconds)
    end_cpu, end = program.cpu_seconds(), time.monotonic()
    if start_cpu is None or end_cpu is None:
        return None
    return 100.0 * (end_cpu - start_cpu) / (end - start)


def measure_idle(args, work):
    tree = fresh_demo(args, work)
    menu = start_vemro(args.vemro, tree)
    floor = start_floor(args.bare_screen, "wait")
    try:
        menu.wait_for(b"QUIT")
        menu.send(RIGHT)  # stops the count-down
        floor.wait_for(b"FLOOR-END")
        menu_share = idle_cpu(menu, args.idle_seconds)
        floor_share = idle_cpu(floor, args.idle_seconds)
        return menu_share, floor_share, menu
    finally:
        floor.close()


def measure_alarm(args, work):
    tree = fresh_demo(args, work)
    menu = start_vemro(args.vemro, tree)
    try:
        menu.wait_for(b"QUIT")
        menu.send(b"C")  # the configuration with a password
        since = time.monotonic()
        for _ in range(3):
            if menu.wait_for(b"Password", timeout=5, since=since) is None:
                return None
            time.sleep(0.3)
            since = menu.send(b"wrong\r")
            time.sleep(1.2)  # the dialog shakes on a wrong password
        if menu.wait_for(b"DENGER", timeout=10) is None:
            return None
        return idle_cpu(menu, args.alarm_seconds)
    finally:
        menu.close()


def first_screen_times(args, work):
    tree = os.path.join(work, "tree26")
    tree_of_26(tree)
    warm = start_vemro(args.vemro, tree)  # writes the fast-start file
    warm.wait_for(b"QUIT")
    warm.send(ESC)
    warm.wait_exit()
    warm.close()
    fast_start = os.path.exists(os.path.join(tree, "a", "VEMRO.FST"))
    menu_times, floor_times = [], []
    for _ in range(args.runs):
        for times, start in ((menu_times, lambda: start_vemro(args.vemro, tree)),
                             (floor_times, lambda: start_floor(args.bare_screen, "wait"))):
            program = start()
            try:
                seen = program.wait_for(b"QUIT" if times is menu_times else b"FLOOR-END")
                times.append(seen - program.started if seen else None)
            finally:
                program.close()
    return median(menu_times), median(floor_times), fast_start


def count_down_bytes(args, work):
    """Terminal bytes per second while the demo's count-down runs."""
    tree = fresh_demo(args, work)
    menu = start_vemro(args.vemro, tree)
    try:
        menu.wait_for(b"QUIT")
        time.sleep(1.5)
        start = time.monotonic()
        time.sleep(args.count_down_seconds)
        end = time.monotonic()
        return menu.bytes_between(start, end) / (end - start)
    finally:
        menu.close()


def key_latency(args, menu):
    """Key to first byte on the terminal, in the idle menu: keys are sent in
    the middle of a wall-clock second, away from the clock's own output."""
    latencies = []
    for i in range(args.keys):
        now = time.time()
        wait = (0.4 - (now % 1.0)) % 1.0
        time.sleep(wait)
        sent = menu.send(RIGHT if i % 2 == 0 else LEFT)
        deadline = sent + 0.5
        while time.monotonic() < deadline and menu.first_output_after(sent) is None:
            time.sleep(0.0001)
        first = menu.first_output_after(sent)
        latencies.append(first - sent if first else None)
        time.sleep(0.05)
    return median(latencies)


def switch_times(args, work):
    """Key to exit of a switch of a 5,000-line configuration, against the
    floor: a program that does the switch's durable I/O and nothing else (the
    same three files with the same bytes, each flushed, the same links,
    renames and directory flushes; bench/floors/switch_floor.cpp)."""
    template = os.path.join(work, "tree5000")
    tree_of_5000(template)
    written = os.path.join(work, "written")
    switch, floor = [], []
    for i in range(args.switch_runs):
        tree = os.path.join(work, "switch%d" % i)
        shutil.copytree(template, tree)
        switch.append(timed_switch(start_vemro(args.vemro, tree)))
        if not os.path.exists(os.path.join(tree, "a", "VEMRO_C.TMP")):
            switch[-1] = None  # it did not switch
        if not os.path.isdir(written):
            os.makedirs(written)
            for name in ("AUTO_RUN.BAT", "CONFIG.SYS", "AUTOEXEC.BAT"):
                shutil.copyfile(os.path.join(tree, "a", name), os.path.join(written, name))
        floor_root = os.path.join(work, "floor%d" % i)
        shutil.copytree(template, floor_root)
        start = time.monotonic()
        done = subprocess.run([args.switch_floor, os.path.join(floor_root, "a"), written]).returncode == 0
        floor.append(time.monotonic() - start if done else None)
    return median(switch), median(floor)


MAKE_IMAGE = os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "tests", "image", "make_image.py")


def hdi_of(tree, image):
    """A 64 MB HDI holding drive A: of the tree; None without the tools."""
    try:
        made = subprocess.run([sys.executable, MAKE_IMAGE, "kind", "hdi_64mb", image], check=True,
                              capture_output=True, text=True)
        volume = "%s@@%s" % (image, made.stdout.split()[0])
        names = [os.path.join(tree, "a", n) for n in sorted(os.listdir(os.path.join(tree, "a")))]
        subprocess.run(["mcopy", "-s", "-m", "-i", volume, *names, "::/"], check=True, capture_output=True,
                       env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
        return image
    except (OSError, subprocess.CalledProcessError):
        return None


def start_on(vemro, cwd, drives):
    env = environment("/nonexistent")
    env["VEMRO_DRIVES"] = drives
    return Pty([vemro], cwd, env)


def image_first_screens(args, work):
    """First full screen of the 26-configuration tree in an HDI and on its
    directory, each after a warm start that wrote its fast-start file."""
    tree = os.path.join(work, "image26")
    tree_of_26(tree)
    image = hdi_of(tree, os.path.join(work, "tree26.hdi"))
    if image is None:
        return None, None
    places = {"dir": "A=%s/a" % tree, "image": "A=%s" % image}
    times = {"dir": [], "image": []}
    for rounds in range(args.runs + 1):
        for kind, drives in places.items():
            program = start_on(args.vemro, work, drives)
            try:
                seen = program.wait_for(b"QUIT")
                if rounds > 0:  # the first round is the warm start
                    times[kind].append(seen - program.started if seen else None)
                program.send(ESC)
                program.wait_exit()
            finally:
                program.close()
    return median(times["image"]), median(times["dir"])


def image_switch_times(args, work):
    """Key to exit of a switch of the 5,000-line configuration in an HDI and
    on its directory."""
    template = os.path.join(work, "image5000")
    tree_of_5000(template)
    image_template = hdi_of(template, os.path.join(work, "tree5000.hdi"))
    if image_template is None:
        return None, None
    times = {"dir": [], "image": []}
    for i in range(args.switch_runs):
        tree = os.path.join(work, "imageswitch%d" % i)
        shutil.copytree(template, tree)
        image = os.path.join(work, "imageswitch%d.hdi" % i)
        shutil.copyfile(image_template, image)
        for kind, drives in (("dir", "A=%s/a" % tree), ("image", "A=%s" % image)):
            times[kind].append(timed_switch(start_on(args.vemro, work, drives)))
        if not os.path.exists(os.path.join(tree, "a", "VEMRO_C.TMP")):
            times["dir"][-1] = None  # it did not switch
        os.remove(image)
    return median(times["image"]), median(times["dir"])


def reader_figures(args):
    """Reader and fast-start figures from vemro_bench, in µs."""
    # Repetitions interleaved, so that a passing load on the machine falls on
    # the reader and its floor alike.
    run = subprocess.run([args.vemro_bench, "--benchmark_format=json", "--benchmark_repetitions=%d" % args.reps,
                          "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true"],
                         capture_output=True, text=True)
    if run.returncode != 0:
        return {}
    figures = {}
    for result in json.loads(run.stdout)["benchmarks"]:
        if result.get("aggregate_name") == "median":
            figures[result["run_name"]] = result["cpu_time"]
    return figures


def fresh_demo(args, work):
    """A copy of the demo tree of its own, as each run writes to its drives."""
    tree = tempfile.mkdtemp(dir=work)
    shutil.copytree(args.demo, tree, dirs_exist_ok=True)
    return tree


# --- the report -----------------------------------------------------------

def line(what, text):
    print("%-38s %s" % (what + ":", text), flush=True)


def ratio_text(value, floor, goal):
    if value is None or floor is None:
        return "ratio n/a (goal %s)" % goal
    if floor <= 0:
        return "ratio n/a, the floor is 0 (goal %s)" % goal
    return "ratio %.2f (goal %s)" % (value / floor, goal)


def fmt(value, unit, scale=1.0, digits=2):
    return "n/a" if value is None else "%.*f %s" % (digits, value * scale, unit)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    for name in ("vemro", "bare_screen", "vemro_bench", "demo", "switch_floor"):
        parser.add_argument(name, type=os.path.realpath)
    parser.add_argument("--quick", action="store_true", help="fewer runs and shorter windows")
    args = parser.parse_args()
    quick = args.quick
    args.idle_seconds = 3 if quick else 10
    args.alarm_seconds = 3 if quick else 5
    args.count_down_seconds = 3 if quick else 5
    args.runs = 5 if quick else 21
    args.keys = 5 if quick else 21
    args.switch_runs = 3 if quick else 9
    args.reps = 3 if quick else 5

    work = tempfile.mkdtemp(prefix="vemro-ratios.")
    try:
        reading = reader_figures(args)
        fgets, reader = reading.get("BM_BareFgets"), reading.get("BM_StartReading/1/0")
        line("reader, 20,000 part lines, no FST", "%s vs bare fgets %s: %s" % (
            fmt(reader, "µs", digits=0), fmt(fgets, "µs", digits=0), ratio_text(reader, fgets, "≤ 2")))
        full, empty = reading.get("BM_StartReading/1/1"), reading.get("BM_StartReading/0/1")
        line("reader, current fast-start file", "%s (20,000 part lines) vs %s (empty parts): %s" % (
            fmt(full, "µs", digits=0), fmt(empty, "µs", digits=0), ratio_text(full, empty, "≤ 1.2")))

        menu_share, floor_share, menu = measure_idle(args, work)
        try:
            latency = key_latency(args, menu)
        finally:
            menu.close()
        line("idle menu, count-down stopped", "%s of a core vs a bare program waiting for a key %s: %s" % (
            fmt(menu_share, "%", digits=3), fmt(floor_share, "%", digits=3),
            ratio_text(menu_share, floor_share, "≤ 0.05 % of a core")))
        alarm = measure_alarm(args, work)
        line("alarm", "%s of a core vs the idle menu %s: %s" % (
            fmt(alarm, "%", digits=2), fmt(menu_share, "%", digits=3),
            ratio_text(alarm, menu_share, "≤ 1 % of a core")))
        first, floor_first, fast_start = first_screen_times(args, work)
        line("first full screen, 26 configurations", "%s median%s vs a bare ncurses screen %s: %s" % (
            fmt(first, "ms", 1e3), "" if fast_start else " (no fast-start file was written)",
            fmt(floor_first, "ms", 1e3), ratio_text(first, floor_first, "≤ 1.5")))
        line("terminal bytes per count-down second", "%s (goal < 64)" % fmt(count_down_bytes(args, work), "bytes", digits=1))
        line("key to first byte on the terminal", "%s median (goal < 30 ms)" % fmt(latency, "ms", 1e3))
        switch, floor = switch_times(args, work)
        line("switch of a 5,000-line configuration", "%s key to exit vs its durable I/O alone %s: %s" % (
            fmt(switch, "ms", 1e3), fmt(floor, "ms", 1e3), ratio_text(switch, floor, "≤ 1.5")))
        on_image, on_directory = image_first_screens(args, work)
        line("first screen, 64 MB HDI", "%s median vs the same tree on a directory %s: %s" % (
            fmt(on_image, "ms", 1e3), fmt(on_directory, "ms", 1e3), ratio_text(on_image, on_directory, "≤ 1.5")))
        on_image, on_directory = image_switch_times(args, work)
        line("switch, 64 MB HDI", "%s key to exit vs the same tree on a directory %s: %s" % (
            fmt(on_image, "ms", 1e3), fmt(on_directory, "ms", 1e3), ratio_text(on_image, on_directory, "≤ 2")))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
