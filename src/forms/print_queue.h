// Whether a print reached its printer. Qt's printer hands the job to the
// system's print service (CUPS) when its painter ends, and says nothing of
// a queue that refused it: the print would be reported as done with no job
// in the queue. So the queue is asked, before the job whether it takes
// jobs at all, and after it whether it took this one; and a PDF file that
// could not be opened ends the print as a failure too. Every job carries a
// title by which it is found in a shared queue.
#pragma once

#include <functional>
#include <string>

#include "common/error.h"

class QPrinter;

namespace orvane {

// The print service's side of a print.
class PrintQueue {
 public:
  virtual ~PrintQueue() = default;
  // Why printer's queue would refuse a job now; "" when it takes jobs, when
  // the service cannot tell, or when printer writes a PDF file.
  virtual std::string Refusal(const QPrinter& printer) = 0;
  // Why the job just handed to the service for printer did not reach its
  // queue; "" when it did, or when the service cannot tell.
  virtual std::string JobFailure(const QPrinter& printer) = 0;
};

// The print service the prints ask: CUPS, when Qt's printer support has
// loaded its library into the program (it has whenever the system's
// printers are offered), else a service that can tell nothing. Tests put
// one of their own in place with SetPrintQueue (nullptr puts the system's
// back).
PrintQueue& CurrentPrintQueue();
void SetPrintQueue(PrintQueue* queue);

// The failure of a print of what to printer's PDF file, which could not
// be opened for writing.
OrvaneError UnwritablePrintFile(const QPrinter& printer, const std::string& what);

// Prints on printer as the job titled title: draw paints the pages. A
// printer that refuses the job, a job the queue did not take and a PDF
// file that could not be written are an error naming the printer or the
// file, with what ("the graph", "the log") in its text.
void PrintJob(QPrinter& printer, const std::string& title, const std::string& what,
              const std::function<void()>& draw);

}  // namespace orvane
