#!/usr/bin/env python3
"""What orvane-make-run and orvane-plot remove beside their output.

  keep   A user's files named like the output and a few characters
         (RUN.MDB.backup, 001.DAT.notes1 ...) and databases that a sqlite3
         shell is writing (in a transaction it has not committed) beside
         the output, one of them under a name of the tools' own scratch form,
         must all survive a build of a new run, a build with --replace, a
         plot of every condition and a plot of one; the writer's COMMIT must
         then land in its file.
  kills  Builds (new and --replace, in turn) and plots of every condition
         are killed at random moments, --kills times each, and each kill is
         followed by one more run: the output must then open (a run) or
         match an unkilled run's files (graph data files), and no scratch
         file may be left.

Prints its figures and exits 1 when a check fails.
"""
import argparse
import fcntl
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

MARKER = ".orvane-scratch-"

RUN_USER_FILES = ["RUN.MDB.backup", "RUN.MDB.v2-old", "RUN.MDB.notes1", "RUN.MDB.backup.MDB",
                  "RUN.MDB.new", "RUN.MDB.compacting", "RUN.MDB.a1B2c3.build"]
PLOT_USER_FILES = ["001.DAT.backup", "003.DAT.notes1", "011.DAT.2026v1", "005.DAT.a1B2c3"]


class Writer:
    """A sqlite3 shell that has begun writing a database and not committed."""

    def __init__(self, sqlite3_shell, path):
        self.path = path
        self.shell = subprocess.Popen([sqlite3_shell, path], stdin=subprocess.PIPE,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                      text=True)
        self.shell.stdin.write("CREATE TABLE IF NOT EXISTS kept(x);\n"
                               "BEGIN;\nINSERT INTO kept VALUES (42);\n")
        self.shell.stdin.flush()
        # Held once another process can no longer lock the file; however
        # long the shell takes to get there, unless it ends first.
        while not self.held():
            if self.shell.poll() is not None:
                sys.exit("the sqlite3 writer of %s ended before it locked it: %s"
                         % (path, self.shell.stderr.read().strip()))
            time.sleep(0.02)

    def held(self):
        try:
            with open(self.path, "r+b") as f:
                try:
                    fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
                except OSError:
                    return True
                fcntl.lockf(f, fcntl.LOCK_UN)
        except FileNotFoundError:
            pass
        return False

    def commit(self):
        """Commits and ends the shell; True when the row is in the file."""
        _, err = self.shell.communicate("COMMIT;\n.quit\n")
        if self.shell.returncode != 0 or err.strip():
            print("the writer of %s: %s" % (self.path, err.strip()))
            return False
        if not os.path.exists(self.path):
            return False
        with sqlite3.connect(self.path) as db:
            return db.execute("SELECT count(*) FROM kept WHERE x = 42").fetchone()[0] == 1


def make_run(args, out, replace):
    command = [args.make_run, args.description, out] + (["--replace"] if replace else [])
    return subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


def plot(args, out, condition=None):
    command = [args.plot, args.run] + (["--condition", str(condition)] if condition else ["--all"])
    return subprocess.Popen(command + ["--out", out], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)


def finished(child, what):
    _, err = child.communicate()
    if child.returncode != 0:
        sys.exit("%s failed: %s" % (what, err.strip()))


def keep_case(args, name, folder, user_files, writers, run_tool):
    os.makedirs(folder)
    for f in user_files:
        with open(os.path.join(folder, f), "w") as out:
            out.write("the user's own\n")
    held = [Writer(args.sqlite3, os.path.join(folder, w)) for w in writers]
    try:
        run_tool()
    finally:
        committed = [w.commit() for w in held]
    gone = [f for f in user_files + writers if not os.path.exists(os.path.join(folder, f))]
    lost = [w.path for w, ok in zip(held, committed) if not ok]
    print("%s: %d of %d user files removed%s; %d of %d writes lost"
          % (name, len(gone), len(user_files) + len(writers),
             " (" + " ".join(gone) + ")" if gone else "", len(lost), len(held)))
    return not gone and not lost


