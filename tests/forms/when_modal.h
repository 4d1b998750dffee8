// Answers the modal dialogs a command opens: the test arms the answer
// before it starts the command, and the answer runs inside the dialog's own
// event loop once the dialog is up.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

namespace orvane::test {

// The answers armed so far belong to this round; a test that ends starts
// the next, so that an answer still waiting for its dialog (the test failed
// before the dialog came up) never lands on a dialog of the next test.
inline int& AnswerRound() {
  static int round = 0;
  return round;
}

namespace detail {

template <class Dialog>
void WhenModalIn(int round, QWidget* below, std::function<void(Dialog*)> act, int tries) {
  QTimer::singleShot(10, [round, below, act, tries] {
    if (round != AnswerRound()) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == below) {
      if (tries > 0)
        WhenModalIn<Dialog>(round, below, act, tries - 1);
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

}  // namespace detail

// Runs act on the next modal dialog above `below` (nullptr: any) once it is
// up and active on the screen, where clicks land on its buttons; a dialog
// of another kind is a failure and is closed, and so is none coming up
// within tries times 10 ms.
template <class Dialog>
void WhenModal(QWidget* below, std::function<void(Dialog*)> act, int tries = 500) {
  detail::WhenModalIn<Dialog>(AnswerRound(), below, std::move(act), tries);
}

// What a test that failed half-way left: the answers it armed that are
// still waiting end, and every modal window it left on the screen is
// closed, so that the next test starts on none.
inline void CloseWhatTheTestLeftOpen() {
  ++AnswerRound();
  for (int i = 0; i < 20; ++i) {
    QWidget* open = QApplication::activeModalWidget();
    if (open == nullptr) {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isModal()) {
          open = w;
          break;
        }
      }
    }
    if (open == nullptr) return;
    if (auto* dialog = qobject_cast<QDialog*>(open))
      dialog->reject();
    else
      open->close();
    QCoreApplication::processEvents();
  }
}

}  // namespace orvane::test
