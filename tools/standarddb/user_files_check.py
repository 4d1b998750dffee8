#!/usr/bin/env python3
"""What the standard database builder leaves beside its output.

Each case lays out a folder, runs the builder on folder/STANDARD.MDB and
checks what it holds after:

  user-file       a user's STANDARD.MDB.new (and STANDARD.MDB.old) beside
                  the output: the build succeeds, the database holds as
                  many standards as the builder said, the user's files
                  stay byte for byte and nothing else is added.
  user-file-again the same with an earlier STANDARD.MDB, which is replaced.
  stale-journal   a journal (STANDARD.MDB-journal) or write-ahead log
  stale-wal       (STANDARD.MDB-wal) of an earlier database, which is gone,
                  and a user's STANDARD.MDB.new: the build is refused in
                  one line naming the journal, and the folder is left
                  exactly as it was (no STANDARD.MDB, no scratch file, no
                  finished database under any other name).

Prints one line per case and exits 1 when a check fails.
"""
import argparse
import os
import re
import shutil
import sqlite3
import subprocess
import sys

USER_TEXT = b"my own notes, not a database\n"


def snapshot(folder):
    """Every name in folder with its bytes."""
    seen = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            seen[name] = f.read()
    return seen


def difference(before, after):
    """What was added, removed or rewritten between two snapshots."""
    said = []
    for what, names in (("added", set(after) - set(before)), ("removed", set(before) - set(after)),
                        ("rewrote", {n for n in set(before) & set(after) if before[n] != after[n]})):
        if names:
            said.append("%s %s" % (what, " ".join(sorted(names))))
    return ", ".join(said)


def standards_in(path):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        return db.execute("SELECT count(*) FROM Standard").fetchone()[0]
    finally:
        db.close()


# name, the files laid out (name: bytes, None for an earlier database),
# the companion left by an earlier database (None: the build succeeds).
CASES = [
    ("user-file", {"STANDARD.MDB.new": USER_TEXT, "STANDARD.MDB.old": USER_TEXT}, None),
    ("user-file-again", {"STANDARD.MDB": None, "STANDARD.MDB.new": USER_TEXT}, None),
    ("stale-journal", {"STANDARD.MDB.new": USER_TEXT}, "STANDARD.MDB-journal"),
    ("stale-wal", {"STANDARD.MDB.new": USER_TEXT}, "STANDARD.MDB-wal"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--standarddb", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    failed = 0
    for name, files, journal in CASES:
        folder = os.path.join(args.work, name)
        os.makedirs(folder)
        out = os.path.join(folder, "STANDARD.MDB")
        build = [args.standarddb, "--data", args.data, "--out", out]
        for file, text in files.items():
            if text is None:
                subprocess.run(build, check=True, capture_output=True)
            else:
                with open(os.path.join(folder, file), "wb") as f:
                    f.write(text)
        if journal:
            with open(os.path.join(folder, journal), "wb") as f:
                f.write(b"left by a writer that was killed" * 64)
        before = snapshot(folder)
        done = subprocess.run(build, capture_output=True, text=True, timeout=120)
        after = snapshot(folder)
        faults = []
        kept = {k: v for k, v in before.items() if k != "STANDARD.MDB"}
        if journal is None:
            said = re.fullmatch(re.escape(out) + r": (\d+) standards\n", done.stdout)
            if done.returncode != 0 or not said:
                faults.append("exit %d: %s%s" % (done.returncode, done.stdout, done.stderr))
            elif standards_in(out) != int(said.group(1)):
                faults.append("%s holds %d standards, not %s" % (
                    os.path.basename(out), standards_in(out), said.group(1)))
            others = {k: v for k, v in after.items() if k != "STANDARD.MDB"}
            if others != kept:
                faults.append(difference(kept, others))
        else:
            if done.returncode != 1:
                faults.append("exit %d" % done.returncode)
            lines = done.stderr.splitlines()
            if len(lines) != 1 or os.path.join(folder, journal) not in lines[0]:
                faults.append("the message does not name the journal alone: %r" % done.stderr)
            if after != before:
                faults.append(difference(before, after))
        print("%s: %s" % (name, "; ".join(faults) if faults else
                          (done.stdout or done.stderr).strip()))
        failed += bool(faults)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
