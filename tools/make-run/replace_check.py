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
           it for --seconds: every read must succeed.
  writer   another program holds a write transaction on the run for
           --hold seconds while a build replaces it: with a short hold the
           build waits and the write commits before the run is replaced;
           with a hold beyond the wait of an open (10 s) the build gives up
           with "locked by another user or program" and the run stays.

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
    lock = threading.Lock()
    messages = []

    def reader():
        while not stop.is_set():
            ok, err = opens(args, out)
            with lock:
                tally["reads"] += 1
                if not ok:
                    tally["failed"] += 1
                    messages.append(err)

    threads = [threading.Thread(target=reader) for _ in range(2)]
    for t in threads:
        t.start()
    ends = time.monotonic() + args.seconds
    while time.monotonic() < ends:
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
    return tally["failed"] == 0 and tally["build failures"] == 0 and tally["reads"] > 0


def writer(args):
    out = os.path.join(args.work, "written.MDB")
    build(args, out)
    before = os.stat(out).st_ino
    con = sqlite3.connect(out, timeout=20, isolation_level=None)
    con.execute("BEGIN IMMEDIATE")
    con.execute("UPDATE File SET Title = 'written by another program'")
    child = make_run(args, out, True)
    time.sleep(args.hold)
    committed = time.monotonic()
    commit_error = None
    try:
        con.execute("COMMIT")
    except sqlite3.Error as e:
        commit_error = str(e)
    con.close()
    _, err = child.communicate()
    ended = time.monotonic()
    err = err.strip()
    print("hold %g s: the writer's commit %s; the build ended %.1f s after it with status %d%s"
          % (args.hold, "failed: " + commit_error if commit_error else "succeeded",
             ended - committed, child.returncode, ": " + err if err else ""))
    if commit_error:
        return False
    if args.hold < 10:
        # The build waited for the commit and then replaced the run.
        return child.returncode == 0 and os.stat(out).st_ino != before and opens(args, out)[0]
    title = sqlite3.connect(out).execute("SELECT Title FROM File").fetchone()[0]
    return (child.returncode == 1 and "is locked by another user or program" in err
            and os.stat(out).st_ino == before and title == "written by another program")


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
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    ok = {"kills": kills, "readers": readers, "writer": writer}[args.check](args)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
