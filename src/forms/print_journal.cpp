/*
 * Guards PDF files that one command has printed against being replaced by another. MayPrint looks
 * up the file's owner before a print, and Printed records it afterwards, so the two must bracket
 * each print. A printer without a PDF file name gives an empty path, which skips both the question
 * and the record.
 */
#include "forms/print_journal.h"

#include <QPrinter>
#include <filesystem>
#include <system_error>

#include "common/log.h"
#include "common/ui.h"
#include "forms/window_helpers.h"

namespace orvane {

namespace {

// The PDF file the printer writes, "" when it prints on a printer.
std::string PdfFile(const QPrinter& printer) {
  if (printer.outputFormat() != QPrinter::PdfFormat) return "";
  return printer.outputFileName().toStdString();
}

}  // namespace

std::string PrintJournal::Destination(const QPrinter& printer) {
  const std::string file = PdfFile(printer);
  if (!file.empty()) return "the PDF file " + file;
  const std::string name = printer.printerName().toStdString();
  return name.empty() ? "the default printer" : "the printer " + name;
}

bool PrintJournal::MayPrint(const QPrinter& printer, const std::string& command,
                            bool fileConfirmed) {
  const std::string file = PdfFile(printer);
  if (file.empty() || fileConfirmed) return true;
  const auto owner = m_printedBy.find(file);
  // A file this journal has no record of is not asked about, even if it exists on disk.
  if (owner == m_printedBy.end() || owner->second == command) return true;
  std::error_code ec;
  // The error_code overload reports failure as false instead of throwing, so a failed check also
  // lets the print proceed.
  if (!std::filesystem::exists(file, ec)) return true;
  const Answer answer = UI().AskWithDefault(
      command,
      "The file " + file + " holds what \"" + owner->second +
          "\" printed. Replace it with this "
          "print?\n\nTo keep it, answer No and choose another file in \"" +
          PlainCaption("Print Setup") + "\" of the \"" + PlainCaption("&File") + "\" menu.",
      Buttons::YesNo, MsgKind::Warning, Answer::No);
  return answer == Answer::Yes;
}

void PrintJournal::Printed(const QPrinter& printer, const std::string& command,
                           const std::string& what) {
  const std::string file = PdfFile(printer);
  // Overwrites the earlier owner, so a command allowed to replace a file can print to it again
  // unasked.
  if (!file.empty()) m_printedBy[file] = command;
  IOWriteLog(what + " printed to " + Destination(printer));
}

}  // namespace orvane
