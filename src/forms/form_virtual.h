// "Virtual Standards": the element, x-ray line, spectrometer, crystal,
// standard and beam energy of a virtual standard intensity, the two fit
// elements with their intensities and standards, and the virtual standards
// stored in the run. The caller loads the presenter (VirtualPresenter::Load);
// the dialog binds its controls to it and runs its operations from the
// boxes' change events and the buttons. It closes only by "Close", and only
// when the controls pass their checks.
#pragma once

#include "app/virtual_dialog.h"
#include "forms/presenter_dialog.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orvane {

class FormVIRTUAL : public PresenterDialog {
  Q_OBJECT

 public:
  explicit FormVIRTUAL(VirtualPresenter& presenter, QWidget* parent = nullptr);

  QGroupBox* FrameVirtual() const { return m_frameVirtual; }
  QGroupBox* FrameFit() const { return m_frameFit; }
  QGroupBox* FrameCurrent() const { return m_frameCurrent; }
  QComboBox* ComboElement() const { return m_element; }
  QComboBox* ComboXRay() const { return m_xray; }
  QComboBox* ComboMotor() const { return m_motor; }
  QComboBox* ComboCrystal() const { return m_crystal; }
  QListWidget* ListStandard() const { return m_standard; }
  QLineEdit* TextKilovolts() const { return m_kilovolts; }
  QComboBox* ComboFitElement1() const { return m_fitElement1; }
  QLineEdit* TextFitIntensity1() const { return m_fitIntensity1; }
  QComboBox* ComboFitElement2() const { return m_fitElement2; }
  QLineEdit* TextFitIntensity2() const { return m_fitIntensity2; }
  QListWidget* ListFitStandard1() const { return m_fitStandard1; }
  QListWidget* ListFitStandard2() const { return m_fitStandard2; }
  QListWidget* ListVirtual() const { return m_list; }
  QPushButton* CommandAdd() const { return m_add; }
  QPushButton* CommandDelete() const { return m_delete; }
  QPushButton* CommandClose() const { return m_close; }

 public slots:
  // Escape and the window's close do not close it: only "Close" does.
  void reject() override;

 private:
  void Show() override;
  void Collect() override;

  VirtualPresenter& m_presenter;
  QGroupBox* m_frameVirtual = nullptr;
  QGroupBox* m_frameFit = nullptr;
  QGroupBox* m_frameCurrent = nullptr;
  QComboBox* m_element = nullptr;
  QComboBox* m_xray = nullptr;
  QComboBox* m_motor = nullptr;
  QComboBox* m_crystal = nullptr;
  QListWidget* m_standard = nullptr;
  QLineEdit* m_kilovolts = nullptr;
  QComboBox* m_fitElement1 = nullptr;
  QLineEdit* m_fitIntensity1 = nullptr;
  QComboBox* m_fitElement2 = nullptr;
  QLineEdit* m_fitIntensity2 = nullptr;
  QListWidget* m_fitStandard1 = nullptr;
  QListWidget* m_fitStandard2 = nullptr;
  QListWidget* m_list = nullptr;
  QPushButton* m_add = nullptr;
  QPushButton* m_delete = nullptr;
  QPushButton* m_close = nullptr;
};

// Loads the dialog over the open run and shows it modally; a run that
// cannot hold virtual standards is refused with a message and no dialog.
// No menu of the program opens it.
void ShowVirtualDialog(QWidget* parent, ZAFEngine& engine);

}  // namespace orvane
