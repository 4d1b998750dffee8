#!/usr/bin/env python3
"""The standard database builder beside the journal of an earlier database.

For a rollback journal and a write-ahead log in turn: a folder holds only
STANDARD.MDB-journal (or STANDARD.MDB-wal), left when a program writing an
earlier STANDARD.MDB there was killed and the file was then removed. The
database engine would play it into a new file of that name, so a build of
STANDARD.MDB there must be refused with a message naming that file, leave
it byte for byte and make no STANDARD.MDB; and it is refused before it
builds, before it makes any file in the folder even for a moment (the
folder is watched through inotify while it runs).

Prints one line per case and exits 1 when a check fails.
"""
import argparse
import os
import shutil
import subprocess
import sys

# The shared checks of tools/, imported without leaving compiled files in
# the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from folder_checks import FolderWatch  # noqa: E402


# The header of a journal whose write had begun to change its database,
# then some of the pages it holds.
JOURNAL = b"\xd9\xd5\x05\xf9\x20\xa1\x63\xd7" + b"\x00" * 20 + b"pages"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--builder", required=True)
    parser.add_argument("--data", required=True, help="the standards' compositions")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    failed = 0
    for suffix in ("-journal", "-wal"):
        folder = os.path.join(args.work, suffix.lstrip("-"))
        os.makedirs(folder)
        out = os.path.join(folder, "STANDARD.MDB")
        left = out + suffix
        with open(left, "wb") as f:
            f.write(JOURNAL)
        watch = FolderWatch(folder)
        done = subprocess.run([args.builder, "--data", args.data, "--out", out],
                              capture_output=True, text=True)
        made = watch.made()
        faults = []
        if made:
            faults.append("made files before it refused: " + " ".join(sorted(set(made))))
        if done.returncode == 0:
            faults.append("exit 0 (%s)" % done.stdout.strip())
        elif left not in done.stderr:
            faults.append("the message does not name %s: %s" % (left, done.stderr.strip()))
        if os.path.exists(out):
            faults.append("a STANDARD.MDB was made")
        if not os.path.exists(left):
            faults.append("%s is gone" % os.path.basename(left))
        else:
            with open(left, "rb") as f:
                if f.read() != JOURNAL:
                    faults.append("%s was changed" % os.path.basename(left))
        print("standard database beside %s: %s" % (
            os.path.basename(left), "; ".join(faults) if faults else
            "refused: " + done.stderr.strip()))
        failed += bool(faults)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
