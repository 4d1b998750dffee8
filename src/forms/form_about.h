// The About box: the program's icon, name and version, credits and a
// disclaimer. Shown modal; OK closes it.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace orvane {

// "Program " + name + " v. " + version (signed text), then the platform
// line and the credits.
std::string AboutText();

class FormABOUT : public QDialog {
  Q_OBJECT

 public:
  explicit FormABOUT(QWidget* parent = nullptr);

  QLabel* LabelAbout() const { return m_about; }
  QLabel* LabelDisclaimer() const { return m_disclaimer; }
  QPushButton* Command1() const { return m_ok; }

 protected:
  bool event(QEvent* event) override;

 private:
  QLabel* m_image = nullptr;
  QLabel* m_about = nullptr;
  QLabel* m_disclaimer = nullptr;
  QPushButton* m_ok = nullptr;
};

}  // namespace orvane
