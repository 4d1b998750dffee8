/*
 * Works on text boxes, lists and grids handed in by the windows, and keeps no state of its own
 * between calls. Both copy routines build their whole text first, then pass it to one clipboard
 * helper. A grid's text comes from MiscGridText, which leaves the clipboard alone and can be
 * called by itself.
 */
#include "forms/misc_controls.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>

#include "common/error.h"
#include "forms/window_helpers.h"

namespace orvane {

namespace {

void SetClipboard(const QString& text) {
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}

// A grid position that was never given an item yields a null pointer, which reads as empty text
// here.
QString CellText(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text() : QString();
}

bool Blank(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

void MiscAddCRToText(QWidget* textBox) {
  Trap("MiscAddCRToText", [&] {
    auto* plain = qobject_cast<QPlainTextEdit*>(textBox);
    auto* rich = qobject_cast<QTextEdit*>(textBox);
    if (!plain && !rich) return;
    // textCursor() returns a copy, so the insertion changes the document while the visible caret
    // stays put until setTextCursor.
    QTextCursor end = plain ? plain->textCursor() : rich->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText("\n");
    textBox->setFocus();
    MiscDoEvents(1);
    // Moved again because events handled in between may have added text after this position.
    end.movePosition(QTextCursor::End);
    if (plain) {
      plain->setTextCursor(end);
    } else {
      rich->setTextCursor(end);
    }
  });
}

void MiscCopyList(int16_t mode, QListWidget* list) {
  Trap("MiscCopyList", [&] {
    QString text;
    for (int i = 0; i < list->count(); ++i) {
      const QListWidgetItem* item = list->item(i);
      // With a mode other than 1 or 2 no item matches, and the clipboard ends up with empty text.
      if (mode == 1 || (mode == 2 && item->isSelected())) text += item->text() + "\r\n";
    }
    SetClipboard(text);
  });
}

void MiscBlankGrid(QTableWidget* grid) {
  Trap("MiscBlankGrid", [&] {
    BusyPointer busy;
    for (int c = 0; c < grid->columnCount(); ++c)
      if (QTableWidgetItem* h = grid->horizontalHeaderItem(c)) h->setText("");
    for (int r = 0; r < grid->rowCount(); ++r)
      if (QTableWidgetItem* h = grid->verticalHeaderItem(r)) h->setText("");
    for (int c = 0; c < grid->columnCount() && grid->rowCount() > 0; ++c)
      if (QTableWidgetItem* item = grid->item(0, c)) item->setText("");
    for (int r = 0; r < grid->rowCount() && grid->columnCount() > 0; ++r)
      if (QTableWidgetItem* item = grid->item(r, 0)) item->setText("");
    // The headers are already emptied by now; without a cell there is nothing to select.
    if (grid->rowCount() == 0 || grid->columnCount() == 0) return;
    grid->selectAll();
    grid->setCurrentCell(0, 0, QItemSelectionModel::ClearAndSelect);
  });
}

std::string MiscGridText(int16_t mode, const QTableWidget* grid) {
  return Trap("MiscCopyGrid", [&] {
    auto taken = [&](int row, int column) {
      if (mode == 1) return true;
      if (mode != 2) return false;
      const QTableWidgetItem* item = grid->item(row, column);
      return item && item->isSelected();
    };
    auto columnTaken = [&](int column) {
      for (int r = 0; r < grid->rowCount(); ++r)
        if (taken(r, column)) return true;
      return false;
    };
    QString text;
    for (int c = 0; c < grid->columnCount(); ++c) {
      const QTableWidgetItem* h = grid->horizontalHeaderItem(c);
      if (h && !Blank(h->text()) && columnTaken(c)) text += h->text() + "\t";
    }
    text += "\r\n";
    for (int r = 0; r < grid->rowCount(); ++r) {
      // A row that passes this test gets its line end even when none of its cells is taken. In
      // mode 2, three such rows with one cell selected in the second give an empty line, that
      // cell's line and another empty line.
      if (grid->columnCount() == 0 || Blank(CellText(grid, r, 0))) continue;
      for (int c = 0; c < grid->columnCount(); ++c) {
        const QString cell = CellText(grid, r, c);
        // A skipped cell leaves no tab behind, so later cells move left: "A", "", "5" becomes "A",
        // tab, "5", tab.
        if (!Blank(cell) && taken(r, c)) text += cell + "\t";
      }
      text += "\r\n";
    }
    return text.toStdString();
  });
}

void MiscCopyGrid(int16_t mode, QTableWidget* grid) {
  const std::string text = MiscGridText(mode, grid);
  Trap("MiscCopyGrid", [&] { SetClipboard(QString::fromStdString(text)); });
}

}  // namespace orvane
