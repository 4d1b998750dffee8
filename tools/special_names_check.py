#!/usr/bin/env python3
"""Runs named as the database engine names its own special files.

A relative run name is a file in the folder the tool is started in,
whatever it spells: "file:x.MDB" is no URI (which would name x.MDB, or with
options none at all) and ":memory:" no database in memory. For each name
orvane-make-run builds the run in a fresh folder (beside a decoy run of the
name a URI would reach, which must stay as it was), builds it again with
--replace, and orvane-plot lists its conditions and plots them: the run
holds the description's one condition, Si ka, and the graph data file
names the run by its absolute path in a header of one line, however the
name is spelt.

Exits 1 with what failed.
"""
import argparse
import os
import shutil
import subprocess
import sys

# (name, the file a URI reading of it would open instead, or None); the
# last two put a line break and quotes into the graph data file's header.
NAMES = [
    ("file:x.MDB", "x.MDB"),
    (":memory:", None),
    ("file:y.MDB?mode=memory", "y.MDB"),
    ("line\nbreak.MDB", None),
    ('say "hi"\\.MDB', None),
]


def quoted(text):
    """A field of the header as the graph data file writes it: a backslash
    and a quote after a backslash, a control character as \\x and two hex
    digits, between double quotes."""
    out = ""
    for c in text:
        if c in '\\"':
            out += "\\" + c
        elif ord(c) < 32 or ord(c) == 127:
            out += "\\x%02X" % ord(c)
        else:
            out += c
    return '"' + out + '"'


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True)


def check(args, name, decoy, failures):
    work = os.path.join(args.work, "".join(c if c.isalnum() else "_" for c in name))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    decoy_bytes = None
    if decoy:
        shutil.copyfile(args.decoy, os.path.join(work, decoy))
        with open(os.path.join(work, decoy), "rb") as f:
            decoy_bytes = f.read()

    def fail(what, done=None):
        detail = "" if done is None else f" (status {done.returncode}: {done.stderr.strip()})"
        failures.append(f"{name!r}: {what}{detail}")

    for extra in ([], ["--replace"]):
        done = run([args.make_run, args.description, name] + extra, work)
        if done.returncode != 0:
            return fail("orvane-make-run " + " ".join([name] + extra) + " failed", done)
    expected = sorted([name] + ([decoy] if decoy else []))
    if sorted(os.listdir(work)) != expected:
        return fail(f"the folder holds {sorted(os.listdir(work))}, not {expected}")
    if decoy:
        with open(os.path.join(work, decoy), "rb") as f:
            if f.read() != decoy_bytes:
                return fail(f"{decoy} was changed")

    done = run([args.plot, name, "--list"], work)
    if done.returncode != 0 or done.stdout != "1  Si ka 1 TAP 15\n":
        return fail(f"--list gave {done.stdout!r}", done)
    done = run([args.plot, name, "--all", "--out", "out"], work)
    if done.returncode != 0:
        return fail("--all failed", done)
    with open(os.path.join(work, "out", "001.DAT"), "rb") as f:
        lines = f.read().split(b"\r\n")
    header = (quoted(os.path.join(work, name)) + ' "Si" "ka" "1" "TAP" "40" "15"').encode()
    if lines[0] != header or len(lines) != 4 or any(b"\n" in l or b"\r" in l for l in lines):
        return fail(f"the graph data file reads {lines!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--make-run", required=True)
    parser.add_argument("--plot", required=True)
    parser.add_argument("--description", required=True)
    parser.add_argument("--decoy", required=True, help="a run of other conditions")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    args.work = os.path.abspath(args.work)
    args.description = os.path.abspath(args.description)
    args.decoy = os.path.abspath(args.decoy)
    failures = []
    for name, decoy in NAMES:
        check(args, name, decoy, failures)
    for line in failures:
        print(line)
    print(f"{len(NAMES) - len(failures)} of {len(NAMES)} names built, read and plotted as files")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
