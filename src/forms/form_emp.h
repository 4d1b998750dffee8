// The empirical MAC and APF dialog: the values the program folder's
// EMPMAC.DAT or EMPAPF.DAT offers on the left, the run's list being edited
// on the right, "Add To Run >>" and "Delete From Run" between them. The
// caller prepares it with EmpLoad; the dialog binds its controls to
// EmpDialog() and calls the empirical-list operations from its buttons. OK
// saves into the run's list, Cancel leaves it as it was.
#pragma once

#include "app/emp_dialog.h"
#include "forms/presenter_dialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orvane {

class FormEMP : public PresenterDialog {
  Q_OBJECT

 public:
  // flags: the run options and program flags OK changes.
  explicit FormEMP(const EmpSaveFlags& flags, QWidget* parent = nullptr);

  QLabel* LabelAvailable() const { return m_labelAvailable; }
  QListWidget* ListAvailableEmp() const { return m_listAvailable; }
  // The note shown in the available list when its file holds no values.
  QLabel* LabelAvailableNone() const { return m_labelAvailableNone; }
  QLabel* LabelCurrent() const { return m_labelCurrent; }
  QListWidget* ListCurrentEmp() const { return m_listCurrent; }
  QPushButton* Command3() const { return m_add; }
  QPushButton* Command4() const { return m_delete; }
  QPushButton* Command2() const { return m_ok; }
  QPushButton* Command1() const { return m_cancel; }
  QLabel* LabelReNormalizeFactor() const { return m_labelFactor; }
  QLineEdit* TextReNormalizeFactor() const { return m_textFactor; }
  QLabel* LabelReNormalize() const { return m_labelReNormalize; }

 public slots:
  // Cancel, the Escape key: closes and sets DialogCancelFlag.
  void reject() override;

 private:
  void Show() override;
  void Collect() override;

  EmpSaveFlags m_flags;
  QLabel* m_labelAvailable = nullptr;
  QListWidget* m_listAvailable = nullptr;
  QLabel* m_labelAvailableNone = nullptr;
  QLabel* m_labelCurrent = nullptr;
  QListWidget* m_listCurrent = nullptr;
  QPushButton* m_add = nullptr;
  QPushButton* m_delete = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  QLabel* m_labelFactor = nullptr;
  QLineEdit* m_textFactor = nullptr;
  QLabel* m_labelReNormalize = nullptr;
};

}  // namespace orvane
