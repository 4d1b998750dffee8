// "Mass Absorption Coefficients": the table of mass absorption
// coefficients the matrix correction reads, one option button per table.
// The caller loads the presenter (GetZAFAllLoadMAC). OK stores the table
// when its file is in the program folder, and otherwise warns and stays
// open; Cancel leaves the table as it was.
#pragma once

#include <QDialog>

#include "app/zaf_dialogs.h"

class QPushButton;

namespace orvane {

class OptionFrame;

class FormMAC : public QDialog {
  Q_OBJECT

 public:
  explicit FormMAC(MACPresenter& presenter, QWidget* parent = nullptr);

  OptionFrame* Option6() const { return m_option6; }
  QPushButton* Command1() const { return m_ok; }
  QPushButton* Command2() const { return m_cancel; }

 private:
  MACPresenter& m_presenter;
  OptionFrame* m_option6 = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
};

}  // namespace orvane
