// A message that closes itself: FormMSGBOXTIM shows a text with the
// program's icon and an OK button; its timer, started by MiscMsgBoxTim,
// closes it as OK would. MiscMsgBoxAll shows a form the same way and
// returns the code the form leaves behind.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;
class QTimer;

namespace orvane {

class FormMSGBOXTIM : public QDialog {
  Q_OBJECT

 public:
  explicit FormMSGBOXTIM(QWidget* parent = nullptr);

  QLabel* Label1() const { return m_label; }
  QPushButton* Command1() const { return m_ok; }
  QTimer* Timer1() const { return m_timer; }

 private:
  QLabel* m_image = nullptr;
  QLabel* m_label = nullptr;
  QPushButton* m_ok = nullptr;
  QTimer* m_timer = nullptr;
};

// Shows form modal with caption and text until OK or seconds (at most 60)
// have passed. form holds a "Label1" label and a "Timer1" timer.
void MiscMsgBoxTim(QDialog& form, const std::string& caption, const std::string& text,
                   double seconds);

// The code a message form leaves for its caller; no form of this program
// sets it.
int16_t& MsgBoxAllResult();
// Shows form modal with caption and text in its "Label1" and returns
// MsgBoxAllResult().
int16_t MiscMsgBoxAll(QDialog& form, const std::string& caption, const std::string& text);

}  // namespace orvane
