// What the selection and options dialogs share: their Load (a fixed modal
// dialog without a control box, with the program's icon and its help
// context), their command buttons (one width for all, the first the
// default, none taking the default by focus) and their OK; and the printer
// set-up dialog that "Print Setup" and a first print show.
#pragma once

#include <QVBoxLayout>
#include <functional>
#include <initializer_list>
#include <string>

class QDialog;
class QPrinter;
class QPushButton;
class QWidget;

namespace orvane {

// The Load of a dialog: named, captioned, fixed and modal, closing only by
// its buttons, with the program's icon and the help context of helpKey.
void LoadFixedDialog(QDialog* form, const char* name, const QString& caption,
                     const std::string& helpKey);
// After the controls: the outer layout's margins, the size fixed to the
// contents, and the dialog centred on its screen.
void FinishFixedDialog(QDialog* form, QLayout* layout);

// A command button with the control name the form gives it.
QPushButton* CommandButton(const QString& caption, const char* name, QWidget* parent);
// OK runs save and closes the dialog as accepted, unless save failed (the
// failure is shown and the dialog stays open).
void ConnectOk(QDialog* form, QPushButton* ok, std::function<void()> save);

// The buttons top-down in a column, groups separated by a nullptr.
QVBoxLayout* ButtonColumn(std::initializer_list<QPushButton*> buttons);
// The same in a row at the right.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

// The printer set-up dialog, "Print Setup", of printer over parent: the
// printer or a PDF file and the page; whether the user chose OK.
bool RunPrintSetup(QPrinter& printer, QWidget* parent);

}  // namespace orvane
