/*
 * Lets the user pick the mass absorption coefficient table from one option frame. A click selects
 * in the MACPresenter and the frame is then shown again from it, so the presenter's selection
 * decides what is checked. OK runs GetZAFAllSaveMAC; Cancel rejects without calling the presenter.
 */
#include "forms/form_mac.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "forms/dialog_helpers.h"
#include "forms/option_frame.h"
#include "forms/window_helpers.h"

namespace orvane {

FormMAC::FormMAC(MACPresenter& presenter, QWidget* parent)
    : QDialog(parent), m_presenter(presenter) {
  LoadFixedDialog(this, "FormMAC", "Mass Absorption Coefficients", "FormMAC");

  m_option6 = new OptionFrame("Mass Absorption Coefficients File Source", "Option6",
                              presenter.Option6, this);
  // Each caption starts with the table's file name padded to one width:
  // a fixed-pitch font keeps the descriptions in a column.
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  for (int i = 0; i < m_option6->Count(); ++i) m_option6->Button(i)->setFont(fixed);
  connect(m_option6->Group(), &QButtonGroup::idClicked, this, [this](int button) {
    RunHandler([&] { m_presenter.Option6.SelectButton(button); });
    // Comes after the handler whatever its outcome: if the selection did not go through, this
    // moves the check mark back to the presenter's button.
    m_option6->Show(m_presenter.Option6);
  });

  m_ok = CommandButton("OK", "Command1", this);
  m_cancel = CommandButton("Cancel", "Command2", this);
  ConnectOk(this, m_ok, [this] { m_presenter.GetZAFAllSaveMAC(); });
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(14);
  layout->addWidget(m_option6);
  layout->addLayout(ButtonColumn({m_ok, m_cancel}));
  FinishFixedDialog(this, layout);
}

}  // namespace orvane
