// Reading the instrument configuration files line by line. A "line" is one
// item per motor or spectrometer followed by a comment item (its label);
// lines are numbered from 1 in messages, with the leading blank of a
// non-negative number ("on line  3"). In debug mode each reader logs a title
// and then every line it accepted: the values, each right-aligned in 8
// characters, two blanks and the comment.
#pragma once

#include <string>

#include "common/error.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/numtext.h"
#include "startup/free_format.h"

namespace orvane {

class ConfigLines {
 public:
  ConfigLines(FreeFormatReader& in, const char* procedure, int count, const char* title)
      : m_in(in), m_procedure(procedure), m_count(count) {
    if (Debug()) {
      IOWriteLog("");
      IOWriteLog("");
      IOWriteLog(title);
    }
  }

  // Reads the next line: body(i) reads and checks the value of motor or
  // spectrometer i and returns its echo field; then the comment is read.
  template <class Body>
  void Line(Body&& body) {
    ++m_line;
    m_in.SetLine(m_line);
    std::string echo;
    for (int i = 1; i <= m_count; ++i) echo += body(i);
    const std::string comment = m_in.ReadString();
    if (Debug()) IOWriteLog(echo + "  " + comment);
  }

  FreeFormatReader& In() { return m_in; }
  const std::string& Path() const { return m_in.Path(); }
  int LineNumber() const { return m_line; }
  // " on line  n" for the line being read.
  std::string OnLine() const { return OnLineText(m_line); }

  // Refuses the line: a warning box titled with the reader's name.
  [[noreturn]] void Refuse(const std::string& text) const { Warn(m_procedure, text); }

  // Echo fields.
  static std::string Field(const std::string& text) { return FormatText(text, Formats().FmtText8); }
  template <class T>
  static std::string Field(T value) {
    return Field(NumTextPlain(value));
  }

 private:
  static bool Debug() { return IsSet(Log().DebugMode); }

  FreeFormatReader& m_in;
  const char* m_procedure;
  int m_count;
  int m_line = 0;
};

}  // namespace orvane
