/*
 * Shows modal messages with a caption and a text, with or without a time limit. FormMSGBOXTIM is
 * built with its timer stopped; MiscMsgBoxTim fills in the texts, starts the timer and runs the
 * form. Both message functions take any QDialog and find its parts by object name, so the names
 * Label1 and Timer1 must stay as they are.
 */
#include "forms/form_msgboxtim.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "common/error.h"
#include "forms/window_helpers.h"

namespace orvane {

FormMSGBOXTIM::FormMSGBOXTIM(QWidget* parent) : QDialog(parent) {
  setObjectName("FormMSGBOXTIM");
  setWindowTitle("MsgBoxTim");
  setModal(true);
  MiscLoadIcon(this);
  InstallHelpContext(this, "FormMSGBOXTIM");

  m_image = new QLabel(this);
  m_image->setObjectName("Image1");
  m_image->setPixmap(windowIcon().pixmap(32, 32));
  m_image->setAlignment(Qt::AlignTop);

  m_label = new QLabel(this);
  m_label->setObjectName("Label1");
  m_label->setWordWrap(true);
  m_label->setMinimumWidth(300);
  m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);

  m_ok = new QPushButton("OK", this);
  m_ok->setObjectName("Command1");
  m_ok->setDefault(true);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

  // Disabled until a caller gives it its interval; its tick closes the
  // message as OK does.
  m_timer = new QTimer(this);
  m_timer->setObjectName("Timer1");
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, &QDialog::accept);
  // An OK before the time is up stops the timer, so no late tick can accept the form when it is
  // shown again.
  connect(this, &QDialog::finished, m_timer, &QTimer::stop);

  auto* message = new QHBoxLayout;
  message->setSpacing(16);
  message->addWidget(m_image);
  message->addWidget(m_label, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 18, 18, 12);
  layout->setSpacing(14);
  layout->addLayout(message);
  layout->addLayout(buttons);
  // The dialog follows its layout's size hint, so it grows or shrinks with the text it is given.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  adjustSize();
  MiscCenterForm(this);
}

namespace {

// Null when the form has no such label; the callers then leave the text out.
QLabel* LabelOf(QDialog& form) { return form.findChild<QLabel*>("Label1"); }

}  // namespace

void MiscMsgBoxTim(QDialog& form, const std::string& caption, const std::string& text,
                   double seconds) {
  Trap("MiscMsgBoxTim", [&] {
    const double capped = std::min(seconds, 60.0);
    form.setWindowTitle(QString::fromStdString(caption));
    if (QLabel* label = LabelOf(form)) label->setText(QString::fromStdString(text));
    if (auto* timer = form.findChild<QTimer*>("Timer1")) {
      // Seconds become whole milliseconds within 0 to 60000: 2.5 gives 2500, 90 is capped to 60
      // and gives 60000, and -1 gives 0, which closes the form as soon as its event loop runs.
      timer->setInterval(static_cast<int>(std::max(capped, 0.0) * 1000.0));
      timer->start();
    }
    form.adjustSize();
    MiscCenterForm(&form);
    form.exec();
  });
}

// Returned by reference so that a form can assign it. It starts at 0 and keeps its value from one
// message to the next.
int16_t& MsgBoxAllResult() {
  static int16_t result = 0;
  return result;
}

int16_t MiscMsgBoxAll(QDialog& form, const std::string& caption, const std::string& text) {
  return Trap("MiscMsgBoxAll", [&] {
    form.setWindowTitle(QString::fromStdString(caption));
    if (QLabel* label = LabelOf(form)) label->setText(QString::fromStdString(text));
    form.adjustSize();
    MiscCenterForm(&form);
    // No timer is started here, and the result of exec is dropped: the caller gets the shared code
    // instead.
    form.exec();
    return MsgBoxAllResult();
  });
}

}  // namespace orvane
