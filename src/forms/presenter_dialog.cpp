#include "forms/presenter_dialog.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

#include "forms/window_helpers.h"

namespace orvane {

bool PresenterDialog::Run(const std::function<void()>& operation) {
  Collect();
  const bool ok = RunHandler(operation);
  Show();
  return ok;
}

bool PresenterDialog::eventFilter(QObject* watched, QEvent* event) {
  // Selected after the click that gave the box the focus has placed the
  // caret.
  if (event->type() == QEvent::FocusIn) {
    if (auto* text = qobject_cast<QLineEdit*>(watched))
      QTimer::singleShot(0, text, [text] { MiscSelectText(text); });
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace orvane
