#!/usr/bin/env python3
"""What orvane-make-run and orvane-plot remove beside their output.

  keep   A user's files named like the output and a few characters
         (RUN.MDB.backup, 001.DAT.notes1 ...) and databases that a sqlite3
         shell is writing (in a transaction it has not committed) beside
         the output, one of them under a name of the tools' own scratch form,
         must all survive a build of a new run, a build with --replace, a
         plot of every condition and a plot of one; the writer's COMMIT must
         then land in its file.
  held   In the folder of each flow that sweeps (a build of a new run, a
         build with --replace, a plot of every condition and of one, and,
         given --program-exe, the program's start on its user data
         folder) lies a claim of the tools' scratch form that nobody holds,
         with files named after it that other processes have open: a
         database a sqlite3 shell writes in BEGIN IMMEDIATE (and so its
         journal), one whose writer is killed after the flow, the database
         of an idle connection, a file held open without a lock, and a
         database whose journal alone is held open. None may be removed; the
         writer's COMMIT must land, and the killed writer's journal must
         roll its rows back. A second claim that nobody has open goes with
         all its files (a database and its journal among them).
  kills  Builds (new and --replace, in turn) and plots of every condition
         are killed at random moments, --kills times each, and each kill is
         followed by one more run: the output must then open (a run) or
         match an unkilled run's files (graph data files), and no scratch
         file may be left.

Prints its figures and exits 1 when a check fails.
"""
import argparse
import contextlib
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


class Shell:
    """A sqlite3 shell on a database, answering between statements."""

    def __init__(self, sqlite3_shell, path):
        self.path = path
        self.shell = subprocess.Popen([sqlite3_shell, path], stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                      text=True, bufsize=1)

    def run(self, statements):
        """Runs statements and waits until the shell has; returns its output."""
        self.shell.stdin.write(statements + "\nSELECT 'done';\n")
        self.shell.stdin.flush()
        lines = []
        while True:
            line = self.shell.stdout.readline()
            if not line or line.strip() == "done":
                return "".join(lines).strip()
            lines.append(line)

    def kill(self):
        self.shell.send_signal(signal.SIGKILL)
        self.shell.communicate()

    def end(self):
        self.shell.communicate(".quit\n", timeout=30)


def database(path):
    """A connection that is closed, not only committed, at the end of a with."""
    return contextlib.closing(sqlite3.connect(path))


def rows(path):
    with database(path) as db:
        return db.execute("SELECT count(*) FROM t WHERE x = 1").fetchone()[0]


def held_case(args, name, folder, target, run_tool):
    """One flow with files other processes have open beside an abandoned
    claim; returns (files removed that another process had open, other
    faults, unheld claims removed with their files)."""
    os.makedirs(folder, exist_ok=True)
    claim = os.path.join(folder, "." + target + MARKER + "Ab4nd0")
    free = os.path.join(folder, "." + target + MARKER + "N0b0dy")
    for c in (claim, free):
        open(c, "w").close()
    for db in ("busy", "killed", "idle", "half"):
        with database(claim + "." + db) as d:
            d.execute("CREATE TABLE t(x, pad)")
            # 300 committed rows that the writers change.
            d.executemany("INSERT INTO t VALUES (0, ?)", [(b"." * 2000,)] * 300)
            d.commit()
    with database(free + ".build") as d:
        d.execute("CREATE TABLE t(x)")
    with open(free + ".build-journal", "wb") as f:
        f.write(b"\0" * 512)
    with open(claim + ".open", "w") as f:
        f.write("held open, no lock\n")
    with open(claim + ".half-journal", "wb") as f:
        f.write(b"\0" * 512)
    shells = {}
    # A cache of two pages: the change reaches the file before its commit,
    # and only the journal can take it back.
    fill = "PRAGMA cache_size = 2; BEGIN IMMEDIATE; UPDATE t SET x = 1;"
    for db in ("busy", "killed"):
        shells[db] = Shell(args.sqlite3, claim + "." + db)
        out = shells[db].run(fill)
        if out:
            sys.exit("%s: the writer of %s: %s" % (name, db, out))
    shells["idle"] = Shell(args.sqlite3, claim + ".idle")
    shells["idle"].run("SELECT count(*) FROM t;")
    plain = [subprocess.Popen(["sleep", "600"], stdin=open(p, "rb"))
             for p in (claim + ".open", claim + ".half-journal")]
    held = [claim + s for s in (".busy", ".busy-journal", ".killed", ".killed-journal",
                                ".idle", ".open", ".half-journal")]
    missing = [p for p in held if not os.path.exists(p)]
    if missing:
        sys.exit("%s: not made: %s" % (name, " ".join(missing)))
    try:
        run_tool()
        gone = [os.path.basename(p) for p in held if not os.path.exists(p)]
        faults = []
        if not os.path.exists(claim + ".half"):
            faults.append("the database whose journal was held open was removed")
        commit = shells["busy"].run("COMMIT;")
        if commit:
            faults.append("the writer's COMMIT said: " + commit)
        shells["killed"].kill()
        if os.path.exists(claim + ".killed"):
            left = rows(claim + ".killed")
            if left:
                faults.append("%d of 300 rows the killed writer never committed stayed" % left)
        if os.path.exists(claim + ".busy") and rows(claim + ".busy") != 300:
            faults.append("the committed rows are not in the file")
        idle = shells["idle"].run("INSERT INTO t VALUES (1, NULL);")
        if idle or not os.path.exists(claim + ".idle") or rows(claim + ".idle") != 1:
            faults.append("the idle connection's write did not land in its file " + idle)
    finally:
        for p in plain:
            p.kill()
            p.wait()
        for s in shells.values():
            if s.shell.poll() is None:
                s.kill()
    left_free = [n for n in os.listdir(folder) if n.startswith(os.path.basename(free))]
    print("%s: %d of %d files other processes had open removed%s%s; the claim nobody had "
          "open %s" % (name, len(gone), len(held), " (" + " ".join(gone) + ")" if gone else "",
                       "".join("; " + f for f in faults),
                       "went with its files" if not left_free else
                       "stayed: " + " ".join(left_free)))
    return len(gone), len(faults), 0 if left_free else 1


