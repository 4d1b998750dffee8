#!/usr/bin/env python3
"""orvane-make-run on output names of every length in a range (--from,
--to, counted with .MDB): each either builds a run that opens, or is
refused with "is too long for its scratch file by N characters", N being
how far the longest scratch name (the claim, 23 characters more than the
name, and .build-journal, 14 more) passes the folder's limit of a name.

Prints one line per kind of outcome and exits 1 when a name fails
otherwise, or builds nothing and says less.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

SCRATCH_EXTRA = 23 + len(".build-journal")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--make-run", required=True)
    parser.add_argument("--plot", required=True)
    parser.add_argument("--description", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--from", dest="first", type=int, default=180)
    parser.add_argument("--to", dest="last", type=int, default=240)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    limit = os.pathconf(args.work, "PC_NAME_MAX")
    built, refused, failed = [], [], []
    for length in range(args.first, args.last + 1):
        out = os.path.join(args.work, "n" * (length - 4) + ".MDB")
        done = subprocess.run([args.make_run, args.description, out], capture_output=True,
                              text=True)
        over = length + SCRATCH_EXTRA - limit
        said = re.search(r"is too long for its scratch file by (\d+) characters", done.stderr)
        if done.returncode == 0:
            opened = subprocess.run([args.plot, out, "--list"], capture_output=True, text=True)
            if opened.returncode == 0:
                built.append(length)
            else:
                failed.append("%d: built, but does not open: %s" % (length, opened.stderr.strip()))
        elif said and int(said.group(1)) == over and over > 0:
            refused.append(length)
        else:
            failed.append("%d: %s" % (length, done.stderr.strip().replace(out, "OUT")[-160:]))
        if os.path.exists(out):
            os.remove(out)
        left = os.listdir(args.work)
        if left:
            failed.append("%d: left %s" % (length, " ".join(n[-40:] for n in left)))
            for n in left:
                os.remove(os.path.join(args.work, n))

    def span(lengths):
        return "%d to %d" % (lengths[0], lengths[-1]) if lengths else "none"

    print("built: %s; refused by how many characters too long: %s; failed otherwise: %d"
          % (span(built), span(refused), len(failed)))
    for f in failed:
        print("  " + f)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
