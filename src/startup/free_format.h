// The free-format item reader of the program's text data files: the
// instrument configuration files (CRYSTALS.DAT, ELEMENTS.DAT, CHARGES.DAT,
// MOTORS.DAT, SCALERS.DAT, DETECTORS.DAT), the peak-calibration files and
// the empirical MAC, APF and alpha-factor lists.
//
// A file is a sequence of items, read one after another:
// - blanks (space or tab) and line ends before an item are skipped;
// - a numeric item is decimal text ("12", "-.5", "1.5E-3") that ends at a
//   blank, a comma or a line end; an empty numeric item, text that is not a
//   number, and a fraction in an integer item are "Type mismatch"; a value
//   that does not fit its type is "Overflow";
// - a string item is either enclosed in double quotes, which are removed and
//   between which commas and blanks belong to the item (it ends at its
//   closing quote, or at the line end when the quote is never closed), or
//   runs to the next comma or line end without its surrounding blanks;
// - after an item, blanks and one comma are skipped.
// The file has ended when only blanks and line ends remain; reading an item
// there is "Input past end of file".
//
// Every error is the unnamed run-time error (common/checked.h) with the
// error's text, followed by " in " and the file's path and, once the caller
// has numbered its entries with SetLine, " on line " and the entry number
// (two blanks before a non-negative number, as every configuration message
// writes it). The procedure that traps it gives it its title.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

class FreeFormatReader {
 public:
  // Reads items from text; path names the file in messages.
  FreeFormatReader(std::string text, std::string path);

  // Reads the whole file at path. A file that does not exist or cannot be
  // read is the run-time error "File not found: " followed by the path.
  static FreeFormatReader Open(const std::string& path);

  const std::string& Path() const { return m_path; }

  // The entry (configuration "line") now being read, named in messages; 0
  // leaves the line out of them.
  void SetLine(int line) { m_line = line; }
  int Line() const { return m_line; }

  // True when only blanks and line ends remain.
  bool AtEnd() const;

  std::string ReadString();
  float ReadSingle();   // 32-bit float
  double ReadDouble();  // 64-bit float
  int16_t ReadInt16();  // 16-bit integer
  int32_t ReadInt32();  // 32-bit integer

  // Throws the run-time error text with this file's path and line.
  [[noreturn]] void Error(const std::string& text) const;

 private:
  void SkipBlanksAndLineEnds();
  void SkipSeparator();
  // The text of the next numeric item; "Type mismatch" when it is empty.
  double ReadNumber();

  std::string m_text;
  std::string m_path;
  std::size_t m_pos = 0;
  int m_line = 0;
};

// " on line " and the entry number, as every configuration message names
// the entry it refuses (NumText's blank before a non-negative number).
std::string OnLineText(int line);

// A string written so that the reader gives it back as one item: enclosed in
// double quotes (the text itself must hold no double quote).
std::string QuotedItem(std::string_view text);

}  // namespace orvane
