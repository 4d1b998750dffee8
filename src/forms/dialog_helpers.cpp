#include "forms/dialog_helpers.h"

#include <QDialog>
#include <QPrintDialog>
#include <QPushButton>
#include <algorithm>

#include "forms/window_helpers.h"

namespace orvane {

namespace {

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

bool RunPrintSetup(QPrinter& printer, QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle("Print Setup");
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace orvane
