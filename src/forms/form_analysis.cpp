/*
 * Edits the analysis options through controls generated from the AnalysisControls() table. A
 * control's position in that table is also its index in m_buttons, m_pairs and the presenter's
 * Value and Enabled, so these must stay in step. Show copies the presenter's values into the
 * controls, a toggled check box reports back at once, and OK runs Collect and then the save. The
 * form keeps only a reference to the presenter, which must outlive it.
 */
#include "forms/form_analysis.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "forms/dialog_helpers.h"
#include "forms/window_helpers.h"

namespace orvane {

FormANALYSIS::FormANALYSIS(AnalysisPresenter& presenter, QWidget* parent)
    : QDialog(parent), m_presenter(presenter) {
  LoadFixedDialog(this, "FormANALYSIS", "Analysis Calculation Options", "FormANALYSIS");

  std::array<QVBoxLayout*, 3> frameLayouts{};
  // The frame's number doubles as its index here and in Frame(), so the AnalysisFrame values used
  // must lie between 0 and 2.
  for (std::size_t f = 0; f < m_frames.size(); ++f) {
    m_frames[f] = new QGroupBox(AnalysisFrameCaption(static_cast<AnalysisFrame>(f)), this);
    frameLayouts[f] = new QVBoxLayout(m_frames[f]);
    frameLayouts[f]->setSpacing(4);
  }
  for (int i = 0; i < kAnalysisControlCount; ++i) {
    const AnalysisControl& c = AnalysisControls()[static_cast<std::size_t>(i)];
    const auto f = static_cast<std::size_t>(c.frame);
    QGroupBox* frame = m_frames[f];
    if (c.kind == AnalysisControl::Kind::Check) {
      auto* box = new QCheckBox(c.captions[0], frame);
      box->setObjectName(c.name);
      frameLayouts[f]->addWidget(box);
      m_buttons[i][0] = box;
      // A click may grey or free the option pair it refines.
      connect(box, &QCheckBox::toggled, this, [this, i](bool checked) {
        // toggled also fires when Show sets the box from code, so this can run while Show is still
        // filling later controls.
        m_presenter.SetValue(i, ToFlag(checked));
        ShowEnabled();
      });
      continue;
    }
    // A pair of option buttons refines the check box above it: indented
    // under its caption.
    m_pairs[i] = new QButtonGroup(this);
    auto* pair = new QVBoxLayout;
    pair->setContentsMargins(22, 0, 0, 2);
    pair->setSpacing(2);
    for (int b = 0; b < 2; ++b) {
      auto* option = new QRadioButton(c.captions[b], frame);
      option->setObjectName(QString("%1(%2)").arg(c.name).arg(b));
      // The button's id, 0 or 1, is the very value that Show reads and Collect stores.
      m_pairs[i]->addButton(option, b);
      pair->addWidget(option);
      m_buttons[i][b] = option;
    }
    frameLayouts[f]->addLayout(pair);
  }

  m_ok = CommandButton("OK", "CommandOK", this);
  m_cancel = CommandButton("Cancel", "CommandCancel", this);
  ConnectOk(this, m_ok, [this] {
    // Option buttons report nothing when clicked, so their choice reaches the presenter only
    // through this call, which must come before the save.
    Collect();
    m_presenter.AnalyzeAnalysisSave();
  });
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(10);
  for (QGroupBox* frame : m_frames) layout->addWidget(frame);
  layout->addSpacing(2);
  layout->addLayout(ButtonRow({m_ok, m_cancel}));

  Show();
  FinishFixedDialog(this, layout);
}

// Button 1 of a check box gives nullptr as well, since only its first slot is filled.
QAbstractButton* FormANALYSIS::Control(const char* name, int button) const {
  const int i = AnalysisPresenter::IndexOf(name);
  if (i < 0 || button < 0 || button > 1) return nullptr;
  return m_buttons[static_cast<std::size_t>(i)][static_cast<std::size_t>(button)];
}

QGroupBox* FormANALYSIS::Frame(AnalysisFrame frame) const {
  return m_frames[static_cast<std::size_t>(frame)];
}

// A null entry in m_pairs marks a check box. A pair whose value is neither 0 nor 1 gets no button
// checked: with 2, checkedId() stays -1 and Collect leaves the 2 in place.
void FormANALYSIS::Show() {
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    const int16_t value = m_presenter.Value[i];
    if (m_pairs[i] == nullptr) {
      m_buttons[i][0]->setChecked(IsSet(value));
    } else if (value == 0 || value == 1) {
      m_buttons[i][static_cast<std::size_t>(value)]->setChecked(true);
    }
  }
  ShowEnabled();
}

void FormANALYSIS::ShowEnabled() {
  // Both buttons of a pair follow one Enabled entry; the empty second slot of a check box is
  // skipped.
  for (std::size_t i = 0; i < m_buttons.size(); ++i)
    for (QAbstractButton* b : m_buttons[i])
      if (b != nullptr) b->setEnabled(m_presenter.Enabled[i]);
}

void FormANALYSIS::Collect() {
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    if (m_pairs[i] == nullptr) {
      m_presenter.Value[i] = ToFlag(m_buttons[i][0]->isChecked());
    } else if (m_pairs[i]->checkedId() >= 0) {
      m_presenter.Value[i] = static_cast<int16_t>(m_pairs[i]->checkedId());
    }
  }
}

void ShowAnalysisOptions(QWidget* parent) {
  // Declared before the form, so it is destroyed after it.
  AnalysisPresenter presenter;
  RunHandler([&] { presenter.AnalyzeAnalysisLoad(); });
  FormANALYSIS form(presenter, parent);
  form.exec();
}

}  // namespace orvane
