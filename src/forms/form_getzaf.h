// "ZAF, Phi (pz) and Characteristic Fluorescence Selections": a preset of
// the matrix correction models or the individual models, and the
// fluorescence model. The caller loads the presenter (GetZAFLoad); every
// click goes to it and the buttons then show its choices and enables. OK
// stores the choices unless they are refused; Cancel leaves them.
#pragma once

#include <QDialog>

#include "app/zaf_dialogs.h"

class QCheckBox;
class QPushButton;

namespace orvane {

class OptionFrame;

class FormGETZAF : public QDialog {
  Q_OBJECT

 public:
  explicit FormGETZAF(GetZAFPresenter& presenter, QWidget* parent = nullptr);

  OptionFrame* OptionZaf() const { return m_zaf; }
  OptionFrame* OptionMip() const { return m_mip; }
  OptionFrame* OptionBsc() const { return m_bsc; }
  OptionFrame* OptionPhi() const { return m_phi; }
  OptionFrame* OptionStp() const { return m_stp; }
  OptionFrame* OptionBks() const { return m_bks; }
  OptionFrame* OptionAbs() const { return m_abs; }
  OptionFrame* OptionFlu() const { return m_flu; }
  QCheckBox* CheckUseElectronFractions() const { return m_electronFractions; }
  QPushButton* Command1() const { return m_ok; }
  QPushButton* Command2() const { return m_cancel; }

 private:
  // The controls from the presenter.
  void Show();

  GetZAFPresenter& m_presenter;
  OptionFrame* m_zaf = nullptr;
  OptionFrame* m_mip = nullptr;
  OptionFrame* m_bsc = nullptr;
  OptionFrame* m_phi = nullptr;
  OptionFrame* m_stp = nullptr;
  OptionFrame* m_bks = nullptr;
  OptionFrame* m_abs = nullptr;
  OptionFrame* m_flu = nullptr;
  QCheckBox* m_electronFractions = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
};

}  // namespace orvane
