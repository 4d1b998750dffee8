/*
 * Runs the dialog that chooses the matrix correction method and leads to the dialogs for its
 * models and absorption tables. Clicks change a GetZAFAllPresenter, and Show copies its method and
 * enables back to the controls. Each sub-dialog gets a presenter of its own, loaded when its
 * button is clicked. A cancel is reported twice, by the dialog's result and by DialogCancelFlag,
 * which the constructor clears and reject sets.
 */
#include "forms/form_getzafall.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui.h"
#include "forms/dialog_helpers.h"
#include "forms/form_getzaf.h"
#include "forms/form_mac.h"
#include "forms/option_frame.h"
#include "forms/window_helpers.h"

namespace orvane {

FormGETZAFALL::FormGETZAFALL(GetZAFAllPresenter& presenter, QWidget* parent)
    : QDialog(parent), m_presenter(presenter) {
  LoadFixedDialog(this, "FormGETZAFALL", "Matrix Correction Methods", "FormGETZAFALL");
  // Cleared on opening so that a cancel of an earlier dialog is not taken for one of this dialog.
  DialogCancelFlag() = kFalse;

  m_option6 = new OptionFrame("Correction Method", "Option6", presenter.Option6, this);
  connect(m_option6->Group(), &QButtonGroup::idClicked, this, [this](int button) {
    RunHandler([&] { m_presenter.SelectMethod(button); });
    Show();
  });
  m_empiricalAlpha = new QCheckBox("Use Empirical Alpha Factors", this);
  m_empiricalAlpha->setObjectName("CheckEmpiricalAlphaFlag");
  connect(m_empiricalAlpha, &QCheckBox::toggled, this,
          [this](bool ticked) { m_presenter.CheckEmpiricalAlphaFlag = ticked; });

  m_ok = CommandButton("OK", "Command1", this);
  m_cancel = CommandButton("Cancel", "Command2", this);
  m_options = CommandButton("Options", "CommandOptions", this);
  m_macs = CommandButton("MACs", "Command3", this);

  ConnectOk(this, m_ok, [this] { m_presenter.GetZAFAllSave(); });
  connect(m_cancel, &QPushButton::clicked, this, &FormGETZAFALL::reject);
  connect(m_options, &QPushButton::clicked, this, [this] {
    // A false result ends the click before any models are loaded or shown.
    if (!m_presenter.GetZAFAllOptions()) return;
    GetZAFPresenter models;
    if (!RunHandler([&] { models.GetZAFLoad(); })) return;
    FormGETZAF form(models, this);
    form.exec();
  });
  connect(m_macs, &QPushButton::clicked, this, [this] {
    MACPresenter table;
    // A table that failed to load is not shown; the method dialog stays open.
    if (!RunHandler([&] { table.GetZAFAllLoadMAC(); })) return;
    FormMAC form(table, this);
    form.exec();
  });

  auto* left = new QVBoxLayout;
  left->setSpacing(10);
  left->addWidget(m_option6);
  left->addWidget(m_empiricalAlpha);
  left->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(14);
  layout->addLayout(left);
  layout->addLayout(ButtonColumn({m_ok, m_cancel, nullptr, m_options, m_macs}));

  Show();
  FinishFixedDialog(this, layout);
}

void FormGETZAFALL::Show() {
  m_option6->Show(m_presenter.Option6);
  const QSignalBlocker quiet(m_empiricalAlpha);
  m_empiricalAlpha->setChecked(m_presenter.CheckEmpiricalAlphaFlag);
  m_empiricalAlpha->setEnabled(m_presenter.EmpiricalAlphaEnabled());
  m_options->setEnabled(m_presenter.OptionsEnabled());
}

// QDialog calls this virtual for Escape and for the title bar's close button too, so those set the
// flag just as Cancel does.
void FormGETZAFALL::reject() {
  DialogCancelFlag() = kTrue;
  QDialog::reject();
}

bool ShowGetZAFAll(QWidget* parent) {
  // Declared before the form, which keeps a reference to it, so that it is destroyed after the
  // form.
  GetZAFAllPresenter presenter;
  if (!RunHandler([&] { presenter.GetZAFAllLoad(); })) return false;
  FormGETZAFALL form(presenter, parent);
  return form.exec() == QDialog::Accepted;
}

}  // namespace orvane
