// The two progress windows. A long loop shows one, sets its step text,
// yields to the event loop and tests the window's cancel flag. Cancel, the
// Escape key and closing the window set the flag; activating the window
// clears it.
#pragma once

#include <QDialog>

#include "common/constants.h"

class QLabel;
class QPushButton;

namespace orvane {

class StatusWindow : public QDialog {
  Q_OBJECT

 public:
  void SetText(const QString& text);
  QLabel* Label1() const { return m_label; }
  QPushButton* Command1() const { return m_cancel; }

 protected:
  // caption, the flag it sets, whether it has the "Next" button, and the
  // key of its help context.
  StatusWindow(const QString& caption, Flag& cancelFlag, bool withNext, const char* helpKey,
               QWidget* parent);

  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Escape: the Cancel button's key. The window stays up until the loop
  // that showed it ends.
  void reject() override;

  QPushButton* m_next = nullptr;

 private:
  void Cancel();

  Flag& m_flag;
  QLabel* m_label = nullptr;
  QPushButton* m_cancel = nullptr;
};

// "Status": the alpha-factor calculation; sets StatusCancelFlag.
class FormSTATUS : public StatusWindow {
  Q_OBJECT

 public:
  explicit FormSTATUS(QWidget* parent = nullptr);
};

// "Analysis Status": loading and analysing standards; sets
// StatusAnalCancelFlag. Its "Next" button stays disabled.
class FormSTATUSANAL : public StatusWindow {
  Q_OBJECT

 public:
  explicit FormSTATUSANAL(QWidget* parent = nullptr);
  QPushButton* CommandNext() const { return m_next; }
};

}  // namespace orvane
