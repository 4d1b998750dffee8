#!/usr/bin/env python3
"""Damaged copies of the demo run, and descriptions the builder misreads.

Each case damages a copy of the demo run with the sqlite3 shell (or, for a
damaged index, changes one byte of the file as a failing disk does), then
runs orvane-plot on it, or builds a run with orvane-make-run from a
description, and checks what the tools say. A run whose rows the reader
cannot place must be refused with a message that names the sample and the
order, never plotted short; a sample deleted from the run, or stored at a
higher row, must not hide the samples after it. The condition list of a
run with a standard that cannot be read keeps the numbers of the undamaged
run's conditions and names the standard with the reason, once. A channel
that breaks a rule orvane-make-run writes by (a symbol, x-ray line, motor
or crystal the tables do not hold, an analysed channel after a specified
element) or a standard's element row at a number that is not whole is
refused naming the standard, the column and the value; a text in another
letter case than the tables write it is read as they write it.

Prints one line per case (refused, read whole or silent, and whether the
case holds) and the totals, and exits 1 when a case does not hold.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys


def run(args, cwd=None):
    p = subprocess.run(args, capture_output=True, text=True, errors="replace", cwd=cwd,
                       timeout=600)
    return p.returncode, p.stdout, p.stderr


class Context:
    def __init__(self, opts):
        self.plot = opts.plot
        self.make_run = opts.make_run
        self.demo = opts.run
        self.work = opts.work
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        rc, self.demo_list, _ = run([self.plot, self.demo, "--list"])
        assert rc == 0, "the demo run does not list"
        rc, out, _ = run([self.plot, self.demo, "--all", "--out", self.path("demo-all")])
        assert rc == 0, "the demo run does not plot"
        self.demo_all = out.splitlines()

    def path(self, name):
        return os.path.join(self.work, name)

    def damaged(self, name, sql=None):
        copy = self.path(name + ".MDB")
        shutil.copyfile(self.demo, copy)
        if sql:
            subprocess.run(["sqlite3", copy, sql], check=True)
        return copy

    def plot_all(self, run_file, name):
        return run([self.plot, run_file, "--all", "--out", self.path(name + "-all")])


def refused_condition(n, rc, out, outdir):
    """What a refused --condition N prints or writes beside its refusal: at
    most the line of its number and text ("3  Si ka 1 TAP 15", which the
    tool prints before it plots), no points, and no graph data file. "" for
    a condition that exits 0 or is refused with nothing more."""
    if rc == 0:
        return ""
    problems = []
    lines = out.splitlines()
    if len(lines) > 1 or (lines and (not lines[0].startswith("%d  " % n) or
                                     "  points " in lines[0])):
        problems.append("--condition %d is refused but prints %s" % (n, out.replace("\n", " / ")))
    written = sorted(f for f in os.listdir(outdir) if f.endswith(".DAT")) \
        if os.path.isdir(outdir) else []
    if written:
        problems.append("--condition %d is refused but writes %s" % (n, ", ".join(written)))
    return "; ".join(problems)


def demo_line(ctx, condition):
    """The demo's --all line of condition N."""
    return next((line for line in ctx.demo_all if line.startswith("%d  " % condition)),
                "(no condition %d)" % condition)


def shift_orders(row, first):
    """SQL moving the Element and Count rows of a sample row from element
    order `first` up by one."""
    return ("UPDATE Element SET ElementOrder = ElementOrder + 1 WHERE ElementToRow = %d AND "
            "ElementOrder >= %d; UPDATE Count SET ElementOrder = ElementOrder + 1 WHERE "
            "CountToRow = %d AND ElementOrder >= %d" % (row, first, row, first))


def move_row(old, new):
    return ("UPDATE Sample SET RowOrder = %d WHERE RowOrder = %d; "
            "UPDATE Element SET ElementToRow = %d WHERE ElementToRow = %d; "
            "UPDATE Line SET LineToRow = %d WHERE LineToRow = %d; "
            "UPDATE Count SET CountToRow = %d WHERE CountToRow = %d"
            % (new, old, new, old, new, old, new, old))


def flip_first_key(index):
    """Changes the key of the first entry of an index that finds a sample's
    rows from sample row 1 to 0, as one flipped bit of a failing disk
    does: the entry's record header stores the key 1 as serial type 9 (the
    constant 1), and 8 is the constant 0."""
    def damage(path):
        out = subprocess.run(["sqlite3", path, "SELECT rootpage FROM sqlite_master WHERE name = "
                              "'%s'; PRAGMA page_size" % index],
                             capture_output=True, text=True, check=True).stdout.split()
        page_no, size = int(out[0]), int(out[1])
        with open(path, "r+b") as f:
            while True:
                f.seek((page_no - 1) * size)
                page = bytearray(f.read(size))
                if page[0] == 2:  # an interior page: go down its leftmost child
                    cell = page[12] << 8 | page[13]
                    page_no = int.from_bytes(page[cell:cell + 4], "big")
                    continue
                assert page[0] == 10, "no index leaf"
                cell = page[8] << 8 | page[9]
                assert page[cell + 2] == 9, "the first key is not sample row 1"
                page[cell + 2] ^= 1
                f.seek((page_no - 1) * size)
                f.write(page)
                return
    return damage


flip_first_count_key = flip_first_key("Count_Count Rows")


# Each case: its name, then a function of the context returning the outcome
# ("refused", "read whole" or "silent") and what does not hold ("" when the
# case holds).
def element_order_gap(ctx):
    # Diopside (row 18): Si, O, Ca, Mg at 1 to 4 become 1, 3, 4, 5.
    mdb = ctx.damaged("element-gap", shift_orders(18, 2))
    rc, out, err = ctx.plot_all(mdb, "element-gap")
    want = ("Sample  308 Diopside has 4 element channels whose element orders are not 1 to 4 "
            "(none at element order 2, Mg ka at element order 5) in " + mdb)
    rc_list, listed, err_list = run([ctx.plot, mdb, "--list"])
    rc1, out1, _ = run([ctx.plot, mdb, "--condition", "1", "--out", ctx.path("element-gap-1")])
    if rc1 == 0:
        return "silent", "Mg ka plots as " + out1.strip()
    problems = [p for p in [refused_condition(1, rc1, out1, ctx.path("element-gap-1"))] if p]
    if want not in err:
        problems.append("no refusal naming the sample and the order: " + err.strip()[:300])
    # The channels that cannot be placed hold conditions of their own: the
    # list is the demo's or, numbered without them, refused whole.
    if listed != ctx.demo_list and (listed or want not in err_list):
        problems.append("the list differs from the demo's: " + listed.replace("\n", " / "))
    return "refused", "; ".join(problems)


def two_channels_at_one_order(ctx):
    mdb = ctx.damaged("element-twice", "UPDATE Element SET ElementOrder = 3 WHERE ElementToRow "
                      "= 18 AND ElementOrder = 4; DELETE FROM Count WHERE CountToRow = 18 AND "
                      "ElementOrder = 4")
    rc, _, err = ctx.plot_all(mdb, "element-twice")
    want = "Sample  308 Diopside has two element channels at element order 3 in " + mdb
    if rc == 0 and not err:
        return "silent", "exit 0 without a word"
    return "refused", "" if want in err else "no refusal naming the order: " + err.strip()[:300]


def sample_row_deleted(ctx):
    # Diopside (row 18) deleted: the feldspar KAlSi3O8 of row 75 must still
    # be read, and potassium (which Diopside lacks) plots as in the demo.
    mdb = ctx.damaged("row-deleted", "DELETE FROM Sample WHERE RowOrder = 18")
    rc, out, err = run([ctx.plot, mdb, "--condition", "11", "--out", ctx.path("row-deleted")])
    line = out.strip()
    if rc != 0:
        return "refused", refused_condition(11, rc, out, ctx.path("row-deleted")) or \
            ("" if "18" in err else "the refusal names no row: " + err.strip())
    if line != demo_line(ctx, 11):
        return "silent", "K ka plots as " + line + ", the demo as " + demo_line(ctx, 11)
    return "read whole", ""


