#include "forms/form_main.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "common/error.h"
#include "common/log.h"
#include "common/service_settings.h"
#include "common/ui.h"
#include "forms/window_helpers.h"
#include "probedb/transaction.h"

namespace orvane {

namespace {

// The font of text added to the log. The settings name a font that may not
// be installed here; the log's tables then need the system's fixed-pitch
// font to stay in columns.
QTextCharFormat LogFormat() {
  const ServiceSettings& s = Services();
  const QString name = QString::fromStdString(s.LogWindowFontName);
  QFont font = QFontDatabase::families().contains(name)
                   ? QFont(name)
                   : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(s.LogWindowFontSize > 0 ? s.LogWindowFontSize : 10);
  font.setBold(IsSet(s.LogWindowFontBold));
  font.setItalic(IsSet(s.LogWindowFontItalic));
  font.setUnderline(IsSet(s.LogWindowFontUnderline));
  font.setStrikeOut(IsSet(s.LogWindowFontStrikethru));
  QTextCharFormat format;
  format.setFont(font);
  return format;
}

// The flush timer's period: LogWindowInterval seconds as whole milliseconds.
int TimerInterval() {
  const float seconds = Services().LogWindowInterval;
  const int ms = static_cast<int>(seconds * 1000.0f);
  return std::max(ms, 1);
}

}  // namespace

FormMAIN::FormMAIN(QWidget* parent) : QMainWindow(parent) {
  setObjectName("FormMAIN");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Log Window");
  MiscLoadIcon(this);
  // The log window loads before the start-up has read the settings: its
  // help context is looked up when F1 asks for it.
  InstallHelpKeyAskedOnF1(this, "FormMAIN");

  m_textLog = new QPlainTextEdit(this);
  m_textLog->setObjectName("TextLog");
  // A line longer than the window wraps at a blank, so no text is cut at
  // the window's edge; the log's tables fit the window's width.
  m_textLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  m_textLog->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  m_textLog->setFont(LogFormat().font());
  m_textLog->installEventFilter(this);
  setCentralWidget(m_textLog);

  BuildMenus();
  SyncMenuChecks();

  m_timer = new QTimer(this);
  m_timer->setObjectName("TimerLogWindow");
  m_timer->setInterval(TimerInterval());
  connect(m_timer, &QTimer::timeout, this, [] { IODumpLog(); });
  m_timer->start();

  // 8970 x 3345 twips at 15 twips a pixel.
  resize(598, 223);
  MiscCenterForm(this);
}

FormMAIN::~FormMAIN() = default;

void FormMAIN::BuildMenus() {
  QMenu* edit = menuBar()->addMenu("&Edit");
  QAction* cut = edit->addAction("Cu&t");
  cut->setObjectName("menuEditCut");
  connect(cut, &QAction::triggered, m_textLog, &QPlainTextEdit::cut);
  QAction* copy = edit->addAction("&Copy");
  copy->setObjectName("menuEditCopy");
  connect(copy, &QAction::triggered, m_textLog, &QPlainTextEdit::copy);
  QAction* paste = edit->addAction("&Paste");
  paste->setObjectName("menuEditPaste");
  connect(paste, &QAction::triggered, m_textLog, &QPlainTextEdit::paste);
  edit->addSeparator();
  QAction* selectAll = edit->addAction("&Select All");
  selectAll->setObjectName("menuEditSelectAll");
  connect(selectAll, &QAction::triggered, this, [this] {
    m_textLog->setFocus();
    m_textLog->selectAll();
  });
  QAction* clearAll = edit->addAction("Clear &All");
  clearAll->setObjectName("menuEditClearAll");
  connect(clearAll, &QAction::triggered, m_textLog, &QPlainTextEdit::clear);

  QMenu* output = menuBar()->addMenu("&Output");
  connect(output, &QMenu::aboutToShow, this, &FormMAIN::SyncMenuChecks);
  m_debugMode = output->addAction("&Debug Mode");
  m_debugMode->setObjectName("menuOutputDebugMode");
  m_debugMode->setCheckable(true);
  connect(m_debugMode, &QAction::triggered, this, [](bool on) {
    Log().DebugMode = ToFlag(on);
    Log().VerboseDebugMode = ToFlag(on);
  });
  m_extendedFormat = output->addAction("&Extended Format");
  m_extendedFormat->setObjectName("menuOutputExtendedFormat");
  m_extendedFormat->setCheckable(true);
  connect(m_extendedFormat, &QAction::triggered, this,
          [](bool on) { Log().ExtendedFormat = ToFlag(on); });
  m_saveToDiskLog = output->addAction("&Save To Disk Log");
  m_saveToDiskLog->setObjectName("menuOutputSaveToDiskLog");
  m_saveToDiskLog->setCheckable(true);
  connect(m_saveToDiskLog, &QAction::triggered, this, [this] {
    Handle([] {
      if (IsSet(Log().SaveToDiskLog)) {
        IOCloseOUTFile();
      } else {
        IOOpenOUTFile();
      }
    });
    SyncMenuChecks();
  });
  m_viewDiskLog = output->addAction("&ViewDiskLog");
  m_viewDiskLog->setObjectName("menuOutputViewDiskLog");
  connect(m_viewDiskLog, &QAction::triggered, this, [this] {
    Handle([] { IOViewLog(); });
    SyncMenuChecks();
  });
}

void FormMAIN::SyncMenuChecks() {
  m_debugMode->setChecked(IsSet(Log().DebugMode));
  m_extendedFormat->setChecked(IsSet(Log().ExtendedFormat));
  m_saveToDiskLog->setChecked(IsSet(Log().SaveToDiskLog));
}

void FormMAIN::ApplySettings() {
  m_timer->setInterval(TimerInterval());
  const QTextCharFormat format = LogFormat();
  m_textLog->setFont(format.font());
  QTextCursor all(m_textLog->document());
  all.select(QTextCursor::Document);
  all.mergeCharFormat(format);
  m_textLog->setCurrentCharFormat(format);
}

void FormMAIN::Handle(const std::function<void()>& handler) {
  const CommandWindow command(this);
  try {
    handler();
  } catch (const OrvaneError& e) {
    ShowError(e);
  } catch (const std::exception& e) {
    UI().MsgBox("FormMAIN", e.what(), MsgKind::Error);
  }
}

void FormMAIN::IODumpLogFont() {
  QTextCursor end(m_textLog->document());
  end.movePosition(QTextCursor::End);
  m_textLog->setTextCursor(end);
  m_textLog->setCurrentCharFormat(LogFormat());
}

void FormMAIN::AppendLog(const std::string& text) {
  // The caret follows the end of the log, which keeps the newest text in
  // view; the block and what is typed after it take the log font.
  IODumpLogFont();
  m_textLog->textCursor().insertText(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), LogFormat());
  IODumpLogFont();
}

