// What a dialog over a presenter does between its controls and the
// presenter: Show puts the presenter's state into the controls, Collect
// takes the controls' choices back, and Run runs one of the presenter's
// operations between the two. A line edit the dialog filters
// (installEventFilter(this)) selects its whole text when it gets the focus.
#pragma once

#include <QDialog>
#include <functional>

class QEvent;
class QObject;

namespace orvane {

class PresenterDialog : public QDialog {
 public:
  using QDialog::QDialog;

 protected:
  // The controls from the presenter, and back.
  virtual void Show() = 0;
  virtual void Collect() = 0;
  // Runs an operation on the controls as they stand; a refusal is shown
  // (and false returned), and the controls follow the state it left.
  bool Run(const std::function<void()>& operation);

  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace orvane
