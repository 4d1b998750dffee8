#!/usr/bin/env python3
"""Stored values outside their ranges, read by orvane-plot and written by
orvane-make-run.

Each case writes one value into a copy of the demo run or of the standard
database (through sqlite3, as another program would) and plots every
condition with orvane-plot: a value outside its column's range is refused
with exit status 1 and a message naming the place (sample, line, channel,
or standard and element), the column, the value and the range. Where a run
description can hold the value, the same value in the smallest description
is refused by orvane-make-run with a message of the same form (the field,
the value as written and the same range).

Values a run may mean are read as before: 0 counts, a bad line, a Faraday
factor of 0 (counted as 1), a beam reading of 0 (none), 0 % of an element
in a standard, a condition of 0 (the default).
A damaged copy is made only for the case; nothing else is written.

Prints one line per case and exits 1 when a case fails.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

# The first standard of silicon (sample row 3, standard 14 "Si"): its
# channel 1 is Si ka, its line order 1 the run's line 7.
SI = "Sample  14 Si"
SI_LINE = SI + ", line  7, channel  1 \\(Si ka\\)"
SI_CHANNEL = SI + ", channel  1 \\(Si ka\\)"
ROW = "ElementToRow = 3 AND ElementOrder = 1"
COUNT = "CountToRow = 3 AND LineOrder = 1 AND ElementOrder = 1"
LINE = "LineToRow = 3 AND LineOrder = 1"

# name, file (run or std), SQL, the refusal orvane-plot prints (a regular
# expression, FILE for the damaged file), then the description's text
# replaced and its replacement, and the refusal orvane-make-run prints.
REFUSED = [
    ("NominalBeamNegative", "run", "UPDATE Run SET Nominalbeam = -1",
     r"DataRun: Run: Nominalbeam -1 is outside \.1 to 1000 \(0 for no beam normalisation\) "
     r"\(table Run in FILE\)",
     "run 100 20", "run 100 -1", r"Line 2: nominal beam \"-1\" is outside \.1 to 1000"),
    ("NominalBeam1e30", "run", "UPDATE Run SET Nominalbeam = 1e30",
     r"DataRun: Run: Nominalbeam 1E\+30 is outside \.1 to 1000 \(0 for no beam normalisation\) "
     r"\(table Run in FILE\)",
     "run 100 20", "run 100 1e30", r"Line 2: nominal beam \"1e30\" is outside \.1 to 1000"),
    ("FaradayFactor1e30", "run", "UPDATE Run SET FaradayCountsToCurrentFactor = 1e30",
     r"DataRun: Run: FaradayCountsToCurrentFactor 1E\+30 is outside 1 to 100000 \(0 counts as 1\) "
     r"\(table Run in FILE\)",
     "run 100 20", "run 1e30 20", r"Line 2: Faraday factor \"1e30\" is outside 1 to 100000"),
    ("DeadtimeCorrectionType9", "run", "UPDATE Run SET DeadtimeCorrectionType = 9",
     r"DataRun: Run: DeadtimeCorrectionType 9 is outside 1 to 2 \(0 for none\) \(table Run in FILE\)",
     None, None, None),
    ("OnCountNegative", "run", "UPDATE Count SET OnCount = -1 WHERE " + COUNT,
     r"DataGetMDBSample: " + SI_LINE + r": OnCount -1 is below 0 \(table Count in FILE\)",
     "20 150000 10", "20 -1 10", r"Line 6: count \"-1\" is below 0"),
    ("HiCountNegative", "run", "UPDATE Count SET HiCount = -1 WHERE " + COUNT,
     r"DataGetMDBSample: " + SI_LINE + r": HiCount -1 is below 0 \(table Count in FILE\)",
     "10 900 5", "10 -1 5", r"Line 6: count \"-1\" is below 0"),
    ("LoCountNegative", "run", "UPDATE Count SET LoCount = -1 WHERE " + COUNT,
     r"DataGetMDBSample: " + SI_LINE + r": LoCount -1 is below 0 \(table Count in FILE\)",
     "5 850 5", "5 -1 5", r"Line 6: count \"-1\" is below 0"),
    ("DeadTimeNegative", "run", "UPDATE Element SET DeadTime = -1 WHERE " + ROW,
     r"DataGetMDBSampleOnly: " + SI_CHANNEL +
     r": DeadTime -1 is outside 1E-07 to \.00001 \(0 for none\) \(table Element in FILE\)",
     "off 14 3", "off 14 -1",
     r"Line 5: dead time \"-1\" is outside \.1 to 10 microseconds \(0 for none\)"),
    ("OnPeakNegative", "run", "UPDATE Element SET OnPeak = -1 WHERE " + ROW,
     r"DataGetMDBSampleOnly: " + SI_CHANNEL + r": OnPeak -1 is below 0 \(table Element in FILE\)",
     "TAP 27667 28167", "TAP -1 28167", r"Line 5: on-peak position \"-1\" is below 0"),
    ("HiPeakNegative", "run", "UPDATE Element SET HiPeak = -1 WHERE " + ROW,
     r"DataGetMDBSampleOnly: " + SI_CHANNEL + r": HiPeak -1 is below 0 \(table Element in FILE\)",
     "27667 28167 27167", "27667 -1 27167", r"Line 5: high off-peak position \"-1\" is below 0"),
    ("LoPeakNegative", "run", "UPDATE Element SET LoPeak = -1 WHERE " + ROW,
     r"DataGetMDBSampleOnly: " + SI_CHANNEL + r": LoPeak -1 is below 0 \(table Element in FILE\)",
     "28167 27167 off", "28167 -1 off", r"Line 5: low off-peak position \"-1\" is below 0"),
    ("OffPeakCorrectionTypeNegative", "run",
     "UPDATE Element SET ElmOffPeakCorrectionType = -1 WHERE " + ROW,
     r"DataGetMDBSampleOnly: " + SI_CHANNEL +
     r": ElmOffPeakCorrectionType -1 is outside 0 to 7 \(table Element in FILE\)", None, None, None),
    ("OnBeamCountNegative", "run", "UPDATE Line SET OnBeamCount = -1 WHERE " + LINE,
     r"DataGetMDBSampleOnly: " + SI + r", line  7: OnBeamCount -1 is below 0 \(table Line in FILE\)",
     "09:00:00 20 150000", "09:00:00 -1 150000",
     r"Line 6: beam current \"-1\" is outside \.1 to 1000"),
    ("SampleKiloVolts500", "run", "UPDATE Sample SET KiloVolts = 500 WHERE RowOrder = 3",
     r"DataGetMDBSampleOnly: " + SI +
     r": KiloVolts 500 is outside 1 to 100 \(0 for the default\) \(table Sample in FILE\)",
     "conditions 40 15", "conditions 40 500", r"Line 4: beam energy \"500\" is outside 1 to 100"),
    ("SampleTakeOff95", "run", "UPDATE Sample SET TakeOffs = 95 WHERE RowOrder = 3",
     r"DataGetMDBSampleOnly: " + SI +
     r": TakeOffs 95 is outside 1 to 90 \(0 for the default\) \(table Sample in FILE\)",
     "conditions 40 15", "conditions 95 15",
     r"Line 4: take-off angle \"95\" is outside 1 to 90 degrees"),
    ("XrayNull", "run", "UPDATE Element SET Xray = NULL WHERE " + ROW,
     r"DataGetMDBSampleOnly: " + SI + r", channel  1 \(Si\): Xray Null is not an x-ray line of "
     r"ka, kb, la, lb, ma or mb, or none for a specified element \(table Element in FILE\)",
     None, None, None),
    ("LineStatusNull", "run", "UPDATE Line SET Status = NULL WHERE " + LINE,
     r"DataGetMDBSampleOnly: " + SI + r", line  7: Invalid use of Null \(column Status of table "
     r"Line in FILE\)", None, None, None),
    ("LineStatusNaN", "run", "UPDATE Line SET Status = 'NaN' WHERE " + LINE,
     r"DataGetMDBSampleOnly: " + SI + r", line  7: Status \"NaN\" is not a number", None, None,
     None),
    ("SampleTypes0", "run", "UPDATE Sample SET Types = 0 WHERE RowOrder = 3",
     r"DataGetMDBIndex: " + SI + r": Types 0 is outside 1 to 3 \(table Sample in FILE\)",
     None, None, None),
    ("SampleTypesNegative", "run", "UPDATE Sample SET Types = -1 WHERE RowOrder = 3",
     r"DataGetMDBIndex: " + SI + r": Types -1 is outside 1 to 3 \(table Sample in FILE\)",
     None, None, None),
    ("StandardPercentNegative", "std", "UPDATE Element SET Percent = -1 WHERE Number = 14",
     r"StandardGetMDBStandard: Standard  14 Si, element Si: Percent -1 is outside 0 to 100 "
     r"\(table Element in FILE\)", None, None, None),
    ("StandardPercent150", "std", "UPDATE Element SET Percent = 150 WHERE Number = 14",
     r"StandardGetMDBStandard: Standard  14 Si, element Si: Percent 150 is outside 0 to 100 "
     r"\(table Element in FILE\)", None, None, None),
    ("StandardCompositionOf200Percent", "std",
     "INSERT INTO Element SELECT * FROM Element WHERE Number = 101",
     r"StandardGetMDBStandard: Standard  101 SiO2, the sum of its percents: Percent 200 is above "
     r"105 \(table Element in FILE\)", None, None, None),
]

# Values a run may mean: name, file, SQL, and what the plot must be: "same"
# (exactly the undamaged run's), or a regular expression of its output
# (with exit status 0 and nothing on standard error either way).
KEPT = [
    ("NoCounts", "run", "UPDATE Count SET OnCount = 0 WHERE " + COUNT,
     r"\n3  Si ka 1 TAP 15  points 72  "),
    ("ABadLine", "run", "UPDATE Line SET Status = 0 WHERE " + LINE, r"\n3  Si ka 1 TAP 15  points 71  "),
    ("AFaradayFactorOfZero", "run", "UPDATE Run SET FaradayCountsToCurrentFactor = 0", "same"),
    ("NoBeamReading", "run", "UPDATE Line SET OnBeamCount = 0 WHERE " + LINE,
     r"\n3  Si ka 1 TAP 15  points 72  "),
    ("AnElementOfNoPercent", "std",
     "INSERT INTO Element (Number, Symbol, Percent, NumCat, NumOxd) VALUES (14, 'Fe', 0, 1, 1)",
     "same"),
    # 0 stands for the default conditions, which the reader writes out: the
    # run's 15 kV and 40 degrees here, so the standard keeps its place in
    # Si ka, 72 points.
    ("ConditionsOfZero", "run", "UPDATE Sample SET KiloVolts = 0, TakeOffs = 0 WHERE RowOrder = 3",
     r"\n3  Si ka 1 TAP 15  points 72  "),
]


def plot(args, run, standards, out):
    return subprocess.run([args.plot, "--standards", standards, run, "--all", "--out", out],
                          capture_output=True, text=True)


def damaged_copy(args, name, where, sql):
    run = os.path.join(args.work, name + ".MDB")
    standards = os.path.join(args.work, name + "-STANDARD.MDB")
    shutil.copyfile(args.run, run)
    shutil.copyfile(args.standards, standards)
    subprocess.run([args.sqlite3, run if where == "run" else standards, sql], check=True)
    return run, standards


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--plot", required=True)
    p.add_argument("--make-run", required=True)
    p.add_argument("--run", required=True)
    p.add_argument("--standards", required=True)
    p.add_argument("--description", required=True)
    p.add_argument("--sqlite3", required=True)
    p.add_argument("--work", required=True)
    args = p.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    with open(args.description) as f:
        description = f.read()
    undamaged = plot(args, args.run, args.standards, os.path.join(args.work, "undamaged"))
    failed = []

    for name, where, sql, message, old, new, written in REFUSED:
        run, standards = damaged_copy(args, name, where, sql)
        damaged = run if where == "run" else standards
        got = plot(args, run, standards, os.path.join(args.work, name))
        expected = message.replace("FILE", re.escape(damaged))
        ok = got.returncode == 1 and re.search(expected, got.stderr) is not None
        line = f"{name}: plot exit {got.returncode}, " + ("refused" if ok else "NOT refused")
        if old is not None:
            assert old in description, old
            text = os.path.join(args.work, name + ".run")
            with open(text, "w") as f:
                f.write(description.replace(old, new, 1))
            built = subprocess.run([args.make_run, text, os.path.join(args.work, name + "-built.MDB")],
                                   capture_output=True, text=True)
            made = built.returncode == 1 and re.search(written, built.stderr) is not None
            ok = ok and made
            line += f"; make-run exit {built.returncode}, " + ("refused" if made else "NOT refused")
            if not made:
                line += "\n  make-run said: " + built.stderr.strip()
        if not ok:
            failed.append(name)
            line += "\n  plot said: " + got.stderr.strip()[:600]
        print(line)

    for name, where, sql, expected in KEPT:
        run, standards = damaged_copy(args, name, where, sql)
        got = plot(args, run, standards, os.path.join(args.work, name))
        ok = got.returncode == 0 and got.stderr == ""
        if expected == "same":
            ok = ok and got.stdout == undamaged.stdout
        else:
            ok = ok and re.search(expected, got.stdout) is not None
        print(f"{name}: plot exit {got.returncode}, " + ("kept" if ok else "NOT kept"))
        if not ok:
            failed.append(name)
            print("  " + (got.stderr.strip() or got.stdout)[:600])

    print(f"{len(REFUSED) + len(KEPT) - len(failed)} of {len(REFUSED) + len(KEPT)} cases hold")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
