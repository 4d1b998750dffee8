/*
 * Gives fixed modal dialogs their common frame, buttons and OK handling, and runs the print
 * dialogs. A form calls LoadFixedDialog first, adds its controls, and calls FinishFixedDialog
 * last, since that one sizes and centres the form by its contents. ButtonColumn and ButtonRow both
 * pass their list through Prepare before laying it out. RunPrintDialog and RunPrintSetup share
 * ExecPrintDialog, which restores the printer's destination around the toolkit's dialog.
 */
#include "forms/dialog_helpers.h"

#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>

#include "forms/window_helpers.h"

namespace orvane {

namespace {

// Two passes, because the common width is known only after every size hint is read: hints of 70
// and 95 give both buttons 95, hints of 60 and 70 give both 88. Null entries are skipped, so the
// first real button becomes the default even after a leading gap.
void Prepare(std::initializer_list<QPushButton*> buttons) {
  int width = 0;
  bool first = true;
  for (QPushButton* b : buttons) {
    if (b == nullptr) continue;
    b->setAutoDefault(false);
    b->setDefault(first);
    first = false;
    width = std::max(width, b->sizeHint().width());
  }
  // A common width, and at least that of a usual dialog button.
  width = std::max(width, 88);
  for (QPushButton* b : buttons)
    if (b != nullptr) b->setMinimumWidth(width);
}

}  // namespace

void LoadFixedDialog(QDialog* form, const char* name, const QString& caption,
                     const std::string& helpKey) {
  form->setObjectName(name);
  form->setWindowTitle(caption);
  form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  form->setModal(true);
  MiscLoadIcon(form);
  InstallHelpContext(form, helpKey);
}

void FinishFixedDialog(QDialog* form, QLayout* layout) {
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  form->adjustSize();
  MiscCenterForm(form);
}

QPushButton* CommandButton(const QString& caption, const char* name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

void ConnectOk(QDialog* form, QPushButton* ok, std::function<void()> save) {
  // The closure owns save, and with form as the context object the connection ends when the form
  // is destroyed.
  QObject::connect(ok, &QPushButton::clicked, form, [form, save = std::move(save)] {
    if (RunHandler(save)) form->accept();
  });
}

QVBoxLayout* ButtonColumn(std::initializer_list<QPushButton*> buttons) {
  Prepare(buttons);
  auto* column = new QVBoxLayout;
  column->setSpacing(6);
  for (QPushButton* b : buttons) {
    if (b == nullptr) {
      column->addSpacing(14);
    } else {
      column->addWidget(b);
    }
  }
  column->addStretch();
  return column;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
  Prepare(buttons);
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* b : buttons) {
    if (b == nullptr) {
      row->addSpacing(14);
    } else {
      row->addWidget(b);
    }
  }
  return row;
}

namespace {

// Where a printer prints: a printer of the system, or a PDF file.
class PrintDestination {
 public:
  explicit PrintDestination(const QPrinter& printer)
      : m_format(printer.outputFormat()),
        m_printer(printer.printerName()),
        m_file(printer.outputFileName()) {}
  // The format goes first: switching to the native format selects the default printer, which would
  // overwrite a name set earlier.
  void PutBack(QPrinter& printer) const {
    if (m_format == QPrinter::PdfFormat) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(m_file);
    } else {
      printer.setOutputFormat(QPrinter::NativeFormat);
      printer.setPrinterName(m_printer);
    }
  }

 private:
  QPrinter::OutputFormat m_format;
  QString m_printer;
  QString m_file;
};

bool ExecPrintDialog(QPrinter& printer, QWidget* parent, const QString& title, bool selection) {
  // Must be taken before the dialog is made, while the printer still has its old destination.
  const PrintDestination before(printer);
  QPrintDialog dialog(&printer, parent);
  // Made, the dialog has pointed the printer at the system's default
  // printer: back to where it printed, which the dialog then shows as
  // chosen when it opens.
  before.PutBack(printer);
  if (!title.isEmpty()) dialog.setWindowTitle(title);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, selection);
  if (dialog.exec() == QDialog::Accepted) return true;
  // Only format, printer name and file name are restored here; other printer settings are not part
  // of the record.
  before.PutBack(printer);
  return false;
}

}  // namespace

bool RunPrintDialog(QPrinter& printer, QWidget* parent, bool selection) {
  return ExecPrintDialog(printer, parent, "", selection);
}

bool RunPrintSetup(QPrinter& printer, QWidget* parent) {
  return ExecPrintDialog(printer, parent, "Print Setup", false);
}

}  // namespace orvane
