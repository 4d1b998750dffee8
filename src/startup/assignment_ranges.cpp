// The rows of the MAN, interference and empirical-list columns
// (startup/value_ranges.h).
#include <limits>
#include <vector>

#include "common/constants.h"
#include "startup/value_ranges.h"

namespace orvane {

namespace {

constexpr float kNoLimit = std::numeric_limits<float>::max();
// Floats hold every whole number of this range exactly, so the bounds are not rounded.
constexpr float kInt16Lo = -32768, kInt16Hi = 32767;
// Standard numbers, as the standard database numbers its standards.
constexpr float kStandardLo = 1, kStandardHi = 32000;

// The false in the fifth place keeps lo itself within the range; the two EmpValue rows pass true
// there to shut out their 0. zeroAllowed admits a 0 that lies below lo, as for a standard number
// with range 1 to 32000.
ColumnRange Whole(const char* table, const char* column, float lo, float hi, bool zeroAllowed,
                  const char* note, const char* source) {
  ColumnRange r{table, column, lo, hi, false, zeroAllowed, note, source};
  r.kind = ValueKind::Whole;
  return r;
}

// The bounds are the widest a float has, since a text has no numeric range to keep.
ColumnRange Text(const char* table, const char* column, const char* source) {
  ColumnRange r{table, column, -kNoLimit, kNoLimit, false, false, "", source};
  r.kind = ValueKind::Text;
  r.nullAllowed = true;  // a Null text reads as ""
  return r;
}

AssignmentRangeTable BuildTable() {
  AssignmentRangeTable t{};
  const char* const key = "a channel key: a row whose key is no channel's is read by none";
  t.MANSymbol = Text("MAN", "MANSymbol", key);
  t.MANXray = Text("MAN", "MANXray", key);
  t.MANCrystal = Text("MAN", "MANCrystal", key);
  t.MANMotor = Whole("MAN", "MANMotor", kInt16Lo, kInt16Hi, false, "", key);
  t.MANStdAssign = Whole("MAN", "MANStdAssign", kStandardLo, kStandardHi, true, "0 for none",
                         "a standard number of the standard database (1 to 32000); a slot of "
                         "0 holds no MAN standard");
  // The upper limit is that of the column's type and not 2, because a higher order still has a
  // meaning to the fit.
  t.MANLinearFitOrder =
      Whole("MAN", "MANLinearFitOrder", 0, kInt16Hi, false, "",
            "a polynomial order: 0 a constant, 1 a line, 2 a quadratic; an order above 2 is "
            "fitted as 2 with a log line, and an order the MAN standards cannot give is "
            "fitted at the highest they can, with a warning");
  // The full int16 range is admitted, so 1 and -1 both pass and both mean set.
  t.MANAbsCorFlag = Whole("MAN", "MANAbsCorFlag", kInt16Lo, kInt16Hi, false, "",
                          "a flag: any value but 0 is set");
  // These names count from 1 and the slots from 0, so slot 0 is IntfElement1. If MAXINTF grows,
  // both arrays need new names: the added entries would otherwise be null pointers, without a
  // compile error.
  static const char* const kIntfElements[MAXINTF] = {"IntfElement1", "IntfElement2",
                                                     "IntfElement3", "IntfElement4"};
  static const char* const kIntfStds[MAXINTF] = {"IntfStd1", "IntfStd2", "IntfStd3", "IntfStd4"};
  for (int k = 0; k < MAXINTF; ++k) {
    t.IntfElement[k] = Text("Element", kIntfElements[k],
                            "an interfering element's symbol, empty for none; one that is not "
                            "an analysed channel of the sample is no interference");
    // With 0 allowed beside 1 to 32000, an unassigned slot passes while -1 and 32001 fall outside.
    t.IntfStd[k] = Whole("Element", kIntfStds[k], kStandardLo, kStandardHi, true, "0 for none",
                         "a standard number of the standard database (1 to 32000); 0 assigns "
                         "no interference standard to the slot");
  }
  t.EmpType = Whole("Empirical", "EmpType", 1, 2, false, "",
                    "the code table of the empirical lists: 1 MACs, 2 APFs");
  t.EmpEmitter = Whole("Empirical", "EmpEmitter", 1, MAXELM, false, "",
                       "an atomic number of the element table (1 to 100)");
  t.EmpXray = Whole("Empirical", "EmpXray", 1, MAXRAY, false, "",
                    "an x-ray line index: 1 ka, 2 kb, 3 la, 4 lb, 5 ma, 6 mb");
  t.EmpAbsorber = Whole("Empirical", "EmpAbsorber", 1, MAXELM, false, "",
                        "an atomic number of the element table (1 to 100)");
  // This row and the next describe the same column, and the EmpType of the stored row decides
  // which applies: 25 is in range as a MAC but not as an APF. Both are filled in directly, without
  // Whole, and so keep the default kind.
  t.EmpMACValue = {"Empirical", "EmpValue", 0, 1e6f, true, false, "",
                   "a mass absorption coefficient (EmpType 1) in cm2/g: above 0, and the "
                   "largest of the tables, for soft lines in heavy absorbers, stay below 1e6"};
  t.EmpAPFValue = {"Empirical", "EmpValue", 0, 10, true, false, "",
                   "an area-peak factor (EmpType 2), the ratio of an integrated to a peak "
                   "intensity, which lies near 1: above 0 and at most 10"};
  t.EmpString = Text("Empirical", "EmpString", "a comment");
  return t;
}

}  // namespace

const AssignmentRangeTable& AssignmentRanges() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const AssignmentRangeTable table = BuildTable();
  return table;
}