def held(args):
    flows = []
    for replace in (False, True):
        name = "make-run " + ("--replace" if replace else "new")
        folder = os.path.join(args.work, "held-" + ("replace" if replace else "new"))

        def build(folder=folder, replace=replace, name=name):
            out = os.path.join(folder, "RUN.MDB")
            if replace:
                shutil.copyfile(args.run, out)
            finished(make_run(args, out, replace), name)

        flows.append((name, folder, "RUN.MDB", build))
    for condition in (None, 5):
        name = "plot " + ("--condition %d" % condition if condition else "--all")
        folder = os.path.join(args.work, "held-plot-%s" % (condition or "all"))
        flows.append((name, folder, "001.DAT",
                      lambda folder=folder, condition=condition, name=name:
                      finished(plot(args, folder, condition), name)))
    if args.program_exe:
        # A copy of the program folder, whose user data folder the start sweeps.
        program = os.path.join(args.work, "program")
        source = os.path.dirname(os.path.abspath(args.program_exe))
        os.makedirs(program)
        for n in os.listdir(source):
            if n != "UserData" and os.path.isfile(os.path.join(source, n)):
                shutil.copy2(os.path.join(source, n), program)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ORVANE_EXIT_AFTER_START="1")
        flows.append(("the program's start", os.path.join(program, "UserData"), "plot.DAT",
                      lambda: subprocess.run([os.path.join(program, "orvane")], env=env,
                                             stdout=subprocess.DEVNULL,
                                             stderr=subprocess.DEVNULL, timeout=120)))
    removed = faults = claims = 0
    for name, folder, target, run_tool in flows:
        r, f, c = held_case(args, name, folder, target, run_tool)
        removed, faults, claims = removed + r, faults + f, claims + c
    print("%d files removed while another process had them open, %d other faults; %d of %d "
          "claims nobody had open removed with their files" % (removed, faults, claims,
                                                                len(flows)))
    return removed == 0 and faults == 0 and claims == len(flows)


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
    parser.add_argument("check", choices=["keep", "held", "kills"])
    parser.add_argument("--make-run", required=True)
    parser.add_argument("--plot", required=True)
    parser.add_argument("--description", required=True)
    parser.add_argument("--run", required=True, help="a run to plot and to replace")
    parser.add_argument("--sqlite3", default=shutil.which("sqlite3"))
    parser.add_argument("--work", required=True)
    parser.add_argument("--kills", type=int, default=10)
    parser.add_argument("--program-exe", help="the program, whose start sweeps (held)")
    args = parser.parse_args()
    if not args.sqlite3:
        sys.exit("no sqlite3 shell")
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    ok = {"keep": keep, "held": held, "kills": kills}[args.check](args)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
