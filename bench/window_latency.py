#!/usr/bin/env python3
"""Latency of the real window, as the operator feels it.

Runs matchjudge on DATASET in a real window under Xvfb and answers y to every
pair with real key presses (xdotool), after looking at each pair for DWELL
seconds (0: answers as fast as the program takes them). It measures the time
from the key that judges a pair to the line "Done computing matches" of the
next pair, which follows the picture's first paint, per system and per kind
of pair:

  first     the session's very first pair
  landmark  the first pair of a new landmark
  system    the first pair of a new system within a landmark
  features  another pair that printed "Calculating ..." lines
  cached    every other pair

With --m it also presses 'm' once on the first pair of every block, after the
dwell, and then ',' at once: the ',' prints its grey level only once the 'm'
view is on screen, so the time from 'm' to that line is the 'm' view's
latency ('.' then restores the grey level). With --views KEYS it does the
same for each view key of KEYS in turn (for instance dfkcrm), --repeat times
on the first pair of every block, and reports p50 and p95 per key: the
redraw of each view. It also times each answer from
its key to its line in the journal. At the final key wait it reads the
session's peak memory (VmHWM); the total is the time from the first pair on
screen to the last answer's progress line, and the first pair's wait is
counted from the program's start.

    bench/window_latency.py [--dwell SECONDS] [--m] [--views KEYS [--repeat N]] BUILD_DIR DATASET
                            [-- PROGRAM_OPTIONS]

PROGRAM_OPTIONS go to matchjudge before DATASET (for instance --min-view-ms 0,
so that a key may come at once). The environment goes to matchjudge too:
MATCHJUDGE_PREFETCH=0 computes every pair only when it is reached. Run it
under `taskset -c 0,1` for two cores.
"""
import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time


# The longest a pair of the largest photographs may take before the session
# is taken for stuck.
pair_patience = 300.0
# How often, and how long at most, the journal is looked at for an answer.
journal_poll = 0.0005
journal_patience = 5.0
kinds = ["first", "landmark", "system", "features", "cached"]
systems = ["HARRIS", "KLT", "SIFT", "SURF"]


def percentile(values, share):
    """The nearest-rank percentile: the smallest value with share of all at or below it."""
    ordered = sorted(values)
    return ordered[max(0, math.ceil(share * len(ordered)) - 1)]


