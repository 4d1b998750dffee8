#include "forms/option_frame.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvane {

OptionFrame::OptionFrame(const QString& title, const QString& name, const OptionArray& array,
                         QWidget* parent)
    : QGroupBox(title, parent) {
  setObjectName("Frame" + name);
  m_group = new QButtonGroup(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 6, 10, 6);
  layout->setSpacing(1);
  for (int i = 0; i < array.Count(); ++i) {
    // Captions are shown as they stand: an ampersand is no mnemonic here.
    auto* button =
        new QRadioButton(QString::fromStdString(array.Caption(i)).replace("&", "&&"), this);
    button->setObjectName(QString("%1(%2)").arg(name).arg(i));
    m_group->addButton(button, i);
    layout->addWidget(button);
    m_buttons.push_back(button);
  }
  layout->addStretch();
  Show(array);
}

void OptionFrame::Show(const OptionArray& array) {
  if (array.HasSelection()) {
    Button(array.Selected())->setChecked(true);
  } else if (m_group->checkedButton() != nullptr) {
    // An exclusive group keeps one button checked; none is shown only by
    // lifting the rule for a moment.
    m_group->setExclusive(false);
    m_group->checkedButton()->setChecked(false);
    m_group->setExclusive(true);
  }
  for (QRadioButton* button : m_buttons) button->setEnabled(array.Enabled);
}

}  // namespace orvane
