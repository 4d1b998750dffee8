#!/usr/bin/env python3
"""orvane-make-run on descriptions whose text is not what a description is.

Each case is the smallest run (small.run) written in some encoding or with
some line ends: text that is not UTF-8 with LF or CR LF line ends must be
refused in one line that says what is wrong and where, and no run made;
the UTF-8 text an editor may save (CR LF, characters beyond ASCII, one
byte-order mark) must build a run that lists its one condition.

Prints one line per case and exits 1 when a case fails.
"""
import argparse
import os
import shutil
import subprocess
import sys

UTF16 = "the description is UTF-16 text; descriptions are UTF-8 text"
CR_ALONE = "the line ends in a carriage return alone (CR); lines end in LF or CR LF"
MARK = b"\xef\xbb\xbf"


def cases(small):
    text = small.encode()
    lines = small.split("\n")
    no_comment = "\n".join(lines[1:])
    named = lambda name: text.replace(b'"Si metal"', name)
    return [
        # (case, the description's bytes, the refusal after "Line n: ", or
        # None for a description that builds)
        ("every byte from 0x00 to 0xFF", bytes(range(256)),
         # 0x0B to 0x7F are the 117 characters before 0x80 on line 2.
         "Line 2: the description is not UTF-8 text (byte 0x80 in column 118)"),
        ("a Latin-1 name", named('"Si m\u00e9tal"'.encode("latin-1")),
         "Line 3: the description is not UTF-8 text (byte 0xE9 in column 27)"),
        # "é" is one character of two bytes before the cut one.
        ("a UTF-8 character cut short", named('"Si m\u00e9tal'.encode() + b'\xc3"'),
         "Line 3: the description is not UTF-8 text (byte 0xC3 in column 31)"),
        ("an overlong slash", b"# \xc0\xaf\n" + text,
         "Line 1: the description is not UTF-8 text (byte 0xC0 in column 3)"),
        ("a surrogate", named(b'"Si \xed\xa0\x80"'),
         "Line 3: the description is not UTF-8 text (byte 0xED in column 26)"),
        ("a code point beyond U+10FFFF", named(b'"Si \xf4\x90\x80\x80"'),
         "Line 3: the description is not UTF-8 text (byte 0xF4 in column 26)"),
        ("two byte-order marks", MARK + MARK + text,
         "Line 1: a second byte-order mark (U+FEFF) follows the first; a description may begin "
         "with one"),
        ("UTF-16 little-endian with a mark", b"\xff\xfe" + small.encode("utf-16-le"),
         "Line 1: " + UTF16),
        ("UTF-16 big-endian with a mark", b"\xfe\xff" + small.encode("utf-16-be"),
         "Line 1: " + UTF16),
        ("UTF-16 little-endian without a mark", small.encode("utf-16-le"), "Line 1: " + UTF16),
        ("UTF-16 big-endian without a mark", no_comment.encode("utf-16-be"), "Line 1: " + UTF16),
        # Its first character, U+2014, has no NUL byte.
        ("UTF-16 without a mark after a dash", ("\u2014" + small).encode("utf-16-le"),
         "Line 1: " + UTF16),
        ("CR line ends in the first two lines", "\r".join(lines[:3]).encode() + b"\n" +
         "\n".join(lines[3:]).encode(), "Line 1: " + CR_ALONE),
        ("CR line ends from line 4", "\n".join(lines[:3]).encode() + b"\n" +
         "\r".join(lines[3:]).encode(), "Line 4: " + CR_ALONE),
        ("CR LF line ends", small.replace("\n", "\r\n").encode(), None),
        ("a carriage return doubled before LF", small.replace("\n", "\r\r\n").encode(), None),
        ("a last line ending in CR", text.rstrip(b"\n") + b"\r", None),
        ("one byte-order mark", MARK + text, None),
        ("a name beyond ASCII", named('"Si m\u00e9tal \u00b5m \U0001f52c"'.encode()), None),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--make-run", required=True)
    parser.add_argument("--plot", required=True)
    parser.add_argument("--description", required=True, help="small.run")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    with open(args.description, encoding="utf-8") as f:
        small = f.read()
    failed = 0
    table = cases(small)
    for number, (name, data, want) in enumerate(table, 1):
        path = os.path.join(args.work, "%02d.run" % number)
        out = os.path.join(args.work, "%02d.MDB" % number)
        with open(path, "wb") as f:
            f.write(data)
        made = subprocess.run([args.make_run, path, out], capture_output=True, text=True,
                              errors="replace")
        if want is not None:
            expected = "%s: MakeRun: %s\n" % (path, want)
            problem = "" if made.returncode == 1 and made.stderr == expected and not \
                os.path.exists(out) else "exit %d, said %r" % (made.returncode, made.stderr)
        elif made.returncode != 0:
            problem = "refused: " + made.stderr.strip()
        else:
            listed = subprocess.run([args.plot, out, "--list"], capture_output=True, text=True)
            problem = "" if listed.stdout == "1  Si ka 1 TAP 15\n" else \
                "listed %r %r" % (listed.stdout, listed.stderr)
        failed += bool(problem)
        print("%-40s %s" % (name, "FAILS: " + problem if problem else "holds"))
    print("%d cases, %d fail" % (len(table), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
