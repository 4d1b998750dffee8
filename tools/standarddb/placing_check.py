#!/usr/bin/env python3
"""Where the standard database builder puts its file, and what it removes.

  earlier-with-journal  an earlier STANDARD.MDB that a program (a sqlite3
                        shell) was writing when it was killed, its journal
                        STANDARD.MDB-journal beside it: the earlier file's
                        interrupted write is rolled back and the file
                        replaced. The build succeeds, the folder then holds
                        the new STANDARD.MDB alone, holding row for row
                        the standards a build into an empty folder holds,
                        as many as the builder said.
  abandoned-claim       what a killed build left: its claim
                        .STANDARD.MDB.orvane-scratch- and six characters,
                        that no process has open, and the database it was
                        building under it (".build"), beside a user's
                        STANDARD.MDB.notes: the next build removes the
                        claim and its file, keeps the user's file, and
                        succeeds.

Prints one line per case and exits 1 when a check fails.
"""
import argparse
import os
import shutil
import signal
import sqlite3
import subprocess
import sys

MARKER = ".orvane-scratch-"


def build(args, out):
    return subprocess.run([args.builder, "--data", args.data, "--out", out],
                          capture_output=True, text=True, timeout=300)


def standards_in(path):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        return db.execute("SELECT count(*) FROM Standard").fetchone()[0]
    finally:
        db.close()


def contents(path):
    """Every row of the standards and their elements (the other tables hold
    the dates of the build)."""
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        return {t: sorted(db.execute('SELECT * FROM "%s"' % t).fetchall(), key=repr)
                for t in ("Standard", "Element")}
    finally:
        db.close()


def killed_writer(args, out):
    """Leaves out with a hot journal: a sqlite3 shell killed in mid-write."""
    shell = subprocess.Popen([args.sqlite3, out], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, bufsize=1)
    # A cache of two pages: the write reaches the file before it would commit.
    shell.stdin.write("PRAGMA journal_mode = delete;\nPRAGMA cache_size = 2;\nBEGIN IMMEDIATE;\n"
                      "UPDATE Element SET Percent = Percent + 1;\n"
                      "DELETE FROM Standard;\nSELECT 'written';\n")
    shell.stdin.flush()
    while True:
        line = shell.stdout.readline()
        if not line or line.strip() == "written":
            break
    shell.send_signal(signal.SIGKILL)
    shell.communicate()
    journal = out + "-journal"
    if not os.path.exists(journal) or os.path.getsize(journal) == 0:
        sys.exit("the killed writer left no %s" % journal)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--builder", required=True)
    parser.add_argument("--data", required=True, help="the standards' compositions")
    parser.add_argument("--sqlite3", default=shutil.which("sqlite3"))
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    fresh = os.path.join(args.work, "fresh")
    os.makedirs(fresh)
    first = build(args, os.path.join(fresh, "STANDARD.MDB"))
    if first.returncode != 0:
        sys.exit("a build into an empty folder fails: " + first.stderr.strip())
    whole = contents(os.path.join(fresh, "STANDARD.MDB"))
    failed = 0
    for case in ("earlier-with-journal", "abandoned-claim"):
        folder = os.path.join(args.work, case)
        os.makedirs(folder)
        out = os.path.join(folder, "STANDARD.MDB")
        kept = {}
        if case == "earlier-with-journal":
            shutil.copyfile(os.path.join(fresh, "STANDARD.MDB"), out)
            killed_writer(args, out)
        else:
            claim = os.path.join(folder, ".STANDARD.MDB" + MARKER + "Ab12Cd")
            open(claim, "wb").close()
            shutil.copyfile(os.path.join(fresh, "STANDARD.MDB"), claim + ".build")
            kept["STANDARD.MDB.notes"] = b"my own notes\n"
        for name, data in kept.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        done = build(args, out)
        faults = []
        if done.returncode != 0:
            faults.append("exit %d: %s" % (done.returncode, done.stderr.strip()))
        else:
            said = "%s: %d standards\n" % (out, standards_in(out))
            if done.stdout != said:
                faults.append("printed %r, not %r" % (done.stdout, said))
            if contents(out) != whole:
                faults.append("STANDARD.MDB does not hold what a fresh build holds")
        names = sorted(os.listdir(folder))
        if names != sorted(["STANDARD.MDB"] + list(kept)):
            faults.append("the folder holds " + " ".join(names))
        for name, data in kept.items():
            with open(os.path.join(folder, name), "rb") as f:
                if f.read() != data:
                    faults.append("%s was changed" % name)
        print("%s: %s" % (case, "; ".join(faults) if faults else done.stdout.strip()))
        failed += bool(faults)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
