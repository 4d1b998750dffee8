// A frame of option buttons over an array of the selection dialogs: one
// button per code of its model-name table, captioned from the table, with
// the array's selection and enabled state. The frame's caption stays
// readable when its buttons are disabled.
#pragma once

#include <QGroupBox>
#include <vector>

#include "app/zaf_dialogs.h"

class QButtonGroup;
class QRadioButton;

namespace orvane {

class OptionFrame : public QGroupBox {
 public:
  // name: the buttons' array name; button i is named name + "(i)".
  OptionFrame(const QString& title, const QString& name, const OptionArray& array,
              QWidget* parent = nullptr);

  int Count() const { return static_cast<int>(m_buttons.size()); }
  QRadioButton* Button(int i) const { return m_buttons.at(static_cast<std::size_t>(i)); }
  // Emits idClicked(button index) when the user picks a button.
  QButtonGroup* Group() const { return m_group; }

  // The array's selection (none checked for -1) and enabled state.
  void Show(const OptionArray& array);

 private:
  QButtonGroup* m_group = nullptr;
  std::vector<QRadioButton*> m_buttons;
};

}  // namespace orvane