def keep(args):
    ok = True
    run_writers = ["RUN.MDB.wr1tes", "." + "RUN.MDB" + MARKER + "sq1ite"]
    for replace in (False, True):
        name = "make-run " + ("--replace" if replace else "new")
        folder = os.path.join(args.work, "keep-" + ("replace" if replace else "new"))

        def build():
            out = os.path.join(folder, "RUN.MDB")
            if replace:
                shutil.copyfile(args.run, out)
            finished(make_run(args, out, replace), name)

        ok = keep_case(args, name, folder, RUN_USER_FILES, run_writers, build) and ok
    plot_writers = ["001.DAT.wr1tes", "." + "001.DAT" + MARKER + "sq1ite"]
    for condition in (None, 5):
        name = "plot " + ("--condition %d" % condition if condition else "--all")
        folder = os.path.join(args.work, "keep-plot-%s" % (condition or "all"))
        ok = keep_case(args, name, folder, PLOT_USER_FILES, plot_writers,
                       lambda: finished(plot(args, folder, condition), name)) and ok
    return ok


def scratch(folder):
    return sorted(n for n in os.listdir(folder) if MARKER in n)


def opens(args, run):
    done = subprocess.run([args.plot, run, "--list"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    return done.returncode == 0


def graph_files(folder):
    files = {}
    for n in sorted(os.listdir(folder)):
        if n.endswith(".DAT") and MARKER not in n:
            with open(os.path.join(folder, n), "rb") as f:
                files[n] = f.read()
    return files


def timed(start):
    started = time.monotonic()
    finished(start(), "the timing run")
    return time.monotonic() - started


def kills(args):
    random.seed(20261217)
    failed = 0
    folder = os.path.join(args.work, "kill-run")
    os.makedirs(folder)
    out = os.path.join(folder, "RUN.MDB")
    span = timed(lambda: make_run(args, out, True))
    unopenable = left = 0
    for k in range(args.kills):
        replace = k % 2 == 1
        if not replace and os.path.exists(out):
            os.remove(out)
        child = make_run(args, out, replace)
        time.sleep(random.uniform(0, span))
        child.send_signal(signal.SIGKILL)
        child.communicate()
        if os.path.exists(out) and not opens(args, out):
            unopenable += 1
        finished(make_run(args, out, True), "the build after a kill")
        if not opens(args, out):
            unopenable += 1
        if scratch(folder):
            left += 1
            print("after kill %d and the next build: %s" % (k, " ".join(scratch(folder))))
    print("make-run: %d kills, %d left a run that does not open, %d a scratch file after the"
          " next build" % (args.kills, unopenable, left))
    failed += unopenable + left

    reference = os.path.join(args.work, "kill-plot-reference")
    span = timed(lambda: plot(args, reference))
    expected = graph_files(reference)
    folder = os.path.join(args.work, "kill-plot")
    os.makedirs(folder)
    cut = left = 0
    for k in range(args.kills):
        child = plot(args, folder)
        time.sleep(random.uniform(0, span))
        child.send_signal(signal.SIGKILL)
        child.communicate()
        # Whatever the kill left, each graph data file is an earlier one whole.
        cut += sum(1 for n, data in graph_files(folder).items() if expected.get(n) != data)
        finished(plot(args, folder), "the plot after a kill")
        if graph_files(folder) != expected:
            cut += 1
        if scratch(folder):
            left += 1
            print("after kill %d and the next plot: %s" % (k, " ".join(scratch(folder))))
    print("plot: %d kills, %d cut graph data files, %d left a scratch file after the next plot"
          % (args.kills, cut, left))
    failed += cut + left
    return failed == 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=["keep", "kills"])
    parser.add_argument("--make-run", required=True)
    parser.add_argument("--plot", required=True)
    parser.add_argument("--description", required=True)
    parser.add_argument("--run", required=True, help="a run to plot and to replace")
    parser.add_argument("--sqlite3", default=shutil.which("sqlite3"))
    parser.add_argument("--work", required=True)
    parser.add_argument("--kills", type=int, default=10)
    args = parser.parse_args()
    if not args.sqlite3:
        sys.exit("no sqlite3 shell")
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    ok = keep(args) if args.check == "keep" else kills(args)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
