#!/usr/bin/env python3
"""Temporary graph data files of an orvane-plot that was killed.

orvane-plot writes each graph data file NNN.DAT through a temporary file
beside it, hidden: ".NNN.DAT.orvane-scratch-" and six characters. A run that
is killed leaves its temporary file behind; the next run into the folder
must remove it, and only it.

1. The folder is given a temporary file that nobody holds (what a killed run
   leaves), one that another live process holds locked as a writer does,
   and files of other programs and the user named like a graph data file
   and a few characters. One "--all" run must remove the first and keep
   the others.
2. --kills runs of "--all" are killed at random moments; one more run must
   leave no temporary file in the folder.

Prints the figures and exits 1 when a check fails.
"""
import argparse
import fcntl
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

TEMPORARY = re.compile(r"^\.[0-9]{3,}\.DAT\.orvane-scratch-[A-Za-z0-9]{6}$")


def temporaries(folder):
    return sorted(n for n in os.listdir(folder) if TEMPORARY.match(n))


def plot_all(args, out, **kw):
    return subprocess.Popen([args.plot, args.run, "--all", "--out", out],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, **kw)


def left_by_a_killed_run(args):
    out = os.path.join(args.work, "stale")
    os.makedirs(out)
    stale = ".003.DAT.orvane-scratch-k1LLed"
    held = ".004.DAT.orvane-scratch-HeLd00"
    others = ["003.DAT.k1LLed", "004.DAT.backup", "notes.txt.aBcDeF"]
    for name in [stale, held] + others:
        with open(os.path.join(out, name), "w") as f:
            f.write("left\n")
    # A writer at work: another process holds the lock on its file until
    # it is told to end (its input closed), however long the run takes.
    holder = subprocess.Popen(
        [sys.executable, "-c",
         "import fcntl, sys\n"
         "f = open(sys.argv[1], 'r+')\n"
         "fcntl.flock(f, fcntl.LOCK_EX)\n"
         "print('held', flush=True)\n"
         "sys.stdin.read()\n", os.path.join(out, held)],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    holder.stdout.readline()
    try:
        done = plot_all(args, out)
        _, err = done.communicate()
    finally:
        holder.stdin.close()
        holder.wait()
    left = sorted(os.listdir(out))
    print("after one run: " + " ".join(left))
    expected = [held] + others + ["%03d.DAT" % k for k in range(1, 12)]
    if done.returncode != 0:
        print("the run failed: " + err.strip())
        return False
    return left == sorted(expected)


def kills(args):
    random.seed(20261216)
    out = os.path.join(args.work, "killed")
    os.makedirs(out)
    started = time.monotonic()
    plot_all(args, out).communicate()
    span = time.monotonic() - started
    leaving = 0
    for _ in range(args.kills):
        child = plot_all(args, out)
        time.sleep(random.uniform(0, span))
        child.send_signal(signal.SIGKILL)
        child.communicate()
        if temporaries(out):
            leaving += 1
            # The next run removes what this one left.
            plot_all(args, out).communicate()
            if temporaries(out):
                print("left after the next run: " + " ".join(temporaries(out)))
                return False
    print("%d kills, %d left temporary files, all removed by the next run" % (args.kills, leaving))
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--plot", required=True)
    parser.add_argument("--run", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--kills", type=int, default=20)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    ok = left_by_a_killed_run(args)
    ok = kills(args) and ok
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
