#include "forms/form_status.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "common/service_settings.h"
#include "common/ui.h"
#include "forms/window_helpers.h"

namespace orvane {

StatusWindow::StatusWindow(const QString& caption, Flag& cancelFlag, bool withNext,
                           const char* helpKey, QWidget* parent)
    : QDialog(parent), m_flag(cancelFlag) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(caption);
  setModal(false);

  m_label = new QLabel(this);
  m_label->setObjectName("Label1");
  m_label->setFrameShape(QFrame::Panel);
  m_label->setFrameShadow(QFrame::Sunken);
  m_label->setWordWrap(true);
  m_label->setMargin(4);
  m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  m_cancel = new QPushButton("Cancel", this);
  m_cancel->setObjectName("Command1");
  connect(m_cancel, &QPushButton::clicked, this, &StatusWindow::Cancel);

  auto* buttons = new QHBoxLayout;
  buttons->setAlignment(Qt::AlignVCenter);
  buttons->addWidget(m_cancel);
  if (withNext) {
    m_next = new QPushButton("Next", this);
    m_next->setObjectName("CommandNext");
    m_next->setEnabled(false);
    buttons->addWidget(m_next);
  }

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_label, 1);
  layout->addLayout(buttons);

  // 8025 x 1170 twips at 15 twips a pixel, or what the fonts need; a fixed
  // border.
  setFixedSize(535, std::max(78, sizeHint().height()));
  KeepFixedSize(this);
  // The label keeps the place the layout gives it: a new text then only
  // repaints it, where a word-wrapped label would have the whole window
  // laid out again for every step of a loop.
  layout->activate();
  m_label->setFixedSize(m_label->size());

  // Load: on top by the setting, centred, the program's icon. F1 opens the
  // page on the progress windows, which says what Cancel stops.
  MiscAlwaysOnTop(Services().StatusAlwaysOnTop, this);
  MiscCenterForm(this);
  MiscLoadIcon(this);
  InstallHelpContext(this, helpKey);

  SetClock({});
  m_heldTimer.setSingleShot(true);
  connect(&m_heldTimer, &QTimer::timeout, this, &StatusWindow::DrawHeld);
}

void StatusWindow::SetClock(Clock clock) {
  m_clock = clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); };
}

// A text is drawn at once, not at the next pass of the event loop: a loop
// yields to it only every few milliseconds, and the next step would hold
// the label back before it came. An empty label holds no step back.
void StatusWindow::SetText(const QString& text) {
  m_heldTimer.stop();
  m_label->setUpdatesEnabled(true);
  m_label->setText(text);
  m_label->repaint();
  m_drawnAt = text.isEmpty() ? std::chrono::steady_clock::time_point{} : m_clock();
}

// The label always holds the newest text; only its drawing waits.
void StatusWindow::StepText(const QString& text) {
  const auto stood = m_clock() - m_drawnAt;
  if (stood >= kStepInterval) {
    SetText(text);
    return;
  }
  if (!m_heldTimer.isActive()) {
    m_label->setUpdatesEnabled(false);
    m_heldTimer.start(std::chrono::ceil<std::chrono::milliseconds>(kStepInterval - stood));
  }
  m_label->setText(text);
}

void StatusWindow::DrawHeld() {
  const auto stood = m_clock() - m_drawnAt;
  if (stood < kStepInterval) {
    m_heldTimer.start(std::chrono::ceil<std::chrono::milliseconds>(kStepInterval - stood));
    return;
  }
  m_label->setUpdatesEnabled(true);
  m_label->repaint();
  m_drawnAt = m_clock();
}

// A label held back is left out when the window is drawn over it (shown,
// uncovered, activated), which would leave its place blank until the next
// step is drawn: the window's drawing draws the label too, with its newest
// text, and that text has been drawn.
void StatusWindow::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (m_label->updatesEnabled() || !event->region().intersects(m_label->geometry())) return;
  m_heldTimer.stop();
  m_label->setUpdatesEnabled(true);
  m_drawnAt = m_clock();
}

void StatusWindow::Cancel() { m_flag = kTrue; }

void StatusWindow::reject() { Cancel(); }

bool StatusWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) m_flag = kFalse;
  return QDialog::event(event);
}

void StatusWindow::closeEvent(QCloseEvent* event) {
  Cancel();
  event->accept();
}

FormSTATUS::FormSTATUS(QWidget* parent)
    : StatusWindow("Status", Status().StatusCancelFlag, false, "FormSTATUS", parent) {
  setObjectName("FormSTATUS");
  SetText("");
}

FormSTATUSANAL::FormSTATUSANAL(QWidget* parent)
    : StatusWindow("Analysis Status", Status().StatusAnalCancelFlag, true, "FormSTATUSANAL",
                   parent) {
  setObjectName("FormSTATUSANAL");
}

}  // namespace orvane
