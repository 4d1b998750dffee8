/*
 * Drives QtUI through real Qt widgets: its file dialogs, its start of an outside program and its
 * message boxes. The dialog calls block in an event loop of their own, so each dialog test first
 * queues a zero timer, which fires inside that loop, copies what is shown into a local variable
 * and closes the dialog. The blocked call then returns and the test checks the copy. TestApp comes
 * first in each test, because widgets need the application object.
 */
#include "forms/qt_ui.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "qt_test_app.h"

namespace orvane {
namespace {

// What the file dialog showed, read while it was up.
struct SeenDialog {
  QString title;
  QStringList filters;
  QString selectedFilter;
  QStringList selected;
  // This and the mode start out opposite to what the first save dialog must show, so those two
  // checks pass only once a dialog has been read.
  bool confirmsOverwrite = true;
  QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
};

// Runs show while a timer reads the file dialog and cancels it.
template <class Show>
SeenDialog Inspect(Show&& show) {
  SeenDialog seen;
  // Queued before show is called, because show does not return until the dialog closes; seen
  // outlives that loop, so the references stay valid.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<QFileDialog*>(w);
      if (!d || !d->isVisible()) continue;
      seen.title = d->windowTitle();
      seen.filters = d->nameFilters();
      seen.selectedFilter = d->selectedNameFilter();
      seen.selected = d->selectedFiles();
      seen.confirmsOverwrite = !d->testOption(QFileDialog::DontConfirmOverwrite);
      seen.mode = d->acceptMode();
      // Ends the dialog's loop; without it show would wait for a user.
      d->reject();
    }
  });
  EXPECT_EQ(show(), std::nullopt);
  return seen;
}

TEST(QtFileDialogs, ShowTheRequestAndOfferBothLetterCases) {
  test::TestApp();
  QtUI ui;
  const auto folder = std::filesystem::temp_directory_path();
  FileDialogRequest r;
  r.title = "Open File To Output Probe Data To";
  r.filter = "Probe Output Files (*.OUT)|*.OUT|All Files (*.*)|*.*|";
  r.initialFolder = folder.string();
  r.fileName = "untitled.out";
  r.defaultExtension = "OUT";
  r.overwritePrompt = false;
  const SeenDialog save = Inspect([&] { return ui.SaveFile(r); });
  EXPECT_EQ(save.title, "Open File To Output Probe Data To");
  // Each pair of description and pattern becomes one Qt filter: *.OUT gains *.out beside it, and
  // *.* becomes a bare *, which also matches names without a dot. The bar at the end adds no empty
  // third entry.
  EXPECT_EQ(save.filters, QStringList({"Probe Output Files (*.OUT *.out)", "All Files (*)"}));
  EXPECT_EQ(save.selectedFilter, "Probe Output Files (*.OUT *.out)");
  ASSERT_EQ(save.selected.size(), 1);
  EXPECT_TRUE(save.selected[0].endsWith("untitled.out"));
  EXPECT_FALSE(save.confirmsOverwrite);
  EXPECT_EQ(save.mode, QFileDialog::AcceptSave);

  r.overwritePrompt = true;
  EXPECT_TRUE(Inspect([&] { return ui.SaveFile(r); }).confirmsOverwrite);
  EXPECT_EQ(Inspect([&] { return ui.OpenFile(r); }).mode, QFileDialog::AcceptOpen);
}

// The viewer is started with an argument list: a name with blanks and
// quotes reaches it as one argument, untouched by any shell.
TEST(QtStartProgram, PassesEachArgumentAsItStands) {
  test::TestApp();
  QtUI ui;
  const auto folder =
      std::filesystem::temp_directory_path() / ("orvane-start-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // A shell would split this name at its blanks and semicolon and expand $(x).
  const auto target = folder / "disk log \"copy\"; $(x).out";
  std::string error;
  ASSERT_TRUE(ui.StartProgram("touch", {target.string()}, error)) << error;
  // The file can appear after StartProgram has returned, so it is polled for up to five seconds.
  QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(target), 5000);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator{}),
            1);
  std::filesystem::remove_all(folder);
}

TEST(QtStartProgram, MissingProgramGivesTheSystemsReason) {
  test::TestApp();
  QtUI ui;
  std::string error;
  EXPECT_FALSE(ui.StartProgram("no-such-viewer-program", {"x"}, error));
  EXPECT_FALSE(error.empty());
}

TEST(QtQuestions, DefaultButtonAndAnswer) {
  test::TestApp();
  QtUI ui;
  QMessageBox::StandardButton seenDefault = QMessageBox::NoButton;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seenDefault = box->standardButton(box->defaultButton());
    // Yes is clicked although No is the default, so the answer must come from the click.
    box->button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(ui.AskWithDefault("IOOpenOUTFile", "overwrite?", Buttons::YesNoCancel,
                              MsgKind::Information, Answer::No),
            Answer::Yes);
  EXPECT_EQ(seenDefault, QMessageBox::No);
}

// The icon a box shows for each kind, for questions and plain boxes alike.
TEST(QtQuestions, EachKindShowsItsOwnIcon) {
  test::TestApp();
  QtUI ui;
  struct Case {
    MsgKind kind;
    QMessageBox::Icon icon;
  };
  const Case cases[] = {{MsgKind::Question, QMessageBox::Question},
                        {MsgKind::Warning, QMessageBox::Warning},
                        {MsgKind::Error, QMessageBox::Critical},
                        {MsgKind::Information, QMessageBox::Information}};
  for (const Case& c : cases) {
    QMessageBox::Icon seen = QMessageBox::NoIcon;
    // Must run before the box opens. The button is captured by value, since this lambda has
    // returned when the timer fires, and it must be one the box offers.
    auto readAndClose = [&seen](QMessageBox::StandardButton button) {
      QTimer::singleShot(0, [&seen, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = box->icon();
        box->button(button)->click();
      });
    };
    readAndClose(QMessageBox::No);
    EXPECT_EQ(ui.Ask("T", "q?", Buttons::YesNo, c.kind), Answer::No);
    EXPECT_EQ(seen, c.icon) << "question of kind " << static_cast<int>(c.kind);
    // Cleared so that the question's icon cannot pass for the plain box's.
    seen = QMessageBox::NoIcon;
    readAndClose(QMessageBox::Ok);
    ui.MsgBox("T", "note", c.kind);
    EXPECT_EQ(seen, c.icon) << "box of kind " << static_cast<int>(c.kind);
  }
}

}  // namespace
}  // namespace orvane
