// Answers the modal dialogs a command opens: the test arms the answer
// before it starts the command, and the answer runs inside the dialog's own
// event loop once the dialog is up.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

namespace orvane::test {

// Runs act on the next modal dialog above `below` (nullptr: any) once it is
// up and active on the screen, where clicks land on its buttons; a dialog
// of another kind is a failure and is closed, and so is none coming up
// within tries times 10 ms.
template <class Dialog>
void WhenModal(QWidget* below, std::function<void(Dialog*)> act, int tries = 500) {
  QTimer::singleShot(10, [below, act, tries] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == below) {
      if (tries > 0)
        WhenModal<Dialog>(below, act, tries - 1);
      else
        ADD_FAILURE() << "no dialog came up";
      return;
    }
    EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
    auto* dialog = qobject_cast<Dialog*>(modal);
    if (dialog == nullptr) {
      const auto* box = qobject_cast<QMessageBox*>(modal);
      ADD_FAILURE() << "another dialog: " << modal->windowTitle().toStdString() << ": "
                    << (box ? box->text().toStdString() : modal->objectName().toStdString());
      modal->close();
      return;
    }
    act(dialog);
  });
}

}  // namespace orvane::test
