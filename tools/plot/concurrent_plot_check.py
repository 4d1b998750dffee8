#!/usr/bin/env python3
"""Plots of a run that another program keeps writing.

Two orvane-plot readers loop "--condition N" (or "--all") on a copy of a
run while a writer, standing for the acquisition program, switches every
count and beam reading of the run between two states, one transaction at a
time, with pauses of 0.1 to 0.8 s. Every plot that succeeds must be the plot
of one of the two states (each made beforehand with nobody writing): a plot
that matches neither mixed two states of the run. With --all a plot is the
whole set of graph data files, and every condition's file must come from the
same state as the others. Readers and writer wait for each other: the
writer as long as a plot holds the run, a plot up to the 10 s of an open,
so a plot may fail only with "locked by another user or program" after
that wait, never at once or otherwise. The readers go on for --seconds and
until each has made two plots, however slow the machine is; the writer
writes until they end. The run must pass the engine's integrity check
afterwards.

Prints the figures (reads, consistent, failed, torn, the writer's commits
and failures) and exits 1 when a check fails.

The writer alone, for other tests: "--scale RUN" writes state B into RUN
once; "--switch RUN" switches RUN between its present state (A) and state B
for --seconds (or, with --until FILE, until FILE exists) with --pause
pauses, and leaves it in state A.
"""
import argparse
import os
import random
import shutil
import sqlite3
import subprocess
import sys
import threading
import time

# State B: every count rate times COUNT_FACTOR, every beam reading times
# BEAM_FACTOR, so that the corrected intensities of the two states differ.
COUNT_FACTOR = 1.25
BEAM_FACTOR = 1.1


def read_states(con):
    counts = con.execute(
        "SELECT rowid, OnCount, HiCount, LoCount, OnBeamCountsArray FROM Count").fetchall()
    lines = con.execute("SELECT rowid, OnBeamCount, HiBeamCount FROM Line").fetchall()
    scaled_counts = [(r, on * COUNT_FACTOR, hi * COUNT_FACTOR, lo * COUNT_FACTOR,
                      beam * BEAM_FACTOR) for r, on, hi, lo, beam in counts]
    scaled_lines = [(r, on * BEAM_FACTOR, hi * BEAM_FACTOR) for r, on, hi in lines]
    return [(counts, lines), (scaled_counts, scaled_lines)]


def put(con, state):
    """Writes one state in one transaction."""
    counts, lines = state
    con.execute("BEGIN IMMEDIATE")
    try:
        con.executemany(
            "UPDATE Count SET OnCount = ?, HiCount = ?, LoCount = ?, OnBeamCountsArray = ? "
            "WHERE rowid = ?", [(on, hi, lo, beam, r) for r, on, hi, lo, beam in counts])
        con.executemany("UPDATE Line SET OnBeamCount = ?, HiBeamCount = ? WHERE rowid = ?",
                        [(on, hi, r) for r, on, hi in lines])
        con.execute("COMMIT")
    except sqlite3.Error:
        con.execute("ROLLBACK")
        raise