def sample_row_moved(ctx):
    # Diopside's rows moved from row 18 to row 500: every plot is the
    # demo's, Diopside's points last.
    mdb = ctx.damaged("row-moved", move_row(18, 500))
    rc, out, err = ctx.plot_all(mdb, "row-moved")
    if rc != 0:
        return "refused", "" if "500" in err else "the refusal names no row: " + err.strip()
    points = [re.sub(r"  Coefficient.*", "", line) for line in out.splitlines()]
    demo = [re.sub(r"  Coefficient.*", "", line) for line in ctx.demo_all]
    if points != demo:
        differ = [a + " (demo: " + b + ")" for a, b in zip(points, demo) if a != b]
        return "silent", "points differ: " + "; ".join(differ)
    return "read whole", ""


def row_order_outside(order):
    def case(ctx):
        mdb = ctx.damaged("row-%d" % order, "UPDATE Sample SET RowOrder = %d WHERE RowOrder = 18"
                          % order)
        rc, _, err = run([ctx.plot, mdb, "--list"])
        want = ("DataGetMDBIndex: Sample row %d of %s is outside the sample rows 1 to 2000: "
                "standard 308 Diopside set 1" % (order, mdb))
        if rc == 0 and not err:
            return "silent", "exit 0 without a word"
        return "refused", "" if want in err else "the refusal says " + err.strip()
    return case


def count_line_order_99(ctx):
    mdb = ctx.damaged("count-99", "UPDATE Count SET LineOrder = 99 WHERE rowid = (SELECT "
                      "min(rowid) FROM Count WHERE CountToRow = 18)")
    rc, _, err = ctx.plot_all(mdb, "count-99")
    want = ("Sample  308 Diopside has an invalid sample row in %s (LineOrder 99 of a row of "
            "table Count, outside 1 to 50)" % mdb)
    if rc == 0 and not err:
        return "silent", "exit 0 without a word"
    return "refused", "" if want in err else "the refusal says " + err.strip()[:300]


def left_out_standard(name, damage, reason):
    """A standard the list cannot read (the first Mg standard, row 1): the
    list keeps the demo's numbers, the reason is printed once with --all,
    condition 1 (Mg ka) is refused and condition 2 still writes Al ka."""
    def case(ctx):
        mdb = ctx.damaged(name)
        damage(mdb)
        rc, listed, err = run([ctx.plot, mdb, "--list"])
        problems = []
        if listed != ctx.demo_list:
            problems.append("the list differs from the demo's: " + listed.replace("\n", " / "))
        if not re.search(r"St   12 Set   1 Mg: DataGetMDBSample: " + reason, err):
            problems.append("the list does not name the standard with the reason: " +
                            err.strip()[:300])
        rc_all, out, err_all = ctx.plot_all(mdb, name)
        if len(re.findall(reason, err_all)) != 1:
            problems.append("--all prints the reason %d times" % len(re.findall(reason, err_all)))
        rc1, out1, _ = run([ctx.plot, mdb, "--condition", "1", "--out", ctx.path(name + "-1")])
        if rc1 == 0 or not out1.startswith("1  Mg ka"):
            problems.append("condition 1 is " + out1.strip() + ", status %d" % rc1)
        refused = refused_condition(1, rc1, out1, ctx.path(name + "-1"))
        if refused:
            problems.append(refused)
        rc2, out2, _ = run([ctx.plot, mdb, "--condition", "2", "--out", ctx.path(name + "-2")])
        if not out2.startswith("2  Al ka") or not os.path.exists(ctx.path(name + "-2/002.DAT")):
            problems.append("condition 2 is " + out2.strip())
        return "refused" if re.search(reason, err) else "silent", "; ".join(problems)
    return case


def whole_or_refused(name, damage, want, conditions=(3,)):
    """A damaged copy (damage: SQL, or a function of the copy's path) read
    by --list, --all and --condition N: each either gives what the demo
    gives or is refused naming the standard and what is wrong (want, a
    regular expression, FILE for the copy). A list that is not the demo's
    is refused whole, a plotted condition is the demo's (its number, text,
    points and fit), and a condition refused prints nothing after its
    text."""
    def case(ctx):
        mdb = ctx.damaged(name, damage if isinstance(damage, str) else None)
        if not isinstance(damage, str):
            damage(mdb)
        expected = want.replace("FILE", re.escape(mdb))
        problems = []
        silent = False
        whole = True

        def judge(what, rc, out, err, demo):
            nonlocal silent, whole
            if rc == 0 and out == demo and not err:
                return
            whole = False
            named = re.search(expected, err) is not None
            if rc == 0 and not named:
                silent = True
                problems.append(what + " exits 0 without naming the damage: " +
                                (err.strip() or out.replace("\n", " / "))[:300])
            elif not named:
                problems.append(what + " is refused without naming the damage: " +
                                err.strip()[:300])

        rc, listed, err = run([ctx.plot, mdb, "--list"])
        judge("--list", rc, listed, err, ctx.demo_list)
        if listed not in (ctx.demo_list, ""):
            problems.append("the list is neither the demo's nor refused: " +
                            listed.replace("\n", " / "))
        rc, out, err = ctx.plot_all(mdb, name)
        judge("--all", rc, out, err, "\n".join(ctx.demo_all) + "\n")
        for line in out.splitlines():
            number = int(line.split()[0])
            demo = demo_line(ctx, number)
            if line != demo and not demo.startswith(line + "  points"):
                problems.append("--all plots " + line + " where the demo plots " + demo)
        for n in conditions:
            rc, out, err = run([ctx.plot, mdb, "--condition", str(n), "--out",
                                ctx.path(name + "-%d" % n)])
            judge("--condition %d" % n, rc, out, err, demo_line(ctx, n) + "\n")
            refused = refused_condition(n, rc, out, ctx.path(name + "-%d" % n))
            if refused:
                problems.append(refused)
            if rc == 0 and out.strip() != demo_line(ctx, n):
                problems.append("--condition %d plots %s where the demo plots %s"
                                % (n, out.strip(), demo_line(ctx, n)))
        outcome = "read whole" if whole else "silent" if silent else "refused"
        return outcome, "; ".join(problems)
    return case


def kept(name, sql, conditions):
    """A change a run may mean: read without a word, the list the demo's and
    the conditions given (which the change does not touch) plotted as the
    demo plots them."""
    def case(ctx):
        mdb = ctx.damaged(name, sql)
        problems = []
        rc, listed, err = run([ctx.plot, mdb, "--list"])
        if rc != 0 or err or listed != ctx.demo_list:
            problems.append("the list is " + (err.strip() or listed.replace("\n", " / "))[:300])
        rc, out, err = ctx.plot_all(mdb, name)
        if rc != 0 or err:
            problems.append("--all says " + err.strip()[:300])
        for n in conditions:
            line = next((l for l in out.splitlines() if l.startswith("%d  " % n)), "")
            if line != demo_line(ctx, n):
                problems.append("condition %d plots %s" % (n, line))
        return "kept" if not problems else "refused", "; ".join(problems)
    return case


def copy_row(old, new):
    """SQL copying sample row old, with its channels, lines and counts, as
    row new (the lines numbered 1000 higher)."""
    return "; ".join(
        "CREATE TEMP TABLE t%s AS SELECT * FROM %s WHERE %s = %d; UPDATE t%s SET %s = %d; %s"
        "INSERT INTO %s SELECT * FROM t%s" % (t, t, key, old, t, key, new,
                                               "UPDATE tLine SET Number = Number + 1000; "
                                               if t == "Line" else "", t, t)
        for t, key in (("Sample", "RowOrder"), ("Element", "ElementToRow"),
                       ("Line", "LineToRow"), ("Count", "CountToRow")))


