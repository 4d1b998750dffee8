/*
 * Builds the About box: icon, program text, disclaimer and an OK button in a window of fixed size.
 * The constructor makes all the controls but leaves the program text empty. event() fills it from
 * AboutText whenever the window is shown or activated, so it follows the service settings at that
 * moment.
 */
#include "forms/form_about.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/error.h"
#include "common/help_print.h"
#include "common/numtext.h"
#include "common/service_settings.h"
#include "common/ui.h"
#include "forms/window_helpers.h"

namespace orvane {

namespace {

// The line breaks are part of the text, and AboutText puts a blank line before it.
const char* const kCredits =
    "Orvane checks the calibration of a wavelength-dispersive microprobe run:\n"
    "it compares the intensities measured on the run's standards with\n"
    "their known compositions.\n\n"
    "Written by the Orvane developers.\n"
    "Free software under the GNU General Public License, version 3 or later.\n"
    "Questions and reports: the project's issue tracker.";

// One paragraph without line breaks, wrapped by its label. The literals are joined as they stand,
// so each needs its closing blank to keep words apart.
const char* const kDisclaimer =
    "This program is distributed in the hope that it will be useful, but WITHOUT ANY "
    "WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS FOR A "
    "PARTICULAR PURPOSE. The authors accept no liability for any loss or damage arising "
    "from its use, including results of analyses made with it: check every calibration "
    "against your own standards.";

}  // namespace

// Built anew on each call, so a changed ProgramName appears the next time the text is asked for.
std::string AboutText() {
  const ServiceSettings& s = Services();
  return "Program " + s.ProgramName + " v. " + NumText(ProgramVersionNumber) + "\n" +
         "32 Bit for Windows NT" + "\n\n" + kCredits;
}

FormABOUT::FormABOUT(QWidget* parent) : QDialog(parent) {
  setObjectName("FormABOUT");
  // A fixed dialog without a control box, and without a caption.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // An empty title would show the application's name instead.
  setWindowTitle(" ");
  setModal(true);

  // Load: centred, the program's icon, its help context.
  MiscLoadIcon(this);
  InstallHelpContext(this, "FormABOUT");

  m_image = new QLabel(this);
  m_image->setObjectName("Image1");
  // Takes the window's icon, so it has to come after MiscLoadIcon.
  m_image->setPixmap(windowIcon().pixmap(64, 64));
  m_image->setAlignment(Qt::AlignCenter);

  m_about = new QLabel(this);
  m_about->setObjectName("LabelAbout");
  m_about->setAlignment(Qt::AlignCenter);
  m_about->setWordWrap(true);

  m_disclaimer = new QLabel(kDisclaimer, this);
  m_disclaimer->setObjectName("LabelDisclaimer");
  m_disclaimer->setWordWrap(true);
  m_disclaimer->setAlignment(Qt::AlignJustify | Qt::AlignTop);
  m_disclaimer->setFrameShape(QFrame::StyledPanel);
  m_disclaimer->setMargin(8);

  m_ok = new QPushButton("OK", this);
  m_ok->setObjectName("Command1");
  // As the default button, OK also answers the Enter key.
  m_ok->setDefault(true);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* okRow = new QHBoxLayout;
  okRow->addStretch();
  okRow->addWidget(m_ok);
  okRow->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 18);
  layout->setSpacing(16);
  layout->addWidget(m_image);
  layout->addWidget(m_about);
  // The stretch takes up the spare height of the fixed window and so holds the disclaimer and OK
  // at the bottom.
  layout->addStretch();
  layout->addWidget(m_disclaimer);
  layout->addLayout(okRow);

  // 7905 x 7800 twips at 15 twips a pixel.
  setFixedSize(527, 520);
  MiscCenterForm(this);
}

bool FormABOUT::event(QEvent* event) {
  // Activate: the text names the running program and its version.
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
    // Setting the same text again on a later activation does no harm, so no state records whether
    // it was set.
    m_about->setText(QString::fromStdString(AboutText()));
  }
  // The event still goes to QDialog, which needs it for its own handling of showing and
  // activation.
  return QDialog::event(event);
}

}  // namespace orvane
