// The two progress windows. A long loop shows one, sets its step text,
// yields to the event loop and tests the window's cancel flag. Cancel, the
// Escape key and closing the window set the flag; activating the window
// clears it.
#pragma once

#include <QDialog>
#include <QTimer>
#include <chrono>
#include <functional>

#include "common/constants.h"

class QLabel;
class QPushButton;

namespace orvane {

class StatusWindow : public QDialog {
  Q_OBJECT

 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Steps of a loop are drawn at most this often: drawing the text of
  // every step would cost more than the steps themselves.
  static constexpr std::chrono::milliseconds kStepInterval{100};

  // Shows text at once: it is drawn before this returns.
  void SetText(const QString& text);
  // The text of a loop's step: the label takes it at once, and draws it
  // at once when the text drawn before has stood for kStepInterval; else
  // it is drawn, or a newer one, when that interval is over, or when the
  // window is drawn before.
  void StepText(const QString& text);
  // The clock the interval is measured on (a test's own); none: the
  // steady clock.
  void SetClock(Clock clock);
  QLabel* Label1() const { return m_label; }
  QPushButton* Command1() const { return m_cancel; }

 protected:
  // caption, the flag it sets, whether it has the "Next" button, and the
  // key of its help context.
  StatusWindow(const QString& caption, Flag& cancelFlag, bool withNext, const char* helpKey,
               QWidget* parent);

  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // Escape: the Cancel button's key. The window stays up until the loop
  // that showed it ends.
  void reject() override;

  QPushButton* m_next = nullptr;

 private:
  void Cancel();
  void DrawHeld();

  Flag& m_flag;
  QLabel* m_label = nullptr;
  QPushButton* m_cancel = nullptr;
  Clock m_clock;
  std::chrono::steady_clock::time_point m_drawnAt{};  // of the text drawn last
  QTimer m_heldTimer;                                 // runs while a newer text waits to be drawn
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