std::span<const ColumnRange> AssignmentRangeRows() {
  // Copies the table's fields into one flat list: MAN, then the interference slots, then
  // Empirical. A field added to AssignmentRangeTable must be added here by hand too, or it will be
  // missing from the rows. The vector is static and const, which keeps the returned span valid.
  static const std::vector<ColumnRange> rows = [] {
    const AssignmentRangeTable& t = AssignmentRanges();
    std::vector<ColumnRange> all{t.MANSymbol,   t.MANXray,          t.MANCrystal,
                                 t.MANMotor,    t.MANStdAssign,     t.MANLinearFitOrder,
                                 t.MANAbsCorFlag};
    // Each slot's element and standard stand side by side, so the order is element 1, standard 1,
    // element 2 and so on.
    for (int k = 0; k < MAXINTF; ++k) {
      all.push_back(t.IntfElement[k]);
      all.push_back(t.IntfStd[k]);
    }
    for (const ColumnRange& r : {t.EmpType, t.EmpEmitter, t.EmpXray, t.EmpAbsorber,
                                 t.EmpMACValue, t.EmpAPFValue, t.EmpString})
      all.push_back(r);
    return all;
  }();
  return rows;
}

std::span<const ColumnRelation> AssignmentRelations() {
  // Each entry gives the kind, a table with its columns, the other table and column, and the
  // reason. OneRowPerKey looks at one table, so its other side is empty. The names are plain
  // strings, not tied to the range table above: a renamed column or a fifth interference slot has
  // to be carried over here by hand.
  static const ColumnRelation relations[] = {
      {RelationKind::OneRowPerKey, "MAN", "MANSymbol, MANXray, MANMotor, MANCrystal, MANStdAssign",
       "", "", "a standard is a MAN standard of a channel key once: a second row would count it "
       "twice in the fit"},
      {RelationKind::KeyNamesARow, "MAN", "MANStdAssign", "Standard", "StandardNumber",
       "a MAN standard is a standard of the run"},
      {RelationKind::DiffersFrom, "MAN", "MANStdAssign", "Element", "StdAssign",
       "a channel's MAN standard is not its own assigned standard, whose peak it measures"},
      {RelationKind::OneRowPerKey, "Element", "ElementToRow, ElementOrder, IntfElement", "", "",
       "an interfering element is assigned once among a channel's four slots: a second slot "
       "would remove its interference twice"},
      {RelationKind::KeyNamesARow, "Element", "IntfStd1, IntfStd2, IntfStd3, IntfStd4", "Standard",
       "StandardNumber", "an interference standard is a standard of the run"},
      {RelationKind::OneRowPerKey, "Empirical", "EmpType, EmpEmitter, EmpXray, EmpAbsorber", "", "",
       "one value per emitter, line and absorber in each list: a second row would stand in for "
       "the first"},
  };
  return relations;
}

}  // namespace orvane
