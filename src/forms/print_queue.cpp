#include "forms/print_queue.h"

#include <dlfcn.h>

#include <QPrinter>
#include <cstring>

#include "common/error.h"
#include "forms/print_journal.h"

namespace orvane {

namespace {

// CUPS is asked through the library Qt's printer support already loaded:
// the program does not link it, and where it is not loaded no printer of
// the system is offered. These are the few functions and structures of its
// stable interface (libcups.so.2) that the questions need.
struct CupsOption {
  char* name;
  char* value;
};
struct CupsDest {
  char* name;
  char* instance;
  int isDefault;
  int numOptions;
  CupsOption* options;
};
using CupsGetNamedDest = CupsDest* (*)(void* http, const char* name, const char* instance);
using CupsGetOption = const char* (*)(const char* name, int numOptions, CupsOption* options);
using CupsFreeDests = void (*)(int numDests, CupsDest* dests);
using CupsLastError = int (*)();
using CupsLastErrorString = const char* (*)();

// Status codes of IPP from 0x0100 up are failures.
constexpr int kIppFirstFailure = 0x0100;

class CupsQueue : public PrintQueue {
 public:
  CupsQueue() {
    // Only when already loaded: without it no system printer was offered.
    void* library = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return;
    m_getNamedDest = reinterpret_cast<CupsGetNamedDest>(dlsym(library, "cupsGetNamedDest"));
    m_getOption = reinterpret_cast<CupsGetOption>(dlsym(library, "cupsGetOption"));
    m_freeDests = reinterpret_cast<CupsFreeDests>(dlsym(library, "cupsFreeDests"));
    m_lastError = reinterpret_cast<CupsLastError>(dlsym(library, "cupsLastError"));
    m_lastErrorString =
        reinterpret_cast<CupsLastErrorString>(dlsym(library, "cupsLastErrorString"));
  }

  std::string Refusal(const QPrinter& printer) override {
    if (!SystemPrinter(printer) || !m_getNamedDest || !m_getOption || !m_freeDests) return "";
    const std::string name = printer.printerName().toStdString();
    CupsDest* dest = m_getNamedDest(nullptr, name.empty() ? nullptr : name.c_str(), nullptr);
    if (!dest) return "the print service does not know it" + LastErrorText();
    const auto option = [&](const char* name) -> std::string {
      const char* value = m_getOption(name, dest->numOptions, dest->options);
      return value ? value : "";
    };
    std::string refusal;
    if (option("printer-is-accepting-jobs") == "false") {
      refusal = "it is not accepting jobs";
      const std::string message = option("printer-state-message");
      if (!message.empty()) refusal += " (" + message + ")";
    }
    m_freeDests(1, dest);
    return refusal;
  }

  std::string JobFailure(const QPrinter& printer) override {
    if (!SystemPrinter(printer) || !m_lastError || m_lastError() < kIppFirstFailure) return "";
    return "the print service did not take the job" + LastErrorText();
  }

 private:
  static bool SystemPrinter(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::NativeFormat;
  }
  std::string LastErrorText() const {
    const char* text = m_lastErrorString ? m_lastErrorString() : nullptr;
    return text && *text ? std::string(" (") + text + ")" : "";
  }

  CupsGetNamedDest m_getNamedDest = nullptr;
  CupsGetOption m_getOption = nullptr;
  CupsFreeDests m_freeDests = nullptr;
  CupsLastError m_lastError = nullptr;
  CupsLastErrorString m_lastErrorString = nullptr;
};

PrintQueue* g_queue = nullptr;

}  // namespace

PrintQueue& CurrentPrintQueue() {
  if (g_queue) return *g_queue;
  // Made on the first print, once Qt's printer support has been loaded by
  // the printer made for it.
  static CupsQueue system;
  return system;
}

void SetPrintQueue(PrintQueue* queue) { g_queue = queue; }

OrvaneError UnwritablePrintFile(const QPrinter& printer, const std::string& what) {
  return OrvaneError("", "Unable to print " + what + " to the file " +
                             printer.outputFileName().toStdString() +
                             ": it cannot be written (does its folder exist?)");
}

void PrintJob(QPrinter& printer, const std::string& title, const std::string& what,
              const std::function<void()>& draw) {
  printer.setDocName(QString::fromStdString(title));
  const auto fail = [&](const std::string& why) {
    throw OrvaneError(
        "", "Unable to print " + what + " on " + PrintJournal::Destination(printer) + ": " + why);
  };
  const std::string refusal = CurrentPrintQueue().Refusal(printer);
  if (!refusal.empty()) fail(refusal);
  draw();
  const QPrinter::PrinterState state = printer.printerState();
  if (state == QPrinter::Error || state == QPrinter::Aborted) {
    if (printer.outputFormat() == QPrinter::PdfFormat) throw UnwritablePrintFile(printer, what);
    fail("the printer could not be opened");
  }
  const std::string failure = CurrentPrintQueue().JobFailure(printer);
  if (!failure.empty()) fail(failure);
}

}  // namespace orvane
