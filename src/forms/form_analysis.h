// "Analysis Calculation Options": the run options that steer the intensity
// corrections and the analysis, as check boxes and pairs of option buttons
// in three frames. The caller loads the presenter (AnalyzeAnalysisLoad).
// OK stores the choices into the run options in memory; Cancel (or Escape)
// leaves them.
#pragma once

#include <QDialog>
#include <array>

#include "app/analysis_options.h"

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace orvane {

class FormANALYSIS : public QDialog {
  Q_OBJECT

 public:
  explicit FormANALYSIS(AnalysisPresenter& presenter, QWidget* parent = nullptr);

  // The check box of a check control, or option button (0 or 1) of a pair,
  // by the control's name; nullptr for another name.
  QAbstractButton* Control(const char* name, int button = 0) const;
  QGroupBox* Frame(AnalysisFrame frame) const;
  QPushButton* CommandOK() const { return m_ok; }
  QPushButton* CommandCancel() const { return m_cancel; }

 private:
  // The controls from the presenter, and back.
  void Show();
  void ShowEnabled();
  void Collect();

  AnalysisPresenter& m_presenter;
  // By control: the check box, or the pair's two buttons.
  std::array<std::array<QAbstractButton*, 2>, kAnalysisControlCount> m_buttons{};
  std::array<QButtonGroup*, kAnalysisControlCount> m_pairs{};
  std::array<QGroupBox*, 3> m_frames{};
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
};

// "Analysis Options": loads the dialog from the run options in force and
// shows it modally, also when the loading failed (the failure is shown,
// and OK then stores nothing).
void ShowAnalysisOptions(QWidget* parent = nullptr);

}  // namespace orvane
