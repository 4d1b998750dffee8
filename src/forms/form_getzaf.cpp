/*
 * Builds the dialog that picks a preset or individual matrix correction models, and keeps its
 * buttons in step with a GetZAFPresenter. The presenter holds the choices and enables, and the
 * option frames display them. A click goes to SelectPreset or SelectModel, and Show then copies
 * the presenter's state back into all the frames, since one choice can change what another array
 * offers. The electron-fraction box writes its flag straight to the presenter. OK runs GetZAFSave;
 * Cancel rejects without calling the presenter.
 */
#include "forms/form_getzaf.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/dialog_helpers.h"
#include "forms/option_frame.h"
#include "forms/window_helpers.h"

namespace orvane {

FormGETZAF::FormGETZAF(GetZAFPresenter& presenter, QWidget* parent)
    : QDialog(parent), m_presenter(presenter) {
  LoadFixedDialog(this, "FormGETZAF", "ZAF, Phi (pz) and Characteristic Fluorescence Selections",
                  "FormGETZAF");

  GetZAFPresenter& p = m_presenter;
  // A model array's frame: a click selects in the presenter, whose
  // enables then apply to every array.
  auto modelFrame = [&](const char* title, const char* name, OptionArray& array) {
    auto* frame = new OptionFrame(title, name, array, this);
    // The connection outlives this call, so array must name the presenter's own member, not a
    // copy; the presenter has to outlive the dialog.
    connect(frame->Group(), &QButtonGroup::idClicked, this, [this, &array](int button) {
      RunHandler([&] { m_presenter.SelectModel(array, button); });
      // Runs whether or not the handler failed: Qt has already checked the clicked button, so the
      // frames must be set back to what the presenter holds.
      Show();
    });
    return frame;
  };
  m_zaf = new OptionFrame("Preset or Individual Corrections", "OptionZaf", p.OptionZaf, this);
  connect(m_zaf->Group(), &QButtonGroup::idClicked, this, [this](int button) {
    RunHandler([&] { m_presenter.SelectPreset(button); });
    Show();
  });
  m_mip = modelFrame("Mean Ionization Potential Corrections", "OptionMip", p.OptionMip);
  m_bsc = modelFrame("BackScatter Coefficients", "OptionBsc", p.OptionBsc);
  m_phi = modelFrame("Phi Equations", "OptionPhi", p.OptionPhi);
  m_stp = modelFrame("Stopping Power Corrections", "OptionStp", p.OptionStp);
  m_bks = modelFrame("BackScatter Corrections", "OptionBks", p.OptionBks);
  m_abs = modelFrame("Absorption Correction", "OptionAbs", p.OptionAbs);
  m_flu = modelFrame("Fluorescence Corrections", "OptionFlu", p.OptionFlu);

  // The electron fractions weight the backscatter correction's matrix
  // mean: the box sits in that frame, under its buttons.
  m_electronFractions = new QCheckBox("Use Electron Fractions for Sample Electron Loss Sum", m_bks);
  m_electronFractions->setObjectName("CheckUseElectronFractions");
  auto* bksLayout = static_cast<QVBoxLayout*>(m_bks->layout());
  // Both inserts go in front of the layout's last item, which stays last. With 5 items the spacing
  // enters at index 4, the count becomes 6, the box enters at 5 and the old last item ends at 6.
  bksLayout->insertSpacing(bksLayout->count() - 1, 6);
  bksLayout->insertWidget(bksLayout->count() - 1, m_electronFractions);
  connect(m_electronFractions, &QCheckBox::toggled, this,
          [this](bool ticked) { m_presenter.CheckUseElectronFractions = ticked; });

  m_ok = CommandButton("OK", "Command1", this);
  m_cancel = CommandButton("Cancel", "Command2", this);
  ConnectOk(this, m_ok, [this] { m_presenter.GetZAFSave(); });
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

  // Three columns of about one height: the presets with the mean
  // ionisation potential and the fluorescence; the stopping power and the
  // backscatter; the absorption with its phi(0) equations.
  auto column = [](std::initializer_list<QWidget*> frames) {
    auto* c = new QVBoxLayout;
    c->setSpacing(8);
    for (QWidget* f : frames) c->addWidget(f);
    c->addStretch();
    return c;
  };
  auto* columns = new QHBoxLayout;
  columns->setSpacing(12);
  columns->addLayout(column({m_zaf, m_mip, m_flu}));
  columns->addLayout(column({m_stp, m_bsc, m_bks}));
  columns->addLayout(column({m_abs, m_phi}));

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(12);
  layout->addLayout(columns);
  layout->addLayout(ButtonRow({m_ok, m_cancel}));

  // Needs all the frames and the box to exist, as Show uses each without a null test.
  Show();
  FinishFixedDialog(this, layout);
}

void FormGETZAF::Show() {
  const GetZAFPresenter& p = m_presenter;
  m_zaf->Show(p.OptionZaf);
  m_mip->Show(p.OptionMip);
  m_bsc->Show(p.OptionBsc);
  m_phi->Show(p.OptionPhi);
  m_stp->Show(p.OptionStp);
  m_bks->Show(p.OptionBks);
  m_abs->Show(p.OptionAbs);
  m_flu->Show(p.OptionFlu);
  // Without the blocker setChecked would emit toggled and write the flag back to the presenter
  // during a mere refresh.
  const QSignalBlocker quiet(m_electronFractions);
  m_electronFractions->setChecked(p.CheckUseElectronFractions);
  m_electronFractions->setEnabled(p.CheckUseElectronFractionsEnabled);
}

}  // namespace orvane