class Session:
    """matchjudge in a window of its own, its console lines with their times."""

    def __init__(self, build, dataset, options):
        self.work = tempfile.mkdtemp(prefix="matchjudge-latency-")
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "2400x1400x24",
                                      "-nolisten", "tcp"], pass_fds=[write_fd], stderr=subprocess.DEVNULL)
        os.close(write_fd)
        display = os.read(read_fd, 64).decode().strip()
        self.env = dict(os.environ, DISPLAY=":" + display)
        self.launched = time.monotonic()
        self.process = subprocess.Popen([os.path.join(build, "matchjudge")] + options + [dataset], cwd=self.work,
                                        env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                        bufsize=1)
        self.events = []  # (time, line)
        self.done = threading.Event()
        self.lock = threading.Condition()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.process.stdout:
            with self.lock:
                self.events.append((time.monotonic(), line.rstrip("\n")))
                self.lock.notify_all()
        self.done.set()
        with self.lock:
            self.lock.notify_all()

    def wait_for(self, predicate, start, timeout=None):
        """The index of the first line from start on that predicate accepts, or None."""
        deadline = None if timeout is None else time.monotonic() + timeout
        with self.lock:
            while True:
                for i in range(start, len(self.events)):
                    if predicate(self.events[i][1]):
                        return i
                if self.done.is_set() or (deadline and time.monotonic() > deadline):
                    return None
                self.lock.wait(0.05)

    def lines(self, start, end):
        with self.lock:
            return [line for _, line in self.events[start:end]]

    def time_of(self, i):
        with self.lock:
            return self.events[i][0]

    def key(self, name):
        pressed = time.monotonic()
        subprocess.check_call(["xdotool", "key", name], env=self.env)
        return pressed

    def focus(self):
        window = subprocess.check_output(["xdotool", "search", "--sync", "--name", "^Correspond"], env=self.env,
                                         text=True).split()[0]
        subprocess.check_call(["xdotool", "windowfocus", "--sync", window], env=self.env)
        time.sleep(0.5)  # a key sent while the new window settles can be lost

    def peak_mib(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            return int(next(l.split()[1] for l in status if l.startswith("VmHWM"))) / 1024

    def journal_size(self):
        results = os.path.join(self.work, "results")
        return os.path.getsize(os.path.join(results, os.listdir(results)[0], "session.journal"))

    def end(self):
        self.key("q")
        try:
            self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.xvfb.terminate()
        shutil.rmtree(self.work, ignore_errors=True)


def pair_count(dataset):
    """The pairs of a session on dataset: n x n per system for a landmark of n images."""
    return sum(4 * len(files) ** 2 for _, _, files in os.walk(dataset) if files)


def kind_of(between, first):
    if first:
        return "first"
    if any(l.startswith("Landmark : ") for l in between):
        return "landmark"
    if any(l.startswith("Feature System: ") for l in between):
        return "system"
    if any(l.startswith("Calculating ") for l in between):
        return "features"
    return "cached"


def run(arguments):
    session = Session(os.path.abspath(arguments.build), os.path.abspath(arguments.dataset), arguments.options)
    samples = {}  # (system, kind) -> [seconds]
    m_views = {}  # system -> [seconds]
    redraws = {}  # view key -> [seconds]
    to_journal = []  # seconds from each answer's key to its journal line
    system, kind = None, "first"
    i = session.wait_for(lambda l: l == "Done computing matches", 0)
    if i is None:
        sys.exit("matchjudge showed no pair")
    started = session.time_of(i)
    first_pair = started - session.launched
    session.focus()
    last_progress = None
    pairs, answered = pair_count(arguments.dataset), 0
    while True:
        for line in session.lines(0, i):
            if line.startswith("Feature System: "):
                system = line.split(": ", 1)[1]
        time.sleep(arguments.dwell)
        if arguments.m and kind != "features" and kind != "cached":
            pressed = session.key("m")
            session.key("comma")
            darker = session.wait_for(lambda l: l.isdigit(), i + 1)
            m_views.setdefault(system, []).append(session.time_of(darker) - pressed)
            session.key("period")
            i = session.wait_for(lambda l: l.isdigit(), darker + 1)
        if arguments.views and kind != "features" and kind != "cached":
            for _ in range(arguments.repeat):
                for view in arguments.views:
                    i = time_view(session, view, i, redraws)
        journal_size = session.journal_size()
        pressed = session.key("y")
        while session.journal_size() == journal_size and time.monotonic() - pressed < journal_patience:
            time.sleep(journal_poll)
        to_journal.append(time.monotonic() - pressed)
        progress = session.wait_for(lambda l: l.startswith("Completed "), i + 1)
        last_progress = session.time_of(progress)
        answered += 1
        if answered == pairs:
            break
        nxt = session.wait_for(lambda l: l == "Done computing matches", progress + 1, timeout=pair_patience)
        if nxt is None:
            sys.exit(f"matchjudge showed no next pair after answer {answered} of {pairs}")
        kind = kind_of(session.lines(i + 1, nxt), False)
        for line in session.lines(i + 1, nxt):
            if line.startswith("Feature System: "):
                system = line.split(": ", 1)[1]
        samples.setdefault((system, kind), []).append(session.time_of(nxt) - pressed)
        i = nxt
    time.sleep(0.5)
    peak = session.peak_mib()
    session.end()
    return samples, m_views, redraws, to_journal, last_progress - started, peak, first_pair


def time_view(session, view, i, redraws):
    """Presses view, then ',' at once, whose grey level is printed once the view is on screen; '.' restores
    the level. Returns the index of the last line read."""
    pressed = session.key(view)
    session.key("comma")
    darker = session.wait_for(lambda l: l.isdigit(), i + 1)
    redraws.setdefault(view, []).append(session.time_of(darker) - pressed)
    session.key("period")
    return session.wait_for(lambda l: l.isdigit(), darker + 1)


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--dwell", type=float, default=0.0)
    parser.add_argument("--m", action="store_true")
    parser.add_argument("--views", default="")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("build")
    parser.add_argument("dataset")
    parser.add_argument("options", nargs="*")
    arguments = parser.parse_args()
    samples, m_views, redraws, to_journal, total, peak, first_pair = run(arguments)

    print(f"{'system':8} {'pair':9} {'pairs':>5} {'p50 ms':>8} {'p95 ms':>8} {'max ms':>8}")
    order = lambda item: (systems.index(item[0][0]) if item[0][0] in systems else 9, kinds.index(item[0][1]))
    for (name, kind), values in sorted(samples.items(), key=order):
        print(f"{name:8} {kind:9} {len(values):5} {percentile(values, 0.5) * 1000:8.1f} "
              f"{percentile(values, 0.95) * 1000:8.1f} {max(values) * 1000:8.1f}")
    for name in systems:
        values = [v for (s, _), vs in samples.items() if s == name for v in vs]
        if values:
            print(f"{name:8} {'all':9} {len(values):5} {percentile(values, 0.5) * 1000:8.1f} "
                  f"{percentile(values, 0.95) * 1000:8.1f} {max(values) * 1000:8.1f}")
    every = [v for vs in samples.values() for v in vs]
    print(f"{'every':8} {'all':9} {len(every):5} {percentile(every, 0.5) * 1000:8.1f} "
          f"{percentile(every, 0.95) * 1000:8.1f} {max(every) * 1000:8.1f}")
    for name in systems:
        if name in m_views:
            values = m_views[name]
            print(f"{name:8} {'first m':9} {len(values):5} {percentile(values, 0.5) * 1000:8.1f} "
                  f"{percentile(values, 0.95) * 1000:8.1f} {max(values) * 1000:8.1f}")
    for view, values in redraws.items():
        print(f"view {view:3} {'redraw':9} {len(values):5} {percentile(values, 0.5) * 1000:8.1f} "
              f"{percentile(values, 0.95) * 1000:8.1f} {max(values) * 1000:8.1f}")
    print(f"key to journal line: p50 {percentile(to_journal, 0.5) * 1000:.1f} ms, "
          f"p95 {percentile(to_journal, 0.95) * 1000:.1f} ms, max {max(to_journal) * 1000:.1f} ms "
          f"over {len(to_journal)} answers")
    print(f"first pair on screen: {first_pair:.2f} s after the start")
    print(f"session from the first pair to the last answer: {total:.1f} s")
    print(f"peak memory (VmHWM): {peak:.1f} MiB")


if __name__ == "__main__":
    main()
