/*
 * Checks lookups in the MAC and APF tables held in the state that Emp() shares between calls.
 */
#include "physics/empirical.h"

#include <gtest/gtest.h>

#include "emp_entry.h"

namespace orvane {
namespace {

using test::SetEntry;

TEST(EmpLoadMACAPF, GivesTheLastMatchingSlotOrTheNeutralValue) {
  EmpInit(Emp());
  // Slots 3 and 7 carry the same key, so the lookup must return 3900 from slot 7, not 4001.
  SetEntry(Emp().EmpMACs, 3, 8, 1, 26, 4001.0f, "Henke1974");
  SetEntry(Emp().EmpMACs, 7, 8, 1, 26, 3900.0f, "Bastin1989");
  SetEntry(Emp().EmpAPFs, 1, 5, 1, 26, 1.2f, "APF");
  float value = -1;
  std::string comment = "kept";
  EmpLoadMACAPF(kEmpMAC, 8, 1, 26, value, comment);
  EXPECT_EQ(value, 3900.0f);
  EXPECT_EQ(comment, "Bastin1989");
  // Reset because the hit overwrote it; a miss must leave the text untouched.
  comment = "kept";
  EmpLoadMACAPF(kEmpMAC, 8, 2, 26, value, comment);  // another line: absent
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(comment, "kept");
  // The only APF entry is for 5, so 8 misses and yields 1, not 0.
  EmpLoadMACAPF(kEmpAPF, 8, 1, 26, value, comment);
  EXPECT_EQ(value, 1.0f);
  EmpLoadMACAPF(kEmpAPF, 5, 1, 26, value, comment);
  EXPECT_EQ(value, 1.2f);
  // Clears the entries so that later tests don't find them.
  EmpInit(Emp());
}

}  // namespace
}  // namespace orvane
