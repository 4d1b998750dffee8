// Where each print went. "Print Log" and "Print Graph" print on the one
// printer of "Print Setup"; when that printer writes a PDF file, each print
// replaces the file. The journal keeps which command last wrote each file,
// so that a command asks before it replaces another command's print, and
// says in the log where each print went.
#pragma once

#include <map>
#include <string>

class QPrinter;

namespace orvane {

class PrintJournal {
 public:
  // Whether command may print on printer now. A PDF file that another
  // command printed is replaced only when the user says so: asked here,
  // unless fileConfirmed says that the print dialog has just asked
  // whether to overwrite it.
  bool MayPrint(const QPrinter& printer, const std::string& command, bool fileConfirmed);
  // After command printed what ("Graph", "Log"): the log line, and the
  // file's new owner.
  void Printed(const QPrinter& printer, const std::string& command, const std::string& what);

  // Where printer prints: "the printer NAME" or "the PDF file PATH".
  static std::string Destination(const QPrinter& printer);

 private:
  std::map<std::string, std::string> m_printedBy;  // PDF file -> command
};

}  // namespace orvane
