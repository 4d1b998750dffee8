#!/usr/bin/env python3
"""orvane-make-run --replace on names that are not regular files.

Each case puts one kind of file at the output's name: a folder holding a
file, a FIFO, a character device node (/dev/null's numbers), a socket, a
symbolic link to an earlier run and one that leads nowhere. A build with
--replace must be refused with the one line

  OUT: MakeRun: Unable to replace OUT (it is a FIFO)

naming what is there, exit 1 and leave the folder as it was: the same
names, the node of the same kind and identity, a link leading where it
led, the run it leads to byte for byte, nothing added; and it is refused
before the run is built, before any file is made in the folder even for a
moment (the folder is watched through inotify while it runs). Without
--replace each of them is a name taken, a link that leads nowhere too:
refused with "OUT already exists (give --replace to replace it)", again
before any file is made. A regular file (an earlier run, a file that is no
database) is replaced by a run that opens.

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
from folder_checks import FolderWatch, snapshot  # noqa: E402


def make_folder(path, args):
    os.mkdir(path)
    with open(os.path.join(path, "notes.txt"), "w") as f:
        f.write("kept\n")


def make_device(path, args):
    os.mknod(path, stat.S_IFCHR | 0o600, os.makedev(1, 3))


def make_socket(path, args):
    # A socket's name is short; it is bound from inside its folder.
    here = os.getcwd()
    os.chdir(os.path.dirname(path))
    try:
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.bind(os.path.basename(path))
        s.close()
    finally:
        os.chdir(here)


def make_link(path, args):
    run = os.path.join(os.path.dirname(path), "EARLIER.MDB")
    build(args, run)
    os.symlink("EARLIER.MDB", path)


def make_dangling(path, args):
    os.symlink("NOWHERE.MDB", path)


def make_run(path, args):
    build(args, path)


def make_text(path, args):
    with open(path, "w") as f:
        f.write("not a database\n")


# name, how the name is made, what the refusal calls it (None: replaced).
CASES = [
    ("folder", make_folder, "a folder"),
    ("fifo", lambda path, args: os.mkfifo(path), "a FIFO"),
    ("device", make_device, "a character device"),
    ("socket", make_socket, "a socket"),
    ("link", make_link, "a symbolic link"),
    ("dangling-link", make_dangling, "a symbolic link"),
    ("earlier-run", make_run, None),
    ("other-file", make_text, None),
]


def build(args, out, *more):
    return subprocess.run([args.make_run, args.description, out] + list(more),
                          capture_output=True, text=True, timeout=60)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--make-run", required=True)
    parser.add_argument("--plot", required=True)
    parser.add_argument("--description", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    failed = 0
    for name, make, what in CASES:
        folder = os.path.join(args.work, name)
        os.makedirs(folder)
        out = os.path.join(folder, "RUN.MDB")
        try:
            make(out, args)
        except PermissionError as e:
            print("%s: not made here (%s), not checked" % (name, e))
            continue
        before = snapshot(folder)
        watch = FolderWatch(folder)
        done = build(args, out, "--replace")
        made = watch.made()
        faults = []
        if what is None:
            opened = subprocess.run([args.plot, out, "--list"], capture_output=True, text=True)
            if done.returncode != 0 or not os.path.isfile(out) or os.path.islink(out):
                faults.append("exit %d: %s" % (done.returncode, done.stderr.strip()))
            elif opened.returncode != 0:
                faults.append("the run does not open: " + opened.stderr.strip())
            if sorted(os.listdir(folder)) != sorted(before):
                faults.append("the folder holds " + " ".join(sorted(os.listdir(folder))))
        else:
            said = "%s: MakeRun: Unable to replace %s (it is %s)\n" % (out, out, what)
            if done.returncode != 1:
                faults.append("exit %d" % done.returncode)
            if done.stderr != said:
                faults.append("said %r, not %r" % (done.stderr, said))
            if done.stdout:
                faults.append("printed %r" % done.stdout)
            if made:
                faults.append("made files before it refused: " + " ".join(sorted(set(made))))
            after = snapshot(folder)
            if after != before:
                changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
                faults.append("changed " + " ".join(changed))
        print("%s: %s" % (name, "; ".join(faults) if faults else
                          ("replaced" if what is None else "refused: " + done.stderr.strip())))
        failed += bool(faults)
        if what is None:
            continue
        # Without --replace: a name taken, refused before anything is made.
        before = snapshot(folder)
        watch = FolderWatch(folder)
        done = build(args, out)
        made = watch.made()
        faults = []
        said = "orvane-make-run: %s already exists (give --replace to replace it)\n" % out
        if done.returncode != 1:
            faults.append("exit %d" % done.returncode)
        if done.stderr != said:
            faults.append("said %r, not %r" % (done.stderr, said))
        if made:
            faults.append("made files before it refused: " + " ".join(sorted(set(made))))
        if snapshot(folder) != before:
            faults.append("changed the folder")
        print("%s without --replace: %s" % (name, "; ".join(faults) if faults else
                                            "refused: " + done.stderr.strip()))
        failed += bool(faults)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
