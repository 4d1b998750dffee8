#!/usr/bin/env python3
"""A generator of the build on a full file system.

  full_fs_check.py --expect NAME=REFERENCE ... --sizes K ... -- COMMAND ...

Runs COMMAND (each "{out}" in it replaced by the output folder) with its
output folder on a file system of K kibibytes (a tmpfs mounted in a mount
namespace of this check's own, so that no mount outlives it), for each K:

  - where the outputs do not fit, the command must fail (exit status not 0,
    which fails the build) and say on standard error which file it could
    not write ("{out}/NAME") and why ("No space left on device", or the
    database engine's "database or disk is full"), never a scratch file's
    name;
  - whatever it ends with, each output NAME in the folder is REFERENCE
    byte for byte (the file the build made) or absent: no short file, no
    scratch file left; a database (with --tables) holds the rows of
    REFERENCE in those tables, which leaves out the dates of its making;
  - where they fit (the largest K given must be such a size), the command
    succeeds and every output is its REFERENCE.

An earlier output is put in the folder first (the first NAME, as the build
made it) so that a failing run must leave it whole or replace it whole.
Mounting needs root; where it is refused the check is skipped (exit 77)
saying why. Prints one line per size and exits 1 when a check fails.
"""
import argparse
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

MARKER = ".orvane-scratch-"
SKIP = 77


def same(args, made, reference):
    """Whether the file made is the reference: its bytes, or a database's rows."""
    if not args.tables:
        with open(made, "rb") as f, open(reference, "rb") as r:
            return f.read() == r.read()

    def rows(path):
        db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
        try:
            if db.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
                return None
            return {t: sorted(db.execute('SELECT * FROM "%s"' % t).fetchall(), key=repr)
                    for t in args.tables}
        except sqlite3.DatabaseError:
            return None
        finally:
            db.close()
    return rows(made) is not None and rows(made) == rows(reference)


def check_size(args, size, out):
    """Runs the command into out on a tmpfs of size KiB; the faults found."""
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dk,mode=0755" % size, "tmpfs", out],
                   check=True)
    try:
        first, reference = args.expect[0]
        shutil.copyfile(reference, os.path.join(out, first))
        command = [word.replace("{out}", out) for word in args.command]
        done = subprocess.run(command, capture_output=True, text=True, timeout=600)
        faults = []
        names = sorted(os.listdir(out))
        scratch = [n for n in names if MARKER in n]
        if scratch:
            faults.append("left " + " ".join(scratch))
        for name, reference in args.expect:
            path = os.path.join(out, name)
            if not os.path.exists(path):
                if done.returncode == 0:
                    faults.append("%s was not written" % name)
                continue
            if not same(args, path, reference):
                faults.append("%s holds %d bytes, not the whole file (%d bytes)" % (
                    name, os.path.getsize(path), os.path.getsize(reference)))
        if done.returncode == 0:
            return faults, "fits: every output whole"
        said = done.stderr
        named = [name for name, _ in args.expect if os.path.join(out, name) in said]
        if not named:
            faults.append("standard error names no output: %r" % said)
        if "No space left on device" not in said and "database or disk is full" not in said:
            faults.append("standard error does not say the disk is full: %r" % said)
        if MARKER in said:
            faults.append("standard error names a scratch file: %r" % said)
        return faults, "failed (exit %d) naming %s" % (done.returncode, " ".join(named))
    finally:
        subprocess.run(["umount", out], check=False)


def inside(args):
    """In the check's own mount namespace: every size in turn."""
    failed = 0
    work = tempfile.mkdtemp(prefix="orvane-full-fs-")
    try:
        for size in args.sizes:
            out = os.path.join(work, "out-%d" % size)
            os.makedirs(out)
            faults, what = check_size(args, size, out)
            if size == max(args.sizes) and not what.startswith("fits"):
                faults.append("the largest size given must hold every output")
            print("%d KiB: %s" % (size, "; ".join(faults) if faults else what))
            failed += bool(faults)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--expect", action="append", required=True,
                        type=lambda text: tuple(text.split("=", 1)))
    parser.add_argument("--sizes", type=int, nargs="+", required=True)
    parser.add_argument("--tables", type=lambda text: text.split(","), default=None,
                        help="the outputs are databases: compare the rows of these tables")
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if args.command and args.command[0] == "--":
        args.command = args.command[1:]
    if args.inside:
        sys.exit(inside(args))
    unshare = shutil.which("unshare")
    if os.geteuid() != 0 or not unshare:
        print("skipped: mounting a small file system needs root and unshare")
        sys.exit(SKIP)
    probe = subprocess.run([unshare, "--mount", "--propagation", "private", "sh", "-c",
                            "d=$(mktemp -d) && mount -t tmpfs -o size=4k tmpfs \"$d\" && "
                            "umount \"$d\" && rmdir \"$d\""],
                           capture_output=True, text=True)
    if probe.returncode != 0:
        print("skipped: a tmpfs cannot be mounted here: " + probe.stderr.strip())
        sys.exit(SKIP)
    own = [sys.executable, os.path.abspath(__file__), "--inside", "--sizes"]
    own += [str(s) for s in args.sizes]
    for name, reference in args.expect:
        own += ["--expect", "%s=%s" % (name, reference)]
    if args.tables:
        own += ["--tables", ",".join(args.tables)]
    done = subprocess.run([unshare, "--mount", "--propagation", "private"] + own + ["--"] +
                          args.command)
    sys.exit(done.returncode)


if __name__ == "__main__":
    main()