# Diopside, standard 308 set 1 at sample row 18, as the refusals name it.
DIOPSIDE = r"(St  308 Set   1 Diopside|standard 308 Diopside set 1|Sample  308 Diopside)"


def one_count_row_deleted(mdb):
    subprocess.run(["sqlite3", mdb, "DELETE FROM Count WHERE rowid = (SELECT min(rowid) FROM "
                    "Count WHERE CountToRow = 1)"], check=True)


def description(name, data):
    path = os.path.join(CTX.work, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


SMALL = ('# One standard of silicon measured in one line: the smallest run.\n'
         'run 100 20\n'
         'sample standard 14 1 "Si metal"\n'
         'conditions 40 15 20 1\n'
         'channel Si ka 1 TAP 27667 28167 27167 off 14 3\n'
         'line 1 good 2026-12-15 09:00:00 20 150000 10 900 5 850 5\n')


def lower_case_symbol(ctx):
    text = SMALL + ('sample standard 14 2 "Si metal"\n'
                    'conditions 40 15 20 1\n'
                    'channel si ka 1 TAP 27667 28167 27167 off 14 3\n'
                    'specified o 0\n'
                    'line 2 good 2026-12-15 09:10:00 20 150000 10 900 5 850 5\n')
    mdb = ctx.path("lower.MDB")
    rc, _, err = run([ctx.make_run, description("lower.run", text.encode()), mdb])
    if rc != 0:
        return "refused", "make-run refused it: " + err.strip()
    symbols = subprocess.run(["sqlite3", mdb, "SELECT DISTINCT Symbol FROM Element ORDER BY 1"],
                             capture_output=True, text=True, check=True).stdout.split()
    rc, listed, _ = run([ctx.plot, mdb, "--list"])
    if symbols != ["O", "Si"] or listed != "1  Si ka 1 TAP 15\n":
        return "silent", "stored " + " ".join(symbols) + ", listed " + listed.replace("\n", " / ")
    return "read whole", ""


def text_refused(name, data, want):
    def case(ctx):
        rc, _, err = run([ctx.make_run, description(name, data), ctx.path(name + ".MDB")])
        if rc == 0:
            return "silent", "built"
        return "refused", "" if want in err else "the refusal says " + err.strip()
    return case


CASES = [
    ("element orders 1, 3, 4, 5", element_order_gap, "refused"),
    ("two element channels at one order", two_channels_at_one_order, "refused"),
    ("sample row 18 deleted", sample_row_deleted, "read whole"),
    ("sample row 18 moved to 500", sample_row_moved, "read whole"),
    ("sample row order 0", row_order_outside(0), "refused"),
    ("sample row order -5", row_order_outside(-5), "refused"),
    ("count at line order 99", count_line_order_99, "refused"),
    ("a count row of the first Mg standard deleted",
     left_out_standard("count-deleted", one_count_row_deleted,
                       r"Sample  12 Mg, line  1, channel  1 \(Mg ka\) has no row of table Count"),
     "refused"),
    ("a byte of the counts' index flipped",
     left_out_standard("index-flipped", flip_first_count_key, r"Database [^ ]+ is damaged: "),
     "refused"),
    ("every line of Diopside Status Null",
     whole_or_refused("status-null", "UPDATE Line SET Status = NULL WHERE LineToRow = 18",
                      DIOPSIDE + r".*Invalid use of Null \(column Status of table Line"),
     "refused"),
    ("every line of Diopside Status a text 'NaN'",
     whole_or_refused("status-nan", "UPDATE Line SET Status = 'NaN' WHERE LineToRow = 18",
                      DIOPSIDE + r".*Status \"NaN\" is not a number \(Type mismatch, table Line in FILE"),
     "refused"),
    ("every line of Diopside Status 0 (bad lines)",
     kept("status-0", "UPDATE Line SET Status = 0 WHERE LineToRow = 18", (11,)), "kept"),
    ("Diopside's KiloVolts 20, its channels' 15",
     whole_or_refused("kilovolts-20", "UPDATE Sample SET KiloVolts = 20 WHERE RowOrder = 18",
                      DIOPSIDE + r".*KiloVolts 20 of table Sample is the KilovoltsArray of none "
                      r"of its channels \(channel  1 \(Si ka\) has 15\) in FILE"),
     "refused"),
    ("Diopside's TakeOffs 30, its channels' 40",
     whole_or_refused("takeoffs-30", "UPDATE Sample SET TakeOffs = 30 WHERE RowOrder = 18",
                      DIOPSIDE + r".*TakeOffs 30 of table Sample is the TakeoffArray of none "
                      r"of its channels \(channel  1 \(Si ka\) has 40\) in FILE"),
     "refused"),
    ("Diopside's lines deleted, its counts kept",
     whole_or_refused("lines-deleted", "DELETE FROM Line WHERE LineToRow = 18",
                      r"In FILE, standard 308 Diopside set 1 \(sample row 18\) has 12 rows of "
                      r"table Count \(CountToRow 18\) but no row of table Line"),
     "refused"),
    ("Diopside's lines owned by row -1",
     whole_or_refused("lines-minus-1", "UPDATE Line SET LineToRow = -1 WHERE LineToRow = 18",
                      r"In FILE, standard 308 Diopside set 1 \(sample row 18\) has 12 rows of "
                      r"table Count \(CountToRow 18\) but no row of table Line"),
     "refused"),
    ("Diopside's lines owned by row 1999",
     whole_or_refused("lines-1999", "UPDATE Line SET LineToRow = 1999 WHERE LineToRow = 18",
                      r"In FILE, standard 308 Diopside set 1 \(sample row 18\) has 12 rows of "
                      r"table Count"),
     "refused"),
    ("Diopside's channels owned by row -1",
     whole_or_refused("channels-minus-1",
                      "UPDATE Element SET ElementToRow = -1 WHERE ElementToRow = 18",
                      r"In FILE, 4 rows of table Element belong to no sample: ElementToRow outside "
                      r"the sample rows 1 to 2000"),
     "refused"),
    ("Diopside's row moved to 2000, its rows left",
     whole_or_refused("rows-left", "UPDATE Sample SET RowOrder = 2000 WHERE RowOrder = 18",
                      r"In FILE, standard 308 Diopside set 1 \(sample row 2000\) holds no row of "
                      r"table Element or Line, while sample row 18, which no sample holds, has 3 "
                      r"rows of table Line \(LineToRow 18\)"),
     "refused"),
    ("Diopside copied as row 76",
     whole_or_refused("copied", copy_row(18, 76),
                      r"In FILE, standard 308 Diopside set 1 is stored twice: at sample rows 18 "
                      r"and 76"),
     "refused"),
    ("Diopside deleted with its rows",
     kept("deleted-whole", "DELETE FROM Sample WHERE RowOrder = 18; DELETE FROM Element WHERE "
          "ElementToRow = 18; DELETE FROM Line WHERE LineToRow = 18; DELETE FROM Count WHERE "
          "CountToRow = 18", (11,)),
     "kept"),
    ("a key of the channels' index flipped",
     whole_or_refused("element-index", flip_first_key("Element_Element Rows"),
                      r"St   12 Set   1 Mg could not be read, nor its element conditions: "
                      r"DataGetMDBChannels: Database FILE is damaged: ", (1, 2)),
     "refused"),
    ("a key of the lines' index flipped",
     whole_or_refused("line-index", flip_first_key("Line_Line Rows"),
                      r"St   12 Set   1 Mg could not be read.*Database FILE is damaged: ", (1, 2)),
     "refused"),
    ("channel si ka in a description", lower_case_symbol, "read whole"),
    ("a description with CR line ends",
     text_refused("cr.run", SMALL.replace("\n", "\r").encode(),
                  "Line 1: the description's lines end in a carriage return alone (CR); lines "
                  "end in LF or CR LF"), "refused"),
    ("a UTF-16 description",
     text_refused("utf16.run", SMALL.encode("utf-16"),
                  "Line 1: the description is UTF-16 text; descriptions are UTF-8 text"),
     "refused"),
]


# A channel of Diopside (sample row 18, standard 308 "Diopside": Si, O, Ca
# and Mg ka at element orders 1 to 4) that breaks a rule of the channels
# orvane-make-run writes, or its composition in a copy of the standard
# database: the rule of startup/channel_rules.h, held by the writer and the
# reader alike.
DIOPSIDE_CHANNEL = "WHERE ElementToRow = 18 AND ElementOrder = 1"


def standards_copy(ctx, name, sql):
    copy = ctx.path(name + "-STANDARD.MDB")
    shutil.copyfile(os.path.join(os.path.dirname(ctx.demo), "STANDARD.MDB"), copy)
    subprocess.run(["sqlite3", copy, sql], check=True)
    return copy


def diopside_refused(name, sql, want, standards_sql=None):
    """The damage (sql on a copy of the run, or standards_sql on a copy of
    the standard database) is refused with want (FILE for the damaged file),
    printed once by each command: either the list is refused whole and so
    is every plot, or the list keeps the demo's numbers, every condition
    --all plots is plotted as in the demo, the others are refused, and K ka,
    which Diopside's channels have no part in, is still condition 11 (a composition that cannot be read is refused by every
    plot: whether it holds potassium cannot be known)."""
    def case(ctx):
        mdb = ctx.damaged(name, None if standards_sql else sql)
        extra = []
        damaged = mdb
        if standards_sql:
            damaged = standards_copy(ctx, name, standards_sql)
            extra = ["--standards", damaged]
        message = want.replace("FILE", damaged)
        rc_list, listed, err_list = run([ctx.plot] + extra + [mdb, "--list"])
        rc, out, err = run([ctx.plot] + extra + [mdb, "--all", "--out", ctx.path(name + "-all")])
        rc11, out11, _ = run([ctx.plot] + extra + [mdb, "--condition", "11", "--out",
                                                     ctx.path(name + "-11")])
        problems = [p for p in [refused_condition(11, rc11, out11, ctx.path(name + "-11"))] if p]
        # A standard whose channels cannot be read refuses the list whole,
        # naming it: no condition can then take another's number.
        if rc_list != 0 and listed == "" and err_list.count(message) == 1:
            if rc == 0 or out or err.count(message) != 1:
                problems.append("the list is refused but --all is not refused alike: " +
                                (out + err).strip()[:400])
            if rc11 == 0 or out11:
                problems.append("the list is refused but condition 11 plots: " + out11.strip())
            return "refused", "; ".join(problems)
        if listed != ctx.demo_list:
            problems.append("the list differs from the demo's: " + listed.replace("\n", " / "))
        plotted = [line for line in out.splitlines() if "points" in line]
        problems += ["plots %s, not as the demo" % line for line in plotted
                     if line not in ctx.demo_all]
        if out11.strip() != demo_line(ctx, 11) and not standards_sql:
            problems.append("condition 11 is " + out11.strip())
        if rc == 0 and not err:
            return "silent", "; ".join(problems + ["exit 0 without a word"])
        if err.count(message) != 1 or err_list.count(message) > 1:
            problems.append("the refusal is not printed once as " + message + ": " +
                            (err_list + err).strip()[:400])
        if len(plotted) == len(ctx.demo_all):
            problems.append("no plot refused")
        return "refused", "; ".join(problems)
    return case


def diopside_read_whole(name, sql):
    """A stored text in another letter case than the tables write it: read
    as they write it, so every plot and the list are the demo's."""
    def case(ctx):
        mdb = ctx.damaged(name, sql)
        rc, out, err = ctx.plot_all(mdb, name)
        _, listed, _ = run([ctx.plot, mdb, "--list"])
        if rc != 0 or err:
            return "refused", "exit %d: %s" % (rc, err.strip()[:300])
        if out.splitlines() != ctx.demo_all or listed != ctx.demo_list:
            differ = [a for a in out.splitlines() if a not in ctx.demo_all]
            return "silent", "plots differ: " + "; ".join(differ) + " / list " + \
                listed.replace("\n", " / ")
        return "read whole", ""
    return case


def no_window_advice(ctx):
    """Diopside's Si ka measured on spectrometer 5 (TAP), which holds such a
    channel, as a run may mean it: condition 11, Si ka 5 TAP, is Diopside's
    alone. Its assigned standard (14) was not measured there, and the
    refusal says so without the advice of a window the tool does not have."""
    mdb = ctx.damaged("motor-5", rule("Motor", "5"))
    rc, out, err = run([ctx.plot, mdb, "--condition", "11", "--out", ctx.path("motor-5-11")])
    want = ("UpdateGetStandards: No standard data found for standard number  14 for Si ka on "
            "spectrometer  5 crystal TAP at  15 KeV for standard assignments.\n")
    if rc == 0 and not err:
        return "silent", "exit 0 without a word"
    problems = [] if want in err else ["the refusal says " + err.strip()[:300]]
    refused = refused_condition(11, rc, out, ctx.path("motor-5-11"))
    if refused:
        problems.append(refused)
    if re.search(r"window|clicking", err, re.I):
        problems.append("a window's advice: " + err.strip()[:400])
    return "refused", "; ".join(problems)


PLACE = "DataGetMDBSampleOnly: Sample  308 Diopside, channel  1 "
IN_ELEMENT = " (table Element in FILE)"
ON_SPEC1 = " is not a crystal of spectrometer 1 (TAP, LDE1 or LDE3)"
# A specified oxygen stored before Diopside's four channels, whose Count
# rows stay at orders 1 to 4.
SPECIFIED_FIRST = ("UPDATE Element SET ElementOrder = ElementOrder + 1 WHERE ElementToRow = 18; "
                   "INSERT INTO Element SELECT * FROM Element WHERE ElementToRow = 18 AND "
                   "ElementOrder = 3; UPDATE Element SET ElementOrder = 1, Xray = '', Motor = 0, "
                   "Crystal = '' WHERE rowid = last_insert_rowid()")


def rule(column, value, where=DIOPSIDE_CHANNEL):
    return "UPDATE Element SET %s = %s %s" % (column, value, where)


RULE_CASES = [
    ("a specified element before four channels",
     diopside_refused("specified-first", SPECIFIED_FIRST,
                      "DataGetMDBSampleOnly: Sample  308 Diopside, channel  2 (Si ka): an analysed "
                      "channel after a specified element (O at ElementOrder 1, this channel at "
                      "ElementOrder 2)" + IN_ELEMENT), "refused"),
    ("Xray '' on Diopside's first channel",
     diopside_refused("xray-empty", rule("Xray", "''"),
                      "DataGetMDBSampleOnly: Sample  308 Diopside, channel  2 (O ka): an analysed "
                      "channel after a specified element (Si at ElementOrder 1, this channel at "
                      "ElementOrder 2)" + IN_ELEMENT), "refused"),
    ("Xray 'KA' on Diopside's first channel", diopside_read_whole("xray-KA", rule("Xray", "'KA'")),
     "read whole"),
    ("Symbol 'Xx' on Diopside's first channel",
     diopside_refused("symbol-Xx", rule("Symbol", "'Xx'"),
                      PLACE + "(Xx ka): Symbol \"Xx\" is not an element of the "
                      "element table" + IN_ELEMENT), "refused"),
    ("Symbol '' on Diopside's first channel",
     diopside_refused("symbol-empty", rule("Symbol", "''"),
                      PLACE + "( ka): Symbol \"\" is not an element of the element table" +
                      IN_ELEMENT), "refused"),
    ("Symbol Null on Diopside's first channel",
     diopside_refused("symbol-null", rule("Symbol", "NULL"),
                      PLACE + "( ka): Symbol Null is not an element of the element table" +
                      IN_ELEMENT), "refused"),
    ("Symbol 'si' on Diopside's first channel", diopside_read_whole("symbol-si",
                                                                    rule("Symbol", "'si'")),
     "read whole"),
    ("Symbol 'SI' on Diopside's first channel", diopside_read_whole("symbol-SI",
                                                                    rule("Symbol", "'SI'")),
     "read whole"),
    ("Crystal 'XXX' on Diopside's first channel",
     diopside_refused("crystal-XXX", rule("Crystal", "'XXX'"),
                      PLACE + "(Si ka): Crystal \"XXX\"" + ON_SPEC1 + IN_ELEMENT), "refused"),
    ("Crystal Null on Diopside's first channel",
     diopside_refused("crystal-null", rule("Crystal", "NULL"),
                      PLACE + "(Si ka): Crystal Null" + ON_SPEC1 + IN_ELEMENT), "refused"),
    ("Crystal 'PET' (another spectrometer's)",
     diopside_refused("crystal-PET", rule("Crystal", "'PET'"),
                      PLACE + "(Si ka): Crystal \"PET\"" + ON_SPEC1 + IN_ELEMENT), "refused"),
    ("Crystal 'tap' on Diopside's first channel",
     diopside_read_whole("crystal-tap", rule("Crystal", "'tap'")), "read whole"),
    ("Motor 2 (no TAP) on Diopside's first channel",
     diopside_refused("motor-2", rule("Motor", "2"),
                      PLACE + "(Si ka): Crystal \"TAP\" is not a crystal of spectrometer 2 (LIF "
                      "or PET)" + IN_ELEMENT), "refused"),
] + [
    ("Motor %d on Diopside's first channel" % motor,
     diopside_refused("motor%d" % motor, rule("Motor", str(motor)),
                      PLACE + "(Si ka): Motor %d is not a spectrometer of 1 to 5" % motor +
                      IN_ELEMENT), "refused")
    for motor in (9, -1)
] + [
    ("Motor 0 (no fixed spectrometer) on Diopside's first channel",
     diopside_refused("motor0", rule("Motor", "0"),
                      PLACE + "(Si ka): Motor 0 is not a spectrometer of 1 to 5 (0 is a fixed "
                      "spectrometer, and the run has none)" + IN_ELEMENT), "refused"),
    ("Motor 5 (TAP, no standard there): no window's advice", no_window_advice, "refused"),
    ("a description's channel after a specified element",
     text_refused("specified-first.run",
                  SMALL.replace("channel Si", "specified O 0\nchannel Si").encode(),
                  "Line 6: an analysed channel after a specified element"), "refused"),
    ("standard 308's Si at Number 308.5",
     diopside_refused("number-308.5", None,
                      "StandardGetMDBStandard: Standard  308 Diopside, element Si: Number 308.5 "
                      "is not a whole number (table Element in FILE)",
                      "UPDATE Element SET Number = 308.5 WHERE Number = 308 AND Symbol = 'Si'"),
     "refused"),
]
CASES += RULE_CASES


# Every value the reader takes is held to its column's row of the stored
# values (startup/value_ranges.h), as orvane-make-run writes by it: a value
# the writer cannot write is refused naming the standard, the table, the
# column and the value; a value a run may mean is read as it means it, a
# condition's 0 as the value it stands for (a channel's 0 its sample's, a
# sample's 0 the run's default), so the plots are the demo's.
SIO2 = r"(St  101 Set   1 SiO2|Sample  101 SiO2)"
SIO2_O = "WHERE ElementToRow = 9 AND ElementOrder = 2"
DIOPSIDE_LINE1 = "WHERE CountToRow = 18 AND LineOrder = 1 AND ElementOrder = 1"


def kept_standards(name, standards_sql, conditions):
    """A change of the standard database a composition may mean: read
    without a word, the list the demo's and the conditions given plotted as
    the demo plots them."""
    def case(ctx):
        mdb = ctx.damaged(name)
        extra = ["--standards", standards_copy(ctx, name, standards_sql)]
        problems = []
        rc, listed, err = run([ctx.plot] + extra + [mdb, "--list"])
        if rc != 0 or err or listed != ctx.demo_list:
            problems.append("the list is " + (err.strip() or listed.replace("\n", " / "))[:300])
        rc, out, err = run([ctx.plot] + extra + [mdb, "--all", "--out", ctx.path(name + "-all")])
        if rc != 0 or err:
            problems.append("--all says " + err.strip()[:300])
        for n in conditions:
            line = next((l for l in out.splitlines() if l.startswith("%d  " % n)), "")
            if line != demo_line(ctx, n):
                problems.append("condition %d plots %s" % (n, line))
        return "kept" if not problems else "refused", "; ".join(problems)
    return case


# The MAN, interference and empirical-list assignments of the demo run: Al
# ka on a MAN background fitted linearly over five standards that lack
# aluminium, Fe ka corrected for Mn on the Mn metal, and six empirical MACs
# and APFs used. Each case damages one assignment on top of them.
MAN_AL = ("UPDATE Element SET BackgroundType = 1 WHERE Symbol = 'Al'; "
          "INSERT INTO MAN (MANSymbol, MANXray, MANCrystal, MANMotor, MANStdAssign, "
          "MANLinearFitOrder, MANAbsCorFlag) VALUES ('Al', 'ka', 'TAP', 5, 14, 1, 1), "
          "('Al', 'ka', 'TAP', 5, 26, 1, 1), ('Al', 'ka', 'TAP', 5, 101, 1, 1), "
          "('Al', 'ka', 'TAP', 5, 103, 1, 1), ('Al', 'ka', 'TAP', 5, 106, 1, 1); ")
INTF_FE = "UPDATE Element SET IntfElement1 = 'Mn', IntfStd1 = 25 WHERE Symbol = 'Fe'; "
EMPIRICAL = ("UPDATE Run SET UseMACFlag = 1, UseAPFFlag = 1; INSERT INTO Empirical VALUES "
             "(1, 14, 1, 8, 1800, 'Si in O'), (1, 12, 1, 8, 2400, 'Mg in O'), "
             "(1, 13, 1, 14, 3300, 'Al in Si'), (2, 14, 1, 8, 1.02, 'Si ka in O'), "
             "(2, 13, 1, 8, .98, 'Al ka in O'), (2, 12, 1, 8, 1.01, 'Mg ka in O'); ")
# A refusal of the run's MAN rows, for Al ka of the last sample read.
MAN_PLACE = r"DataMAN: St +[0-9]+ Set +[0-9]+ [^,]+, channel +[0-9]+ \(Al ka 5 TAP\): "
IN_MAN = r" \(table MAN in FILE\)"
EMP_ROW = r"DataMACAPF: Row %d of table Empirical: "
IN_EMP = r" \(table Empirical in FILE\)"


def kept_beside(name, base, change, conditions):
    """A value a run may mean, beside assignments (base, SQL) that the
    demo's standards cannot all serve: the list is read without a word, as
    with base alone, and the conditions given (which the change does not
    touch) plot as they do with base alone."""
    def case(ctx):
        before = ctx.damaged(name + "-base", base)
        mdb = ctx.damaged(name, base + change)
        problems = []
        rc, listed, err = run([ctx.plot, mdb, "--list"])
        if rc != 0 or err or listed != ctx.demo_list:
            problems.append("the list is " + (err.strip() or listed.replace("\n", " / "))[:300])
        _, base_out, _ = ctx.plot_all(before, name + "-base")
        _, out, _ = ctx.plot_all(mdb, name)
        for n in conditions:
            line = next((l for l in out.splitlines() if l.startswith("%d  " % n)), "")
            was = next((l for l in base_out.splitlines() if l.startswith("%d  " % n)), "")
            if line != was or "points" not in line:
                problems.append("condition %d plots %s, without the change %s" % (n, line, was))
        return "kept" if not problems else "refused", "; ".join(problems)
    return case


VALUE_CASES = [
    ("SiO2's Si ka at 20 kV, its sample's 15",
     whole_or_refused("kv-20", rule("KilovoltsArray", "20", "WHERE ElementToRow = 9 AND "
                                    "ElementOrder = 1"),
                      SIO2 + r".*channel  1 \(Si ka\): KilovoltsArray 20 is not the sample's "
                      r"KiloVolts 15, and the sample's conditions are not combined \(table Element "
                      r"in FILE\)", (3, 9)),
     "refused"),
    ("SiO2's channels at take-off 0 (the sample's)",
     whole_or_refused("takeoff-0", "UPDATE Element SET TakeoffArray = 0 WHERE ElementToRow = 9",
                      "no refusal", (3, 9)), "read whole"),
    ("Diopside set 2's channels at 0 kV (the sample's)",
     whole_or_refused("kv-0", "UPDATE Element SET KilovoltsArray = 0 WHERE ElementToRow = 44",
                      "no refusal", (3, 10)), "read whole"),
    ("KAlSi3O8's own KiloVolts 0 (the default)",
     whole_or_refused("sample-kv-0", "UPDATE Sample SET KiloVolts = 0 WHERE RowOrder = 75",
                      "no refusal", (2, 3, 11)), "read whole"),
    ("KAlSi3O8's own TakeOffs 0 (the default)",
     whole_or_refused("sample-takeoff-0", "UPDATE Sample SET TakeOffs = 0 WHERE RowOrder = 75",
                      "no refusal", (2, 3, 11)), "read whole"),
    ("Symbol 'H' on Diopside's first channel",
     whole_or_refused("symbol-H", rule("Symbol", "'H'"),
                      DIOPSIDE + r".*channel  1 \(H ka\): Symbol \"H\" emits no x-ray line"),
     "refused"),
    ("Xray 'la' on Diopside's first channel",
     whole_or_refused("xray-la", rule("Xray", "'la'"),
                      DIOPSIDE + r".*No x-ray data found in .* for Si la \(table Element in FILE"),
     "refused"),
] + [
    ("%s %s on SiO2's O ka" % (column, value),
     whole_or_refused("%s-%s" % (column, value), rule(column, value, SIO2_O),
                      SIO2 + r".*channel  2 \(O ka\): %s %s \(table Element in FILE\)"
                      % (column, "0 is not above 0" if value == "0" else
                         r"\S+ is beyond the travel of spectrometer 1 \(17000 to 90000\)"),
                      (9,)),
     "refused")
    for column in ("OnPeak", "HiPeak", "LoPeak") for value in ("3.4028235e38", "1e-45")
] + [
    ("two Run rows",
     whole_or_refused("run-twice", "INSERT INTO Run SELECT * FROM Run; UPDATE Run SET "
                      "Nominalbeam = 50 WHERE rowid = 1",
                      r"DataRun: Table Run in FILE holds 2 rows; a run holds its options in one"),
     "refused"),
    ("IABS 2.5",
     whole_or_refused("iabs-2.5", "UPDATE Run SET IABS = 2.5",
                      r"DataRun: IABS 2.5 is not a whole number \(table Run in FILE\)"),
     "refused"),
] + [
    # A correction selection outside the codes its dialog offers: refused
    # as the Run is read, not when a correction first looks its model up.
    ("%s %s" % (column, value),
     whole_or_refused("code-%s-%s" % (column, value), "UPDATE Run SET %s = %s" % (column, value),
                      r"DataRun: %s %s is outside %s \(table Run in FILE\)"
                      % (column, value, codes)),
     "refused")
    for column, value, codes in (
        ("IABS", "99", "1 to 15"), ("IPHI", "99", "1 to 7"), ("IFLU", "99", "1 to 4"),
        ("IZED", "99", "1 to 6"), ("IBSC", "99", "1 to 4"), ("IMIP", "99", "1 to 9"),
        ("MACTypeFlag", "99", "1 to 5"), ("MACTypeFlag", "0", "1 to 5"),
        ("CorrectionFlag", "99", "0 to 5"), ("IBKS", "-1", "0 to 32767"))
] + [
    ("CorrectionFlag 5 (run as ZAF)",
     kept("correction-5", "UPDATE Run SET CorrectionFlag = 5", (2, 3, 11)), "kept"),
    ("IABS 15 and IPHI 7 (the last codes)",
     kept("codes-last", "UPDATE Run SET IABS = 15, IPHI = 7", ()), "kept"),
    ("Diopside's AtomicCharge at the largest 32-bit number",
     whole_or_refused("charge-max",
                      "UPDATE Element SET AtomicCharge = 3.4028235e38 WHERE ElementToRow = 18",
                      DIOPSIDE + r".*channel  1 \(Si ka\): AtomicCharge 3\.40282[0-9]*E\+38 is "
                      r"outside -10 to 10 \(table Element in FILE\)"),
     "refused"),
    # Every channel's charge at the largest number: the charge balance of a
    # standard would overflow, unnamed.
    ("every AtomicCharge at the largest 32-bit number",
     whole_or_refused("charge-max-all", "UPDATE Element SET AtomicCharge = 3.4028235e38",
                      r"Sample +[0-9]+ [^,]+, channel  1 \([A-Z][a-z]? ka\): AtomicCharge "
                      r"3\.40282[0-9]*E\+38 is outside -10 to 10 \(table Element in FILE\)"),
     "refused"),
    ("Diopside's line Status 0.5",
     whole_or_refused("status-half", "UPDATE Line SET Status = 0.5 WHERE LineToRow = 18",
                      DIOPSIDE + r".*Status .5 is not a whole number \(table Line in FILE\)"),
     "refused"),
    ("standard 308's Si as 'Xx'",
     diopside_refused("standard-Xx", None,
                      "StandardGetMDBStandard: Standard  308 Diopside, element Xx: Symbol \"Xx\" "
                      "is not an element of the element table (table Element in FILE)",
                      "UPDATE Element SET Symbol = 'Xx' WHERE Number = 308 AND Symbol = 'Si'"),
     "refused"),
] + [
    ("Diopside's %s %s" % (column, value),
     whole_or_refused("%s-%s" % (column, value),
                      "UPDATE Count SET %s = %s %s" % (column, value, DIOPSIDE_LINE1),
                      DIOPSIDE + r".*channel  1 \(Si ka\): %s %s is not above 0 \(0 where none "
                      r"was counted\) \(table Count in FILE\)" % (column, value)),
     "refused")
    for column, value in (("OnCountTime", "-1"), ("HiCountTime", "-1"), ("LoCountTime", "-10"))
] + [
    ("Diopside's %s %s" % (column, value),
     whole_or_refused("%s-%s" % (column, value),
                      "UPDATE %s SET %s = %s WHERE %s = 18" % (table, column, value, key),
                      DIOPSIDE + r".*: %s %s is %s.*\(table %s in FILE\)"
                      % (column.strip('"'), re.escape(value.replace("0.05", ".05").replace("0.5", ".5")), outside,
                         table)),
     "refused")
    for table, key, column, value, outside in (
        ("Sample", "RowOrder", "BeamCurrents", "-20", "outside .1 to 1000"),
        ("Sample", "RowOrder", "BeamCurrents", "0.05", "outside .1 to 1000"),
        ("Element", "ElementToRow", "BeamCurrentArray", "-1", "outside .1 to 1000"),
        ("Sample", "RowOrder", "BeamSizes", "-1", "outside 0 to 500"),
        ("Element", "ElementToRow", "BeamSizeArray", "-1", "outside 0 to 500"),
        ("Line", "LineToRow", "DateTime", "1", "not a day of 1900 to 9999"),
        ("Line", "LineToRow", "DateTime", "2958467", "not a day of 1900 to 9999"),
        ("Element", "ElementToRow", '"2d"', "-4", "not above 0"),
        ("Element", "ElementToRow", "Bias", "-1", "below 0"),
        ("Element", "ElementToRow", "BaseLine", "-0.5", "below 0"),
        ("Element", "ElementToRow", "Window", "-1", "below 0"),
        ("Element", "ElementToRow", "Gain", "-5", "not above 0"),
        ("Element", "ElementToRow", "LastOnCountTime", "-1", "not above 0"),
    )
] + [
    ("Diopside's dead times 0 (none)",
     kept("deadtime-0", "UPDATE Element SET DeadTime = 0 WHERE ElementToRow = 18", (11,)), "kept"),
    ("Nominalbeam 0 (beam drift off)", kept("nominal-0", "UPDATE Run SET Nominalbeam = 0", ()),
     "kept"),
    ("Diopside's Si ka DisableQuantFlag 1",
     kept("disable-quant", rule("DisableQuantFlag", "1"), (11,)), "kept"),
    ("Diopside's O ka DisableQuantFlag -1",
     kept("disable-quant-minus", rule("DisableQuantFlag", "-1", "WHERE ElementToRow = 18 AND "
                                      "ElementOrder = 2"), (11,)), "kept"),
    ("Diopside as type 2", kept("type-2", "UPDATE Sample SET Types = 2 WHERE RowOrder = 18",
                                (11,)), "kept"),
    ("Diopside as type 3", kept("type-3", "UPDATE Sample SET Types = 3 WHERE RowOrder = 18",
                                (11,)), "kept"),
    ("Diopside's first line's counts 0",
     kept("counts-0", "UPDATE Count SET OnCount = 0, HiCount = 0, LoCount = 0 WHERE "
          "CountToRow = 18 AND LineOrder = 1", (11,)), "kept"),
    ("Diopside's KiloVolts as the text '15'",
     whole_or_refused("kv-text", "UPDATE Sample SET KiloVolts = '15' WHERE RowOrder = 18",
                      "no refusal"), "read whole"),
    ("Diopside's count times as the text '20'",
     whole_or_refused("time-text", "UPDATE Count SET OnCountTime = '20' WHERE CountToRow = 18",
                      "no refusal"), "read whole"),
    ("standard 308's Ca at 0 %",
     kept_standards("percent-0", "UPDATE Element SET Percent = 0 WHERE Number = 308 AND "
                    "Symbol = 'Ca'", (11,)), "kept"),
    ("standard 308 without its Ca row",
     kept_standards("no-ca", "DELETE FROM Element WHERE Number = 308 AND Symbol = 'Ca'", (11,)),
     "kept"),
]
CASES += VALUE_CASES


def warned(name, sql, want):
    """A value a run may mean that the program reads in its own way and says
    so: every command exits 0, the list is the demo's, and --all prints the
    warning (want, FILE for the copy) once."""
    def case(ctx):
        mdb = ctx.damaged(name, sql)
        rc, listed, err = run([ctx.plot, mdb, "--list"])
        rc_all, out, err_all = ctx.plot_all(mdb, name)
        expected = want.replace("FILE", re.escape(mdb))
        problems = []
        if rc != 0 or listed != ctx.demo_list:
            problems.append("the list is " + (err.strip() or listed.replace("\n", " / "))[:300])
        if rc_all != 0:
            problems.append("--all exits %d: %s" % (rc_all, err_all.strip()[:300]))
        if len(re.findall(expected, err_all)) != 1:
            return "silent", "; ".join(problems + ["--all says " + (err_all.strip() or
                                                                    "nothing")[:300]])
        return "warned", "; ".join(problems)
    return case


def empty_standard_beside_deleted(ctx):
    """A standard described without channels or lines (sample row 2), and
    the sample after it deleted with its rows left: the standard was never
    moved, and the run is read whole."""
    text = SMALL + ('sample standard 308 1 "Diopside"\nconditions 40 15 20 1\n'
                    'sample standard 14 2 "Si metal"\nconditions 40 15 20 1\n'
                    'channel Si ka 1 TAP 27667 28167 27167 off 14 3\n'
                    'line 2 good 2026-12-15 09:10:00 20 150000 10 900 5 850 5\n')
    mdb = ctx.path("empty-standard.MDB")
    rc, _, err = run([ctx.make_run, description("empty-standard.run", text.encode()), mdb])
    if rc != 0:
        return "refused", "make-run refused it: " + err.strip()
    subprocess.run(["sqlite3", mdb, "DELETE FROM Sample WHERE RowOrder = 3"], check=True)
    rc, listed, err = run([ctx.plot, mdb, "--list"])
    if rc != 0 or err or listed != "1  Si ka 1 TAP 15\n":
        return "refused", "the list is " + (err.strip() or listed.replace("\n", " / "))[:300]
    rc, out, err = ctx.plot_all(mdb, "empty-standard")
    if rc != 0 or err or not out.startswith("1  Si ka 1 TAP 15  points 1"):
        return "refused", "--all gives %s %s" % (out.strip(), err.strip()[:300])
    return "read whole", ""


def man_description(ctx):
    """A description's MAN channel with its MAN standards: the run holds
    them and Al ka plots; without them the channel is refused."""
    text = SMALL.replace("off 14 3\n", "man 14 3\nman 1 14\n")
    mdb = ctx.path("man.MDB")
    rc, _, err = run([ctx.make_run, description("man.run", text.encode()), mdb])
    if rc == 0:
        return "silent", "a MAN fit of order 1 over one standard, the channel's own, is built"
    own = "Line 6: MAN standard 14 is the channel's assigned standard"
    if own not in err:
        return "refused", "the refusal says " + err.strip()
    rc, _, err = run([ctx.make_run, description("man-none.run", SMALL.replace(
        "off 14 3", "man 14 3").encode()), mdb])
    none = ("Line 5: the channel's background is MAN, and no man statement gives the MAN "
            "standards of Si ka 1 TAP")
    if rc == 0:
        return "silent", "a man channel without MAN standards is built"
    return "refused", "" if none in err else "the refusal says " + err.strip()


ASSIGNMENT_CASES = [
    ("a MAN row stored twice",
     whole_or_refused("man-twice", MAN_AL + "INSERT INTO MAN SELECT * FROM MAN WHERE "
                      "MANStdAssign = 14", MAN_PLACE + "MANStdAssign 14 is stored twice for the "
                      "channel: it would count twice in the MAN fit" + IN_MAN), "refused"),
    ("MANStdAssign -1",
     whole_or_refused("man-minus-1", MAN_AL + "UPDATE MAN SET MANStdAssign = -1 WHERE "
                      "MANStdAssign = 14", MAN_PLACE + r"MANStdAssign -1 is outside 1 to 32000 "
                      r"\(0 for none\)" + IN_MAN), "refused"),
    ("Al's own standard as its MAN standard",
     whole_or_refused("man-own", MAN_AL + "UPDATE MAN SET MANStdAssign = 13 WHERE "
                      "MANStdAssign = 14", MAN_PLACE + r"MANStdAssign 13 is the channel's own "
                      r"assigned standard \(StdAssign\), whose peak it measures" + IN_MAN),
     "refused"),
    ("MANLinearFitOrder -1",
     whole_or_refused("man-order-minus-1", MAN_AL + "UPDATE MAN SET MANLinearFitOrder = -1",
                      MAN_PLACE + "MANLinearFitOrder -1 is outside 0 to 32767" + IN_MAN),
     "refused"),
    ("MANStdAssign 0 in one slot", kept_beside("man-0", MAN_AL, "UPDATE MAN SET MANStdAssign = "
                                               "0 WHERE MANStdAssign = 14", (3, 11)), "kept"),
    ("MANLinearFitOrder 3 (fitted as 2)",
     kept_beside("man-order-3", MAN_AL, "UPDATE MAN SET MANLinearFitOrder = 3", (3, 11)), "kept"),
    ("a quadratic MAN fit over two standards",
     warned("man-two", MAN_AL + "UPDATE MAN SET MANLinearFitOrder = 2; DELETE FROM MAN WHERE "
            "MANStdAssign > 100", r"UpdateGetMANStandards: WARNING- MAN fit order 2 for Al ka 5 "
            r"TAP \(MANLinearFitOrder of table MAN in FILE\) needs 3 MAN standards and has 2: "
            r"fitted as order 1"), "warned"),
    ("a MAN standard not in the run",
     whole_or_refused("man-7777", MAN_AL + "UPDATE MAN SET MANStdAssign = 7777 WHERE "
                      "MANStdAssign = 14", r"UpdateStdKfacs: MAN Standard number  7777, an "
                      r"assigned MAN standard for Al ka of St +[0-9]+ Set +[0-9]+ [^(]+\(MANStdAssign "
                      r"of table MAN in FILE\), does not exist in this run\.\n", (2,)),
     "refused"),
    ("one interference in two slots",
     whole_or_refused("intf-twice", INTF_FE + "UPDATE Element SET IntfElement2 = 'Mn', "
                      "IntfStd2 = 25 WHERE Symbol = 'Fe'", r"DataGetMDBSampleOnly: Sample +[0-9]+ "
                      r"[^,]+, channel +[0-9]+ \(Fe ka\): IntfElement2 \"Mn\" is the interfering "
                      r"element of IntfElement1 too: its interference would be removed twice "
                      r"\(table Element in FILE\)"), "refused"),
    ("IntfStd1 -1",
     whole_or_refused("intf-minus-1", "UPDATE Element SET IntfElement1 = 'Mn', IntfStd1 = -1 "
                      "WHERE Symbol = 'Fe'", r"DataGetMDBSampleOnly: Sample +[0-9]+ [^,]+, channel "
                      r"+[0-9]+ \(Fe ka\): IntfStd1 -1 is outside 1 to 32000 \(0 for none\) "
                      r"\(table Element in FILE\)"), "refused"),
    ("an interference standard not in the run",
     whole_or_refused("intf-7777", "UPDATE Element SET IntfElement1 = 'Mn', IntfStd1 = 7777 "
                      "WHERE Symbol = 'Fe'", r"UpdateStdKfacs: Standard number  7777, the "
                      r"assigned standard for Fe ka of St +[0-9]+ Set +[0-9]+ [^(]+\(IntfStd1 of "
                      r"table Element in FILE\), does not exist in this run\.\n", (7,)),
     "refused"),
    ("an interference on one standard only",
     kept_beside("intf-one", "", "UPDATE Element SET IntfElement1 = 'Mn', IntfStd1 = 25 WHERE "
                 "Symbol = 'Fe' AND ElementToRow = (SELECT min(RowOrder) FROM Sample WHERE "
                 "Numbers = 106)", (3, 11)),
     "kept"),
    ("empty empirical lists with the flags on",
     kept("emp-empty", "UPDATE Run SET UseMACFlag = 1, UseAPFFlag = 1", (2, 3, 11)), "kept"),
] + [
    ("Empirical %s %s (%s row %d)" % (column, value, "MAC" if row <= 3 else "APF", row),
     whole_or_refused("emp-%s-%s-%d" % (column, value, row), EMPIRICAL + "UPDATE Empirical SET %s = %s "
                      "WHERE rowid = %d" % (column, value, row), EMP_ROW % row + want + IN_EMP),
     "refused")
    for column, value, row, want in [
        ("EmpType", "0", 1, "EmpType 0 is outside 1 to 2"),
        ("EmpType", "999", 4, "EmpType 999 is outside 1 to 2"),
        ("EmpEmitter", "0", 1, "EmpEmitter 0 is outside 1 to 100"),
        ("EmpEmitter", "999", 5, "EmpEmitter 999 is outside 1 to 100"),
        ("EmpXray", "-1", 2, "EmpXray -1 is outside 1 to 6"),
        ("EmpAbsorber", "999", 6, "EmpAbsorber 999 is outside 1 to 100"),
        ("EmpValue", "0", 1, "EmpValue 0 is not above 0 and at most 1000000"),
        ("EmpValue", "-5000", 2, "EmpValue -5000 is not above 0 and at most 1000000"),
        ("EmpValue", "0", 4, "EmpValue 0 is not above 0 and at most 10"),
        ("EmpValue", "-1", 5, "EmpValue -1 is not above 0 and at most 10"),
        ("EmpValue", "1e30", 6, r"EmpValue 1E\+30 is not above 0 and at most 10"),
    ]
] + [
    ("Empirical EmpEmitter NULL",
     whole_or_refused("emp-null", EMPIRICAL + "UPDATE Empirical SET EmpEmitter = NULL WHERE "
                      "rowid = 3", EMP_ROW % 3 + r"Invalid use of Null \(column EmpEmitter of "
                      r"table Empirical in FILE\)"), "refused"),
    ("a second empirical row for one key",
     whole_or_refused("emp-twice", EMPIRICAL + "INSERT INTO Empirical VALUES (2, 14, 1, 8, 1.5, "
                      "'again')", EMP_ROW % 7 + "EmpEmitter 14, EmpXray 1 and EmpAbsorber 8 are "
                      r"stored twice in the empirical APF list \(EmpType 2\) in FILE"), "refused"),
    ("two specified elements before four channels",
     diopside_refused("specified-two", SPECIFIED_FIRST.replace("ElementOrder + 1", "ElementOrder "
                      "+ 2") + "; INSERT INTO Element SELECT * FROM Element WHERE ElementToRow = "
                      "18 AND ElementOrder = 1; UPDATE Element SET ElementOrder = 2, Symbol = 'Fe' "
                      "WHERE rowid = last_insert_rowid()",
                      "DataGetMDBSampleOnly: Sample  308 Diopside, channel  3 (Si ka): an analysed "
                      "channel after a specified element (Si at ElementOrder 1, this channel at "
                      "ElementOrder 3)" + IN_ELEMENT), "refused"),
    ("a standard without rows beside a deleted sample's rows", empty_standard_beside_deleted,
     "read whole"),
    ("a description's MAN channel", man_description, "refused"),
]
CASES += ASSIGNMENT_CASES

CTX = None


def main():
    global CTX
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--plot", required=True)
    parser.add_argument("--make-run", required=True)
    parser.add_argument("--run", required=True, help="the demo run")
    parser.add_argument("--work", required=True)
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1),
                        help="cases run at once (4, or fewer processors)")
    opts = parser.parse_args()
    CTX = Context(opts)
    tally = {}
    failed = 0
    # The cases run side by side (each on files of its own name), their
    # lines printed in the table's order.
    with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
        outcomes = list(pool.map(lambda c: c[1](CTX), CASES))
    for (name, case, expected), (outcome, problem) in zip(CASES, outcomes):
        holds = outcome == expected and not problem
        failed += not holds
        tally[outcome] = tally.get(outcome, 0) + 1
        print("%-46s %-10s %s" % (name, outcome, "holds" if holds else "FAILS: " + problem))
    print("%d cases: %s; %d fail" % (len(CASES), ", ".join(
        "%d %s" % (n, k) for k, n in sorted(tally.items())), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