def plot(program, run, condition, out):
    """One orvane-plot run: (exit status, the graph data file or None, stderr).
    Condition 0 plots every condition: the data are then the files by name."""
    if condition == 0:
        for name in os.listdir(out):
            if name.endswith(".DAT"):
                os.remove(os.path.join(out, name))
        done = subprocess.run([program, run, "--all", "--out", out], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        data = None
        names = sorted(n for n in os.listdir(out) if n.endswith(".DAT"))
        if done.returncode == 0 and names:
            data = {}
            for name in names:
                with open(os.path.join(out, name), "rb") as f:
                    data[name] = f.read()
        return done.returncode, data, done.stderr.strip()
    name = os.path.join(out, "%03d.DAT" % condition)
    if os.path.exists(name):
        os.remove(name)
    done = subprocess.run([program, run, "--condition", str(condition), "--out", out],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    data = None
    if done.returncode == 0 and os.path.exists(name):
        with open(name, "rb") as f:
            data = f.read()
    return done.returncode, data, done.stderr.strip()


def mixed(data, reference):
    """Whether a plot of every condition has each file from one state or the
    other, but not all from the same one."""
    if not isinstance(data, dict) or sorted(data) != sorted(reference[0]):
        return False
    states = set()
    for name, text in data.items():
        of = [s for s in (0, 1) if reference[s][name] == text]
        if not of:
            return False
        if len(of) == 1:
            states.add(of[0])
    return len(states) == 2


def switch(con, states, done, pause, tally=None):
    """Switches the run between the states until done() says so, one
    transaction at a time; ends in state A."""
    state = 0
    random.seed(20261216)
    while not done():
        try:
            put(con, states[1 - state])
            state = 1 - state
            if tally is not None:
                tally["commits"] += 1
        except sqlite3.Error as e:
            if tally is None:
                raise
            tally["writer failures"] += 1
            key = "writer: %s" % e
            tally["errors"][key] = tally["errors"].get(key, 0) + 1
        time.sleep(random.uniform(*pause))
    if state == 1:
        put(con, states[0])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--plot", help="the orvane-plot program")
    parser.add_argument("--run", help="the run to copy")
    parser.add_argument("--work", help="a folder for the copy and the plots")
    parser.add_argument("--condition", type=int, default=3)
    parser.add_argument("--all", action="store_true", help="plot every condition in each read")
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--readers", type=int, default=2)
    parser.add_argument("--pause", type=float, nargs=2, default=[0.1, 0.8],
                        help="the writer's shortest and longest pause, in seconds")
    parser.add_argument("--scale", metavar="RUN", help="only write state B into RUN")
    parser.add_argument("--switch", metavar="RUN", help="only switch RUN's states in place")
    parser.add_argument("--until", metavar="FILE",
                        help="with --switch: until FILE exists, instead of for --seconds")
    args = parser.parse_args()
    if args.scale or args.switch:
        con = sqlite3.connect(args.scale or args.switch, timeout=10, isolation_level=None)
        states = read_states(con)
        if args.scale:
            put(con, states[1])
        else:
            deadline = time.monotonic() + args.seconds
            if args.until:
                switch(con, states, lambda: os.path.exists(args.until), args.pause)
            else:
                switch(con, states, lambda: time.monotonic() >= deadline, args.pause)
        con.close()
        return 0
    if not (args.plot and args.run and args.work):
        parser.error("--plot, --run and --work are needed for the check")

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    run = os.path.join(args.work, "run.MDB")
    shutil.copyfile(args.run, run)
    # The writer waits for a plot that holds the run however long it takes.
    con = sqlite3.connect(run, timeout=600, isolation_level=None, check_same_thread=False)
    states = read_states(con)

    condition = 0 if args.all else args.condition

    # The plot of each state, with nobody writing; the run ends in state A.
    reference = {}
    for s in (1, 0):
        put(con, states[s])
        status, data, err = plot(args.plot, run, condition, args.work)
        if status != 0 or data is None:
            print("the plot of state %s failed: %s" % ("AB"[s], err))
            return 1
        reference[s] = data
    if reference[0] == reference[1]:
        print("the two states give the same plot: the check could see nothing")
        return 1
    if args.all and (sorted(reference[0]) != sorted(reference[1]) or
                     any(reference[0][n] == reference[1][n] for n in reference[0])):
        print("a condition plots the same in both states: the check could not see it mixed")
        return 1

    lock = threading.Lock()
    tally = {"reads": 0, "consistent": 0, "failed": 0, "torn": 0, "mixed": 0, "commits": 0,
             "writer failures": 0, "errors": {}, "unwaited": 0}
    failures = tally["errors"]
    deadline = time.monotonic() + args.seconds
    readers_done = threading.Event()

    def reader(k):
        out = os.path.join(args.work, "reader%d" % k)
        os.makedirs(out)
        plots = 0
        while time.monotonic() < deadline or plots < 2:
            began = time.monotonic()
            status, data, err = plot(args.plot, run, condition, out)
            took = time.monotonic() - began
            with lock:
                tally["reads"] += 1
                if status != 0 or data is None:
                    tally["failed"] += 1
                    failures[err] = failures.get(err, 0) + 1
                    # The wait of an open is 10 s; seen from here a little
                    # less may show of it.
                    if not ("is locked by another user or program" in err and took >= 9):
                        tally["unwaited"] += 1
                elif data in (reference[0], reference[1]):
                    tally["consistent"] += 1
                    plots += 1
                else:
                    tally["torn"] += 1
                    if mixed(data, reference):
                        tally["mixed"] += 1
                    files = data if isinstance(data, dict) else {"": data}
                    for name, text in files.items():
                        torn = "torn%d%s" % (tally["torn"], "-" + name if name else ".DAT")
                        with open(os.path.join(args.work, torn), "wb") as f:
                            f.write(text)

    def writer():
        switch(con, states, readers_done.is_set, args.pause, tally)

    readers = [threading.Thread(target=reader, args=(k,)) for k in range(args.readers)]
    writing = threading.Thread(target=writer)
    for t in readers + [writing]:
        t.start()
    for t in readers:
        t.join()
    readers_done.set()
    writing.join()
    integrity = con.execute("PRAGMA integrity_check").fetchall()
    con.close()

    print("reads %(reads)d, consistent %(consistent)d, failed %(failed)d, torn %(torn)d "
          "(conditions of both states %(mixed)d); "
          "writer commits %(commits)d, writer failures %(writer failures)d" % tally)
    for err, n in sorted(failures.items(), key=lambda e: -e[1]):
        print("  %d x %s" % (n, err))
    ok = True
    if tally["torn"] > 0:
        print("FAILED: %d plots match neither state of the run" % tally["torn"])
        ok = False
    if tally["unwaited"] > 0:
        print("FAILED: %d plots failed otherwise than after the wait for a locked run"
              % tally["unwaited"])
        ok = False
    if tally["commits"] == 0:
        print("FAILED: the writer never committed")
        ok = False
    if integrity != [("ok",)]:
        print("FAILED: the run fails its integrity check: %s" % integrity)
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
