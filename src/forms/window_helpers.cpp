#include "forms/window_helpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QTextEdit>
#include <QThread>
#include <QWidget>

#include "common/error.h"
#include "common/help_print.h"
#include "common/ui.h"

// Resources of a static library are registered by name from outside any
// namespace.
static void InitProgramResources() { Q_INIT_RESOURCE(orvane); }

namespace orvane {

QIcon ProgramIcon() {
  static const QIcon icon = [] {
    InitProgramResources();
    QIcon i;
    for (const char* size : {"32", "64", "256"}) {
      i.addFile(QStringLiteral(":/orvane/orvane-%1.png").arg(QLatin1String(size)));
    }
    return i;
  }();
  return icon;
}

void MiscCenterForm(QWidget* form) {
  QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = form->frameGeometry().size();
  form->move(area.x() + (area.width() - size.width()) / 2,
             area.y() + (area.height() - size.height()) / 2);
}

void MiscLoadIcon(QWidget* form) { form->setWindowIcon(ProgramIcon()); }

void MiscAlwaysOnTop(Flag onTop, QWidget* form) {
  const QRect place = form->geometry();
  const bool visible = form->isVisible();
  // Changing the window flags re-creates the native window, which hides it;
  // it comes back without taking the focus, where it was.
  form->setAttribute(Qt::WA_ShowWithoutActivating, true);
  form->setWindowFlag(Qt::WindowStaysOnTopHint, IsSet(onTop));
  form->setGeometry(place);
  if (visible) form->show();
  form->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

namespace {

class FixedSizeKeeper final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Resize) return false;
    auto* window = static_cast<QWidget*>(object);
    const QSize fixed = window->minimumSize();
    if (fixed != window->maximumSize() || window->size() == fixed) return false;
    // The resize back is delivered now; the one given is not.
    window->resize(fixed);
    return true;
  }
};

}  // namespace

void KeepFixedSize(QWidget* window) { window->installEventFilter(new FixedSizeKeeper(window)); }

void MiscSelectText(QWidget* control) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) {
    line->selectAll();
  } else if (auto* text = qobject_cast<QTextEdit*>(control)) {
    text->selectAll();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
    plain->selectAll();
  }
}

// Each call passes the event loop: a form asks it to see what it just did
// take effect (a loop's yields are paced, MiscDoEvents is not).
void MiscDoEvents(int16_t n) {
  for (int16_t i = 0; i < n; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

Flag& DelayCancelFlag() {
  static Flag flag = kFalse;
  return flag;
}

double MiscNowDays() {
  const QDateTime now = QDateTime::currentDateTime();
  return static_cast<double>(QDate(1899, 12, 30).daysTo(now.date())) +
         now.time().msecsSinceStartOfDay() / 86400000.0;
}

BusyPointer::BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyPointer::~BusyPointer() { QApplication::restoreOverrideCursor(); }

void MiscDelay(double seconds, double start) {
  Trap("MiscDelay", [&] {
    if (seconds <= 0) return;
    const double end = start + seconds / 86400.0;
    BusyPointer pointer;
    while (MiscNowDays() <= end) {
      UI().Yield();
      if (IsSet(DelayCancelFlag())) Cancelled("MiscDelay");
      // The wait gives the processor back between yields.
      QThread::msleep(2);
    }
  });
}

void MiscDelay2(int32_t n) {
  Trap("MiscDelay2", [&] {
    BusyPointer pointer;
    for (int32_t i = 0; i < n; ++i) {
      UI().Yield();
      if (IsSet(DelayCancelFlag())) Cancelled("MiscDelay2");
    }
  });
}

namespace {

// F1 in the window opens the page of the context that context() gives.
void InstallHelpShortcut(QWidget* form, std::function<int16_t()> context) {
  auto* key = new QShortcut(QKeySequence::HelpContents, form);
  key->setContext(Qt::WindowShortcut);
  QObject::connect(key, &QShortcut::activated, form, [context = std::move(context)] {
    try {
      IOShowHelp(context());
    } catch (const OrvaneError& e) {
      ShowError(e);
    }
  });
}

}  // namespace

void InstallHelpKey(QWidget* form, int16_t context) {
  InstallHelpShortcut(form, [context] { return context; });
}

void InstallHelpKeyAskedOnF1(QWidget* form, const std::string& key) {
  InstallHelpShortcut(form, [key] { return IOGetHelpContextID(key); });
}

std::string PlainCaption(const std::string& caption) {
  std::string plain;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    plain += caption[i];
  }
  return plain;
}

QString ShortenedPath(const QString& path, const QFontMetrics& metrics, int width) {
  const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
  if (fits(path)) return path;
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return path;
  const QString name = path.mid(slash + 1);
  // The folders, the first one "" for a path from the root.
  const QStringList folders = path.left(slash).split('/');
  const QString gap = QStringLiteral("...");
  // Folders [0, cut) stand before the gap, [cut + dropped, size) after it.
  qsizetype cut = folders.size() / 2, dropped = 0;
  QString text;
  do {
    // The next folder to go is the one nearest the middle of those left.
    const qsizetype before = cut, after = folders.size() - cut - dropped;
    if (before == 0 && after == 0) break;
    if (before > after) --cut;
    ++dropped;
    QStringList shown = folders.mid(0, cut);
    shown << gap;
    shown << folders.mid(cut + dropped);
    shown << name;
    text = shown.join('/');
  } while (!fits(text));
  return text;
}

void SetCaption(QWidget* form, const std::string& control, const std::string& caption) {
  const QString name = QString::fromStdString(control);
  const QString text = QString::fromStdString(caption);
  if (auto* label = form->findChild<QLabel*>(name)) {
    label->setText(text);
  } else if (auto* line = form->findChild<QLineEdit*>(name)) {
    line->setText(text);
  }
}

bool RunHandler(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const OrvaneError& e) {
    ShowError(e);
    return false;
  }
}

bool RunHandler(QWidget* window, const std::function<void()>& work) {
  const CommandWindow command(window);
  return RunHandler(work);
}

namespace {
// A guarded pointer, so that a window closed during its own command is
// not used.
QPointer<QWidget>& RunningCommandWindow() {
  static QPointer<QWidget> window;
  return window;
}
}  // namespace

CommandWindow::CommandWindow(QWidget* window) : m_previous(RunningCommandWindow()) {
  RunningCommandWindow() = window ? window->window() : nullptr;
}

CommandWindow::~CommandWindow() { RunningCommandWindow() = m_previous; }

QWidget* CommandWindow::Current() { return RunningCommandWindow().data(); }

void InstallHelpContext(QWidget* form, const std::string& key) {
  int16_t context = 1;
  try {
    context = IOGetHelpContextID(key);
  } catch (const OrvaneError& e) {
    ShowError(e);
  }
  InstallHelpKey(form, context);
}

}  // namespace orvane
