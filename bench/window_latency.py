#!/usr/bin/env python3
"""Latency of the real window, as the operator feels it.

Runs matchjudge on DATASET in a real window under Xvfb, answers y to every
pair with real key presses (xdotool), and measures the time from the key that
judges a pair to the line "Done computing matches" of the next pair, per
system, separately for pairs whose features were cached and pairs that first
had to compute them ("Calculating ..." lines in between), and the time from
the key to the answer's line in the journal. At the final key wait it reads
the session's peak memory (VmHWM).

    bench/window_latency.py BUILD_DIR DATASET
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time


# No "Done computing matches" this long after a key: that was the last pair.
last_pair_silence = 20.0
# How often, and how long at most, the journal is looked at for an answer.
journal_poll = 0.0005
journal_patience = 5.0


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build, dataset = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp(prefix="matchjudge-latency-")
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "2400x1400x24", "-nolisten", "tcp"],
                            pass_fds=[write_fd], stderr=subprocess.DEVNULL)
    os.close(write_fd)
    display = os.read(read_fd, 64).decode().strip()
    env = dict(os.environ, DISPLAY=":" + display)
    session = subprocess.Popen([os.path.join(build, "matchjudge"), dataset], cwd=work, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
    events = []  # (time, line)
    done = threading.Event()
    lock = threading.Condition()

    def reader():
        for line in session.stdout:
            with lock:
                events.append((time.monotonic(), line.rstrip("\n")))
                lock.notify_all()
        done.set()
        with lock:
            lock.notify_all()

    threading.Thread(target=reader, daemon=True).start()

    def wait_for(predicate, start, timeout=None):
        deadline = None if timeout is None else time.monotonic() + timeout
        with lock:
            while True:
                for i in range(start, len(events)):
                    if predicate(events[i][1]):
                        return i
                if done.is_set() or (deadline and time.monotonic() > deadline):
                    return None
                lock.wait(0.1)

    samples = {}  # (system, computed) -> [seconds]
    to_journal = []  # seconds from each key to its journal line
    system, position, focused, peak = None, 0, False, None
    while True:
        i = wait_for(lambda l: l == "Done computing matches" or l.startswith("Completed "), position)
        if i is None:
            break
        line = events[i][1]
        with lock:
            between = [l for _, l in events[position:i]]
        for l in between:
            if l.startswith("Feature System: "):
                system = l.split(": ", 1)[1]
        if line.startswith("Completed "):
            position = i + 1
            continue
        if not focused:
            window = subprocess.check_output(["xdotool", "search", "--sync", "--name", "^Correspond"], env=env,
                                             text=True).split()[0]
            subprocess.check_call(["xdotool", "windowfocus", "--sync", window], env=env)
            time.sleep(0.5)  # a key sent while the new window settles can be lost
            focused = True
        results = os.path.join(work, "results")
        journal = os.path.join(results, os.listdir(results)[0], "session.journal")
        journal_size = os.path.getsize(journal)
        pressed = time.monotonic()
        subprocess.check_call(["xdotool", "key", "y"], env=env)
        while os.path.getsize(journal) == journal_size and time.monotonic() - pressed < journal_patience:
            time.sleep(journal_poll)
        to_journal.append(time.monotonic() - pressed)
        # After the last pair the program only waits for its final key.
        nxt = wait_for(lambda l: l == "Done computing matches", i + 1, timeout=last_pair_silence)
        if nxt is None:
            break
        with lock:
            computed = any(l.startswith("Calculating ") for _, l in events[i + 1:nxt])
            new_system = [l for _, l in events[i + 1:nxt] if l.startswith("Feature System: ")]
            latency = events[nxt][0] - pressed
        if new_system:
            system = new_system[-1].split(": ", 1)[1]
        samples.setdefault((system, computed), []).append(latency)
        position = nxt
    # The run is over: read the peak while the program waits for its last key.
    time.sleep(0.5)
    with open(f"/proc/{session.pid}/status") as status:
        peak = next(l.split()[1] for l in status if l.startswith("VmHWM"))
    subprocess.call(["xdotool", "key", "q"], env=env)
    session.wait(timeout=30)
    xvfb.terminate()
    shutil.rmtree(work, ignore_errors=True)

    print(f"{'system':8} {'features':9} {'pairs':>5} {'median ms':>10} {'max ms':>8}")
    for (name, computed), values in sorted(samples.items(), key=lambda kv: ("HARRIS KLT SIFT SURF".find(kv[0][0]), kv[0][1])):
        print(f"{name:8} {'computed' if computed else 'cached':9} {len(values):5} "
              f"{statistics.median(values) * 1000:10.1f} {max(values) * 1000:8.1f}")
    print(f"key to journal line: median {statistics.median(to_journal) * 1000:.1f} ms, "
          f"max {max(to_journal) * 1000:.1f} ms over {len(to_journal)} answers")
    print(f"peak memory (VmHWM): {int(peak) / 1024:.1f} MiB")


if __name__ == "__main__":
    main()
