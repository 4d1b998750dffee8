// Small routines on the windows' text boxes, list boxes and grids: a line
// end added to a text box, a list's or a grid's text copied to the
// clipboard, a grid emptied. Grids are table widgets whose header row and
// header column stand for the fixed row and column.
#pragma once

#include <cstdint>
#include <string>

class QListWidget;
class QTableWidget;
class QWidget;

namespace orvane {

// Appends a line end to a multi-line text box, focuses it, lets the event
// loop run once and puts the caret at the end.
void MiscAddCRToText(QWidget* textBox);

// Puts the list's items on the clipboard (cleared first), each followed by
// a carriage return and line feed: every item (mode 1) or the selected ones
// (mode 2).
void MiscCopyList(int16_t mode, QListWidget* list);

// Empties the header row and column and the first row and column of cells,
// selects the cells and then the first cell alone, with the busy pointer.
void MiscBlankGrid(QTableWidget* grid);

// The text MiscCopyGrid puts on the clipboard: the header row, then every
// row whose first cell is not blank, one line per row ended by a carriage
// return and line feed, each non-blank cell followed by a tab: every such
// cell (mode 1) or the selected ones (mode 2; a header counts as selected
// when a cell of its column is).
std::string MiscGridText(int16_t mode, const QTableWidget* grid);
void MiscCopyGrid(int16_t mode, QTableWidget* grid);

}  // namespace orvane
