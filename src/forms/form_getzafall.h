// "Matrix Correction Methods": the matrix correction method and the
// empirical alpha factors, with "Options" for the models of the ZAF and
// alpha-factor methods (FormGETZAF) and "MACs" for the coefficient table
// (FormMAC). The caller loads the presenter (GetZAFAllLoad). OK stores the
// method; Cancel (or Escape) leaves it and sets DialogCancelFlag. What OK
// stores in the two dialogs it opens stays stored whatever this one ends
// with.
#pragma once

#include <QDialog>

#include "app/zaf_dialogs.h"

class QCheckBox;
class QPushButton;

namespace orvane {

class OptionFrame;

class FormGETZAFALL : public QDialog {
  Q_OBJECT

 public:
  explicit FormGETZAFALL(GetZAFAllPresenter& presenter, QWidget* parent = nullptr);

  OptionFrame* Option6() const { return m_option6; }
  QCheckBox* CheckEmpiricalAlphaFlag() const { return m_empiricalAlpha; }
  QPushButton* Command1() const { return m_ok; }
  QPushButton* Command2() const { return m_cancel; }
  QPushButton* CommandOptions() const { return m_options; }
  QPushButton* Command3() const { return m_macs; }

 public slots:
  // Cancel, the Escape key: closes and sets DialogCancelFlag.
  void reject() override;

 private:
  void Show();

  GetZAFAllPresenter& m_presenter;
  OptionFrame* m_option6 = nullptr;
  QCheckBox* m_empiricalAlpha = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  QPushButton* m_options = nullptr;
  QPushButton* m_macs = nullptr;
};

// Loads the method dialog from the selections in force and shows it
// modally; false when the loading failed (shown) or the user cancelled.
bool ShowGetZAFAll(QWidget* parent = nullptr);

}  // namespace orvane
