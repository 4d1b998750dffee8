// The user database (USER.MDB in the program folder): a log of the product
// family's usage, one User row per session (user, database file, title,
// description, start and stop times, three custom texts). No command of
// this program reads or writes it; the operations complete the file kind.
#pragma once

#include <string>

#include "probedb/db_engine.h"

namespace orvane {

// One usage record. The created and modified dates are texts
// "YYYY-MM-DD hh:mm:ss", as the file information gives them.
struct UserRecord {
  float Versions = 0;
  std::string Files, Names, Titles, Descriptions, Custom1, Custom2, Custom3;
  double StartDateTimes = 0;  // day numbers
  double StopDateTimes = 0;
  std::string CreatedDates, ModifiedDates;
};

// The text boxes of the window that UserGetLastRecord fills.
struct UserTexts {
  std::string TextTitle, TextDescription, TextCustom1, TextCustom2, TextCustom3;
};

// The User table.
const db::TableDef& UserTableDef();

// Creates a user database at path (an existing file is replaced) with its
// User table and File row, and adopts it as the user database.
void UserOpenNewFile(const std::string& path);
// Checks and loads an existing user database and adopts it.
void UserFormOpenOldFile(const std::string& path);
// Fills the texts from the latest record of the users whose names begin
// with name; a name of fewer than 3 characters changes nothing.
void UserGetLastRecord(const std::string& name, UserTexts& window);
// Appends a record, numbered one after the last.
void UserSaveRecord(const UserRecord& record);

}  // namespace orvane
