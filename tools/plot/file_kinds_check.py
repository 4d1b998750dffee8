#!/usr/bin/env python3
"""orvane-plot --out onto names that are not regular files.

Each case puts one kind of file at OUT/003.DAT, the graph data file of
condition 3: a folder holding a file, a FIFO, a character device node
(/dev/null's numbers), a block device node, a socket, a symbolic link to an
earlier graph data file and one that leads nowhere. A plot of condition 3
into OUT must be refused with the one line

  orvane-plot: Unable to write OUT/003.DAT (it is a FIFO)

naming what is there, exit 1 and leave the folder as it was: the same
names, the node of the same kind and identity, a link leading where it
led, the file it leads to byte for byte, and no scratch file. A regular
file there is replaced by the new graph data file.

Prints one line per case and exits 1 when a check fails.
"""
import argparse
import os
import shutil
import socket
import stat
import subprocess
import sys

# The shared checks of tools/, imported without leaving compiled files in
# the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from folder_checks import snapshot  # noqa: E402

MARKER = ".orvane-scratch-"


def make_folder(path):
    os.mkdir(path)
    with open(os.path.join(path, "notes.txt"), "w") as f:
        f.write("kept\n")


def make_socket(path):
    # A socket's name is short; it is bound from inside its folder.
    here = os.getcwd()
    os.chdir(os.path.dirname(path))
    try:
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.bind(os.path.basename(path))
        s.close()
    finally:
        os.chdir(here)


def make_link(path):
    earlier = os.path.join(os.path.dirname(path), "EARLIER.DAT")
    with open(earlier, "w") as f:
        f.write("an earlier graph data file\n")
    os.symlink("EARLIER.DAT", path)


def make_text(path):
    with open(path, "w") as f:
        f.write("an earlier graph data file\n")


# name, how the name is made, what the refusal calls it (None: replaced).
CASES = [
    ("folder", make_folder, "a folder"),
    ("fifo", os.mkfifo, "a FIFO"),
    ("character-device", lambda p: os.mknod(p, stat.S_IFCHR | 0o600, os.makedev(1, 3)),
     "a character device"),
    ("block-device", lambda p: os.mknod(p, stat.S_IFBLK | 0o600, os.makedev(7, 250)),
     "a block device"),
    ("socket", make_socket, "a socket"),
    ("link", make_link, "a symbolic link"),
    ("dangling-link", lambda p: os.symlink("NOWHERE.DAT", p), "a symbolic link"),
    ("regular-file", make_text, None),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--plot", required=True)
    parser.add_argument("--run", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    failed = 0
    for name, make, what in CASES:
        folder = os.path.join(args.work, name)
        os.makedirs(folder)
        target = os.path.join(folder, "003.DAT")
        try:
            make(target)
        except PermissionError as e:
            print("%s: not made here (%s), not checked" % (name, e))
            continue
        before = snapshot(folder)
        try:
            done = subprocess.run([args.plot, args.run, "--condition", "3", "--out", folder],
                                  capture_output=True, text=True, timeout=60)
        except subprocess.TimeoutExpired:
            print("%s: orvane-plot did not end within 60 s" % name)
            failed += 1
            continue
        faults = []
        if what is None:
            if done.returncode != 0:
                faults.append("exit %d: %s" % (done.returncode, done.stderr.strip()))
            with open(target, "rb") as f:
                if not f.read().startswith(b'"'):
                    faults.append("003.DAT is not the new graph data file")
        else:
            said = "orvane-plot: Unable to write %s (it is %s)\n" % (target, what)
            if done.returncode != 1:
                faults.append("exit %d" % done.returncode)
            if done.stderr != said:
                faults.append("said %r, not %r" % (done.stderr, said))
            if done.stdout != "3  Si ka 1 TAP 15\n":
                faults.append("printed %r" % done.stdout)
            after = snapshot(folder)
            if after != before:
                changed = sorted(k for k in set(before) | set(after)
                                 if before.get(k) != after.get(k))
                faults.append("changed " + " ".join(changed))
        scratch = [n for n in os.listdir(folder) if MARKER in n]
        if scratch:
            faults.append("left " + " ".join(scratch))
        print("%s: %s" % (name, "; ".join(faults) if faults else
                          ("replaced" if what is None else "refused: " + done.stderr.strip())))
        failed += bool(faults)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
