// What the selection and options dialogs share: their Load (a fixed modal
// dialog without a control box, with the program's icon and its help
// context), their command buttons (one width for all, the first the
// default, none taking the default by focus) and their OK; and the print
// dialogs of "Print Log", "Print Setup" and a first print.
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

// The print dialog of printer over parent, without the page-range choice
// and offering to print the selection when selection says so; whether the
// user chose OK. It opens on where printer prints, a printer of the system
// or a PDF file, and a Cancel leaves that as it was: the dialog of the
// toolkit, as it is made, turns the printer to the system's default
// printer whenever the system has one.
bool RunPrintDialog(QPrinter& printer, QWidget* parent, bool selection);
// The printer set-up dialog, "Print Setup", of printer over parent: the
// printer or a PDF file and the page; whether the user chose OK.
bool RunPrintSetup(QPrinter& printer, QWidget* parent);

}  // namespace orvane
