// The log window: the text of every flushed block of the log, an Edit menu
// to copy and clear it and an Output menu with the debug and format
// switches and the disk-log commands. Its timer flushes the log buffer.
#pragma once

#include <QMainWindow>
#include <cstddef>
#include <functional>
#include <string>

class QAction;
class QPagedPaintDevice;
class QPlainTextEdit;
class QTimer;

namespace orvane {

class FormMAIN : public QMainWindow {
  Q_OBJECT

 public:
  explicit FormMAIN(QWidget* parent = nullptr);
  ~FormMAIN() override;

  // Appends a flushed block at the end of the text in the log font.
  void AppendLog(const std::string& text);
  // Puts the caret at the end of the text with nothing selected and gives
  // it the font of the six log-font settings.
  void IODumpLogFont();
  std::size_t LogLength() const;
  void DeleteFront(std::size_t count);
  bool HasSelection() const;
  // Prints the selection (when selectionOnly and text is selected) or the
  // whole text.
  void PrintTo(QPagedPaintDevice* device, bool selectionOnly) const;
  // The user has closed the window; it goes once the event loop deletes it.
  bool IsClosed() const { return m_closed; }

  QPlainTextEdit* TextLog() const { return m_textLog; }
  QTimer* TimerLogWindow() const { return m_timer; }
  QAction* menuOutputDebugMode() const { return m_debugMode; }
  QAction* menuOutputExtendedFormat() const { return m_extendedFormat; }
  QAction* menuOutputSaveToDiskLog() const { return m_saveToDiskLog; }
  QAction* menuOutputViewDiskLog() const { return m_viewDiskLog; }

  // Ticks the Output menu's items by the flags.
  void SyncMenuChecks();
  // Takes the timer's interval and the log font from the settings, the
  // font also for the text already shown; after the settings are read.
  void ApplySettings();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  // Runs a menu handler; an error it raises is shown.
  void Handle(const std::function<void()>& handler);

  QPlainTextEdit* m_textLog = nullptr;
  QTimer* m_timer = nullptr;
  QAction* m_debugMode = nullptr;
  QAction* m_extendedFormat = nullptr;
  QAction* m_saveToDiskLog = nullptr;
  QAction* m_viewDiskLog = nullptr;
  bool m_closed = false;
};

// The font dialog over the log font: preset from the six log-font settings;
// after OK the chosen font (its name only when not empty) is applied to the
// log box's selection and the settings read back from it. Cancel ends it
// without a message.
void IOLogFont(FormMAIN& form);

}  // namespace orvane
