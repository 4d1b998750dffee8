#!/usr/bin/env python3
"""orvane-make-run where it looks for the journal of an earlier run.

A table of output places, each with what must be said: a file of any kind
named RUN.MDB-journal (a regular file, a folder, a symbolic link, one that
leads nowhere) is a journal there and refused as one; a look that fails
is refused with what failed, never as a journal that is there: an output
inside a regular file ("Not a directory") and in a folder the tool may
not search ("Permission denied": run as the user "nobody" when the check
runs as root, who may search any folder). Each case must exit 1, make no
RUN.MDB and leave the folder as it was.

The user "nobody" may not enter the checkout or the build tree (a clone in
a home or a temporary folder of mode 0700): the tool, the data files of its
program folder, the description and the sanitizers' suppressions are
copied into a temporary folder of the check's own that anyone may enter,
and the cases are made there.

Prints one line per case and exits 1 when a check fails.
"""
import argparse
import os
import shutil
import stat
import subprocess
import sys
import tempfile

THERE = ", the journal of an earlier database of that name, is there"
LOOKED = (", where the journal of an earlier database of that name would be, "
          "cannot be looked at (%s)")


def regular(journal):
    with open(journal, "w") as f:
        f.write("pages")


def folder(journal):
    os.mkdir(journal)


def link(journal):
    regular(journal + ".real")
    os.symlink(os.path.basename(journal) + ".real", journal)


def dangling(journal):
    os.symlink("nowhere", journal)


def listing(top):
    found = []
    for root, dirs, files in os.walk(top):
        found += [os.path.relpath(os.path.join(root, n), top) for n in dirs + files]
    return sorted(found)


def readable_by_all(path, mode=0o644):
    os.chmod(path, mode)
    return path


def own_copies(top, make_run, description):
    """The tool with the data files of its program folder, the description
    and the suppressions LSAN_OPTIONS names, copied into top; returns the
    tool's and the description's copies and the sanitizer options that
    name the copied suppressions."""
    program = os.path.join(top, "program")
    os.mkdir(program)
    readable_by_all(program, 0o755)
    source = os.path.dirname(os.path.abspath(make_run))
    for name in os.listdir(source):
        path = os.path.join(source, name)
        mode = os.stat(path).st_mode
        # The other programs of the folder are not needed, only its tables.
        if stat.S_ISREG(mode) and not mode & stat.S_IXUSR:
            readable_by_all(shutil.copy(path, program))
    tool = readable_by_all(shutil.copy(make_run, program), 0o755)
    text = readable_by_all(shutil.copy(description, top))
    env = dict(os.environ)
    options = env.get("LSAN_OPTIONS", "").split(":")
    for i, option in enumerate(options):
        if option.startswith("suppressions="):
            copy = readable_by_all(shutil.copy(option[len("suppressions="):],
                                               os.path.join(top, "lsan.supp")))
            options[i] = "suppressions=" + copy
    if "LSAN_OPTIONS" in env:
        env["LSAN_OPTIONS"] = ":".join(options)
    return tool, text, env


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--make-run", required=True)
    parser.add_argument("--description", required=True)
    args = parser.parse_args()
    top = tempfile.mkdtemp(prefix="orvane-journal-look-")
    try:
        sys.exit(check(top, *own_copies(readable_by_all(top, 0o755), args.make_run,
                                        args.description)))
    finally:
        shutil.rmtree(top, ignore_errors=True)


def check(top, make_run, description, env):
    work = os.path.join(top, "cases")
    os.mkdir(work)
    readable_by_all(work, 0o755)
    as_nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] \
        if os.geteuid() == 0 else []
    failed = 0
    cases = [(name, make, "RUN.MDB", THERE, []) for name, make in
             (("a regular file", regular), ("a folder", folder), ("a symbolic link", link),
              ("a symbolic link that leads nowhere", dangling))]
    cases += [("an output inside a regular file", None, "notes.txt/RUN.MDB",
               LOOKED % "Not a directory", []),
              ("an output in a folder that may not be searched", None, "shut/RUN.MDB",
               LOOKED % "Permission denied", as_nobody)]
    for name, make, output, said, runner in cases:
        case = os.path.join(work, name.replace(" ", "-"))
        os.mkdir(case)
        os.chmod(case, 0o755)
        out = os.path.join(case, output)
        if make:
            make(out + "-journal")
        elif output.startswith("notes.txt"):
            regular(os.path.join(case, "notes.txt"))
        else:
            os.mkdir(os.path.join(case, "shut"))
        before = listing(case)
        if output.startswith("shut"):
            os.chmod(os.path.join(case, "shut"), 0)
        done = subprocess.run(runner + [make_run, description, out],
                              capture_output=True, text=True, env=env)
        if output.startswith("shut"):
            os.chmod(os.path.join(case, "shut"), 0o755)
        wanted = "%s: MakeRun: Database %s is not created: %s-journal%s" % (out, out, out, said)
        problems = []
        if done.returncode != 1:
            problems.append("exit %d" % done.returncode)
        if wanted not in done.stderr:
            problems.append("said %r" % done.stderr.strip())
        if listing(case) != before:
            problems.append("left %s for %s" % (listing(case), before))
        print("%s: %s" % (name, "; ".join(problems) if problems else "refused, saying so"))
        failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    main()
