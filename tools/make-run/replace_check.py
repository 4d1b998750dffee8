#!/usr/bin/env python3
"""orvane-make-run against other programs that use its output.

Every check builds runs of the description given (--description) with the
orvane-make-run given (--make-run) in a folder of its own (--work) and opens
them with orvane-plot --list (--plot), the program's own opener.

  kills    builds a new run, or replaces an earlier one (--replace), and
           kills the build at a random moment, --kills times each: the
           output's name must then hold nothing (a new run) or a run that
           opens, never a file that does not; the next build removes what
           the killed ones left beside it.
  readers  two readers open the run again and again while builds replace
           it for --seconds, and on until each reader has read twice and
           two builds are made, however slow they are: every read must
           succeed.
  writer   another program holds a write transaction on the run while a
           build replaces it. The hold is counted from the moment the build
           opens the run to hold it, where its wait for the writer begins
           (it takes the lock before it reads anything), however long the
           build took to get there: with --hold seconds, shorter than the
           wait of an open (10 s), the build waits and the write commits
           before the run is replaced; with --hold-until-given-up the
           writer holds on until the build has ended, which it must do on
           its own after that wait, with "locked by another user or
           program", the run left as the writer made it.

Prints its figures and exits 1 when a check fails.
"""
import argparse
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import threading
import time


def make_run(args, out, replace, **kw):
    command = [args.make_run, args.description, out]
    if replace:
        command.append("--replace")
    return subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, **kw)


