#!/usr/bin/env python3
"""orvane-make-run beside the journal of an earlier run.

For a rollback journal and a write-ahead log in turn: another program (a
sqlite3 shell) is killed in the middle of a write to a run, RUN.MDB, which
is then removed, so that only its journal (RUN.MDB-journal) or log
(RUN.MDB-wal) is left. A build of a new RUN.MDB, with and without
--replace, must then be refused with a message naming that file, leave it
byte for byte, make no RUN.MDB and leave no scratch file; and it is
refused before it makes any file in the folder, even for a moment (the
folder is watched through inotify while it runs).

Prints one line per case and exits 1 when a check fails.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

# The shared checks of tools/, imported without leaving compiled files in
# the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from folder_checks import FolderWatch  # noqa: E402

MARKER = ".orvane-scratch-"


def stale(args, folder, mode):
    """Leaves folder/RUN.MDB's journal (mode "delete") or log ("wal") alone."""
    run = os.path.join(folder, "RUN.MDB")
    shutil.copyfile(args.run, run)
    left = run + ("-wal" if mode == "wal" else "-journal")
    shell = subprocess.Popen([args.sqlite3, run], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, bufsize=1)
    # A cache of two pages: the write reaches the file (or the log) before
    # it would commit.
    shell.stdin.write("PRAGMA journal_mode = %s;\nPRAGMA cache_size = 2;\nBEGIN IMMEDIATE;\n"
                      "UPDATE Count SET UnknownCountFactor = UnknownCountFactor + 1;\n"
                      "SELECT 'written';\n" % mode)
    shell.stdin.flush()
    while True:
        line = shell.stdout.readline()
        if not line or line.strip() == "written":
            break
    shell.send_signal(signal.SIGKILL)
    shell.communicate()
    os.remove(run)
    if not os.path.exists(left) or os.path.getsize(left) == 0:
        sys.exit("the killed writer left no %s" % left)
    return run, left


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--make-run", required=True)
    parser.add_argument("--plot", required=True)
    parser.add_argument("--description", required=True)
    parser.add_argument("--run", required=True, help="the earlier run")
    parser.add_argument("--sqlite3", default=shutil.which("sqlite3"))
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    failed = 0
    for mode in ("delete", "wal"):
        for replace in (False, True):
            folder = os.path.join(args.work, "%s-%s" % (mode, "replace" if replace else "new"))
            os.makedirs(folder)
            run, left = stale(args, folder, mode)
            with open(left, "rb") as f:
                before = f.read()
            stamp = os.stat(left).st_mtime_ns
            command = [args.make_run, args.description, run] + (["--replace"] if replace else [])
            watch = FolderWatch(folder)
            done = subprocess.run(command, capture_output=True, text=True)
            made = watch.made()
            faults = []
            if made:
                faults.append("made files before it refused: " + " ".join(sorted(set(made))))
            if done.returncode != 1:
                opened = subprocess.run([args.plot, run, "--list"], capture_output=True, text=True)
                faults.append("exit %d (%s), then the run %s" % (
                    done.returncode, done.stdout.strip(),
                    "opens" if opened.returncode == 0 else "does not open: " +
                    opened.stderr.strip()))
            elif left not in done.stderr:
                faults.append("the message does not name %s: %s" % (left, done.stderr.strip()))
            if not os.path.exists(left):
                faults.append("%s is gone" % os.path.basename(left))
            else:
                with open(left, "rb") as f:
                    if f.read() != before or os.stat(left).st_mtime_ns != stamp:
                        faults.append("%s was changed" % os.path.basename(left))
            if done.returncode == 1 and os.path.exists(run):
                faults.append("a RUN.MDB was made")
            scratch = [n for n in os.listdir(folder) if MARKER in n]
            if scratch:
                faults.append("left " + " ".join(scratch))
            print("make-run %s beside %s: %s" % (
                "--replace" if replace else "new", os.path.basename(left),
                "; ".join(faults) if faults else "refused: " + done.stderr.strip()))
            failed += bool(faults)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