std::size_t FormMAIN::LogLength() const {
  const int count = m_textLog->document()->characterCount() - 1;
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

void FormMAIN::DeleteFront(std::size_t count) {
  QTextCursor cursor(m_textLog->document());
  const int end = static_cast<int>(std::min(count, LogLength()));
  cursor.setPosition(0);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

bool FormMAIN::HasSelection() const { return m_textLog->textCursor().hasSelection(); }

void FormMAIN::PrintTo(QPagedPaintDevice* device, bool selectionOnly) const {
  std::unique_ptr<QTextDocument> doc;
  if (selectionOnly && HasSelection()) {
    doc = std::make_unique<QTextDocument>();
    QTextCursor(doc.get()).insertFragment(m_textLog->textCursor().selection());
  } else {
    doc.reset(m_textLog->document()->clone());
  }
  doc->print(device);
}

void IOLogFont(FormMAIN& form) {
  Trap("IOLogFont", [&] {
    QPlainTextEdit* text = form.TextLog();
    QFontDialog dialog(LogFormat().font(), &form);
    dialog.setWindowTitle("Font");
    // Qt's own dialog: the fonts it lists serve the screen and the printer
    // alike, and it looks the same on every desktop.
    dialog.setOption(QFontDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted) Cancelled("IOLogFont");
    const QFont chosen = dialog.selectedFont();

    QTextCharFormat format;
    if (!chosen.family().isEmpty()) format.setFontFamilies({chosen.family()});
    format.setFontPointSize(chosen.pointSizeF());
    format.setFontWeight(chosen.weight());
    format.setFontItalic(chosen.italic());
    format.setFontUnderline(chosen.underline());
    format.setFontStrikeOut(chosen.strikeOut());
    QTextCursor selection = text->textCursor();
    selection.mergeCharFormat(format);
    text->mergeCurrentCharFormat(format);

    const QFont applied = text->currentCharFormat().font();
    ServiceSettings& s = Services();
    s.LogWindowFontName = applied.family().toStdString();
    s.LogWindowFontSize = static_cast<int16_t>(applied.pointSize());
    s.LogWindowFontBold = ToFlag(applied.bold());
    s.LogWindowFontItalic = ToFlag(applied.italic());
    s.LogWindowFontUnderline = ToFlag(applied.underline());
    s.LogWindowFontStrikethru = ToFlag(applied.strikeOut());
  });
}

void FormMAIN::closeEvent(QCloseEvent* event) {
  // A database transaction left pending is committed unless the user
  // answers No.
  Handle([] { TransactionUnload("FormMAIN.Form_QueryUnload"); });
  m_closed = true;
  m_timer->stop();
  event->accept();
}

bool FormMAIN::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_textLog && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
      return QMainWindow::eventFilter(watched, event);
    }
    // Printable characters of any script (a pair of UTF-16 halves is one
    // character), tab and Enter reach the disk log; control characters and
    // chords such as Ctrl+C do not.
    for (const char32_t code : key->text().toUcs4()) {
      const bool control = code < 32 || (code >= 0x7F && code < 0xA0);
      if (!control || code == 9 || code == 13) IOSendLog(code);
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace orvane