def opens(args, run):
    """True when the program's opener takes the run."""
    done = subprocess.run([args.plot, run, "--list"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    return done.returncode == 0, done.stderr.strip()


def build(args, out):
    done = make_run(args, out, True)
    _, err = done.communicate()
    if done.returncode != 0:
        sys.exit("cannot build %s: %s" % (out, err.strip()))


def beside(out):
    """The names in the output's folder that begin with the output's name, or
    are a hidden scratch name made for it."""
    name = os.path.basename(out)
    return sorted(n for n in os.listdir(os.path.dirname(out))
                  if n.startswith(name + ".") or n.lstrip(".").startswith(name + ".orvane-scratch-"))


def has_open(pid, path):
    """Whether the process has the file at path open."""
    target = os.stat(path)
    try:
        fds = os.listdir("/proc/%d/fd" % pid)
    except OSError:
        return False
    for fd in fds:
        try:
            st = os.stat("/proc/%d/fd/%s" % (pid, fd))
        except OSError:
            continue
        if (st.st_dev, st.st_ino) == (target.st_dev, target.st_ino):
            return True
    return False


def opened(child, path):
    """The moment the child opened the file, seen from here; None when it
    ended without opening it."""
    while child.poll() is None:
        if has_open(child.pid, path):
            return time.monotonic()
        time.sleep(0.005)
    return None


def kills(args):
    random.seed(20261216)
    # How long one build takes, so that kills fall anywhere within it.
    out = os.path.join(args.work, "timing.MDB")
    started = time.monotonic()
    build(args, out)
    span = time.monotonic() - started
    failed = 0
    for replace in (False, True):
        bad = 0
        out = os.path.join(args.work, "killed-%s.MDB" % ("replace" if replace else "new"))
        left = 0
        for k in range(args.kills):
            if replace:
                build(args, out)
            elif os.path.exists(out):
                os.remove(out)
            child = make_run(args, out, replace)
            time.sleep(random.uniform(0, span))
            child.send_signal(signal.SIGKILL)
            child.communicate()
            left = max(left, len(beside(out)))
            if not os.path.exists(out):
                if replace:
                    bad += 1
                    print("kill %d: the earlier run is gone" % k)
                continue
            ok, err = opens(args, out)
            if not ok:
                bad += 1
                print("kill %d: %s does not open: %s" % (k, out, err))
        # The next build removes what the killed ones left beside the output.
        build(args, out)
        remaining = beside(out)
        print("%s: %d kills, %d left a file that does not open or no run; up to %d files beside"
              " it, %d after the next build%s"
              % ("--replace" if replace else "new name", args.kills, bad, left, len(remaining),
                 ": " + " ".join(remaining) if remaining else ""))
        failed += bad + len(remaining)
    return failed == 0


def readers(args):
    out = os.path.join(args.work, "read.MDB")
    build(args, out)
    stop = threading.Event()
    tally = {"reads": 0, "failed": 0, "builds": 0, "build failures": 0}
    reads_of = [0, 0]
    lock = threading.Lock()
    messages = []

    def reader(k):
        while not stop.is_set():
            ok, err = opens(args, out)
            with lock:
                tally["reads"] += 1
                reads_of[k] += 1
                if not ok:
                    tally["failed"] += 1
                    messages.append(err)

    threads = [threading.Thread(target=reader, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    # For the time given, and on until each reader has read twice while
    # builds went on, however slow the machine makes them.
    ends = time.monotonic() + args.seconds
    while time.monotonic() < ends or min(reads_of) < 2 or tally["builds"] < 2:
        child = make_run(args, out, True)
        _, err = child.communicate()
        tally["builds"] += 1
        if child.returncode != 0:
            tally["build failures"] += 1
            messages.append(err.strip())
    stop.set()
    for t in threads:
        t.join()
    print(", ".join("%s %d" % item for item in tally.items()))
    for m in sorted(set(messages))[:5]:
        print("  " + m)
    return tally["failed"] == 0 and tally["build failures"] == 0


def writer(args):
    out = os.path.join(args.work, "written.MDB")
    build(args, out)
    before = os.stat(out).st_ino
    con = sqlite3.connect(out, timeout=20, isolation_level=None)
    con.execute("BEGIN IMMEDIATE")
    con.execute("UPDATE File SET Title = 'written by another program'")
    child = make_run(args, out, True)
    waits = opened(child, out)
    err = None
    if args.hold_until_given_up:
        # However long that takes: the build must give up on its own.
        _, err = child.communicate()
    elif waits is not None:
        time.sleep(max(0.0, waits + args.hold - time.monotonic()))
    committed = time.monotonic()
    commit_error = None
    try:
        con.execute("COMMIT")
    except sqlite3.Error as e:
        commit_error = str(e)
    con.close()
    if err is None:
        _, err = child.communicate()
    ended = time.monotonic()
    err = err.strip()
    said = "status %d%s" % (child.returncode, ": " + err if err else "")
    commit = "failed: " + commit_error if commit_error else "succeeded"
    if waits is None:
        print("the build ended with %s without opening the run" % said)
        return False
    if args.hold_until_given_up:
        print("held until the build ended: it ended %.1f s after it opened the run, with %s;"
              " the writer's commit then %s" % (committed - waits, said, commit))
    else:
        print("hold %g s from the build's opening of the run: the writer's commit %s; the build"
              " ended %.1f s after it with %s" % (args.hold, commit, ended - committed, said))
    if commit_error:
        return False
    if not args.hold_until_given_up:
        # The build waited for the commit and then replaced the run.
        return child.returncode == 0 and os.stat(out).st_ino != before and opens(args, out)[0]
    # It gave up after its wait of 10 s (seen from here up to the polls'
    # lag after it began), not at once, and left the run as the writer
    # made it.
    title = sqlite3.connect(out).execute("SELECT Title FROM File").fetchone()[0]
    return (child.returncode == 1 and "is locked by another user or program" in err
            and committed - waits >= 9 and os.stat(out).st_ino == before
            and title == "written by another program")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=["kills", "readers", "writer"])
    parser.add_argument("--make-run", required=True)
    parser.add_argument("--plot", required=True)
    parser.add_argument("--description", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--kills", type=int, default=10)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--hold", type=float, default=2)
    parser.add_argument("--hold-until-given-up", action="store_true")
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    ok = {"kills": kills, "readers": readers, "writer": writer}[args.check](args)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
