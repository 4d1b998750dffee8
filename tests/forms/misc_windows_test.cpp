// The timed message box, the delays, the log font dialog and the small
// routines on text boxes, lists and grids.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "common/analysis_record.h"
#include "common/error.h"
#include "common/misc_format.h"
#include "common/service_settings.h"
#include "forms/form_main.h"
#include "forms/form_msgboxtim.h"
#include "forms/misc_controls.h"
#include "forms/window_helpers.h"
#include "physics/zaf_range.h"
#include "qt_test_app.h"
#include "recording_ui.h"

namespace orvane {
namespace {

// Runs show while check reads the modal window that show opened.
template <class Show, class Check>
void WhileModal(Show&& show, Check&& check) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    seen = true;
    check(modal);
  });
  show();
  EXPECT_TRUE(seen);
}

TEST(FormMSGBOXTIM, ClosesItselfWhenItsTimeHasPassed) {
  test::TestApp();
  FormMSGBOXTIM form;
  EXPECT_EQ(form.windowTitle(), "MsgBoxTim");
  EXPECT_FALSE(form.Timer1()->isActive());  // disabled until a caller starts it
  QElapsedTimer clock;
  clock.start();
  MiscMsgBoxTim(form, "Stage", "Moving to the next point", 0.2);
  // Nobody pressed OK: the timer closed it.
  EXPECT_GE(clock.elapsed(), 150);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.windowTitle(), "Stage");
  EXPECT_EQ(form.Label1()->text(), "Moving to the next point");
}

TEST(FormMSGBOXTIM, WaitsAtMostAMinuteAndOkClosesItAtOnce) {
  test::TestApp();
  FormMSGBOXTIM form;
  int interval = 0;
  WhileModal([&] { MiscMsgBoxTim(form, "Stage", "Wait", 90); },
             [&](QWidget*) {
               interval = form.Timer1()->interval();
               form.Command1()->click();
             });
  EXPECT_EQ(interval, 60000);
  EXPECT_FALSE(form.Timer1()->isActive());
}

TEST(MiscMsgBoxAll, ShowsTheTextAndReturnsTheCodeTheFormLeaves) {
  test::TestApp();
  FormMSGBOXTIM form;
  MsgBoxAllResult() = 6;
  QString shown;
  int16_t code = 0;
  WhileModal([&] { code = MiscMsgBoxAll(form, "Question", "Go on?"); },
             [&](QWidget*) {
               shown = form.Label1()->text();
               form.Command1()->click();
             });
  EXPECT_EQ(shown, "Go on?");
  EXPECT_EQ(form.windowTitle(), "Question");
  EXPECT_EQ(code, 6);
  MsgBoxAllResult() = 0;
}

// A delay lasts at least its time; "nothing" is told from a wait by the
// delays at stake (5 s taken for -5, 10 s from a start long past), not by
// how fast the machine returns.
TEST(MiscDelay, WaitsUntilTheTimeHasPassedAndNothingForNoTime) {
  test::TestApp();
  DelayCancelFlag() = kFalse;
  QElapsedTimer clock;
  clock.start();
  MiscDelay(0, MiscNowDays());
  MiscDelay(-5, MiscNowDays());
  EXPECT_LT(clock.elapsed(), 2500);
  clock.restart();
  MiscDelay(0.2, MiscNowDays());
  EXPECT_GE(clock.elapsed(), 190);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the normal pointer is back
  // A start already long past ends at once.
  clock.restart();
  MiscDelay(10, MiscNowDays() - 1);
  EXPECT_LT(clock.elapsed(), 5000);
}

TEST(MiscDelay, TheCancelFlagEndsBothDelaysAsASilentFailure) {
  test::TestApp();
  test::RecordingUI ui;
  int yields = 0;
  ui.onYield = [&] {
    if (++yields == 3) DelayCancelFlag() = kTrue;
  };
  DelayCancelFlag() = kFalse;
  try {
    MiscDelay2(10);
    ADD_FAILURE() << "the flag should end the delay";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "MiscDelay2");
    EXPECT_EQ(e.Kind(), MsgKind::Silent);
  }
  EXPECT_EQ(yields, 3);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  yields = 0;
  DelayCancelFlag() = kFalse;
  try {
    MiscDelay(30, MiscNowDays());
    ADD_FAILURE() << "the flag should end the delay";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "MiscDelay");
    EXPECT_EQ(e.Kind(), MsgKind::Silent);
  }
  EXPECT_EQ(yields, 3);
  DelayCancelFlag() = kFalse;

  // Without the flag MiscDelay2 yields exactly n times.
  yields = 0;
  ui.onYield = [&] { ++yields; };
  MiscDelay2(7);
  EXPECT_EQ(yields, 7);
}

class LogFont : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    Services() = ServiceSettings{};
  }
  void TearDown() override { Services() = ServiceSettings{}; }
};

TEST_F(LogFont, OkAppliesTheChosenFontAndReadsTheSettingsBack) {
  FormMAIN form;
  form.AppendLog("line one\n");
  const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  QFont preset;
  WhileModal([&] { IOLogFont(form); },
             [&](QWidget* modal) {
               auto* dialog = qobject_cast<QFontDialog*>(modal);
               ASSERT_NE(dialog, nullptr);
               preset = dialog->currentFont();
               QFont chosen(family, 14);
               chosen.setItalic(true);
               chosen.setBold(false);
               dialog->setCurrentFont(chosen);
               dialog->accept();
             });
  // Preset from the settings' 10 points (the settings' family is not
  // installed here; the dialog offers the fixed-pitch font the log shows).
  EXPECT_EQ(preset.pointSize(), 10);
  const ServiceSettings& s = Services();
  EXPECT_EQ(s.LogWindowFontName, family.toStdString());
  EXPECT_EQ(s.LogWindowFontSize, 14);
  EXPECT_EQ(s.LogWindowFontBold, kFalse);
  EXPECT_EQ(s.LogWindowFontItalic, kTrue);
  EXPECT_EQ(s.LogWindowFontUnderline, kFalse);
}

TEST_F(LogFont, CancelChangesNothingAndShowsNothing) {
  FormMAIN form;
  try {
    WhileModal([&] { IOLogFont(form); },
               [&](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    ADD_FAILURE() << "Cancel should end IOLogFont";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "IOLogFont");
    EXPECT_EQ(e.Kind(), MsgKind::Silent);
  }
  EXPECT_EQ(Services().LogWindowFontSize, 10);
  EXPECT_EQ(Services().LogWindowFontBold, kTrue);
}

TEST(MiscAddCRToText, AddsALineEndAndLeavesTheCaretAtTheEnd) {
  test::TestApp();
  QPlainTextEdit box;
  box.setPlainText("first");
  QTextCursor start = box.textCursor();
  start.setPosition(0);
  box.setTextCursor(start);
  MiscAddCRToText(&box);
  EXPECT_EQ(box.toPlainText(), "first\n");
  EXPECT_EQ(box.textCursor().position(), 6);
}

TEST(MiscCopyList, CopiesEveryItemOrTheSelectedOnesEachWithALineEnd) {
  test::TestApp();
  QListWidget list;
  list.setSelectionMode(QAbstractItemView::MultiSelection);
  list.addItems({"Si ka in Fe", "Fe ka in Si", "O ka in Mg"});
  list.item(0)->setSelected(true);
  list.item(2)->setSelected(true);
  MiscCopyList(1, &list);
  EXPECT_EQ(QApplication::clipboard()->text(), "Si ka in Fe\r\nFe ka in Si\r\nO ka in Mg\r\n");
  MiscCopyList(2, &list);
  EXPECT_EQ(QApplication::clipboard()->text(), "Si ka in Fe\r\nO ka in Mg\r\n");
}

// The application exists before the fixture's widgets are made.
struct WithApp {
  WithApp() { test::TestApp(); }
};

// A grid of 3 rows and 3 columns under a header row; the second row's
// first cell is blank.
class Grid : public ::testing::Test, WithApp {
 protected:
  void SetUp() override {
    grid.setRowCount(3);
    grid.setColumnCount(3);
    grid.setHorizontalHeaderLabels({"Elem", "Wt%", "At%"});
    grid.setVerticalHeaderLabels({"1", "2", "3"});
    const char* cells[3][3] = {{"Si", "46.7", "33.3"}, {"", "1.0", "2.0"}, {"O", "53.3", ""}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) grid.setItem(r, c, new QTableWidgetItem(cells[r][c]));
  }
  QTableWidget grid;
};

TEST_F(Grid, CopyTakesTheHeaderAndTheRowsWithAFirstCellEachCellFollowedByATab) {
  EXPECT_EQ(MiscGridText(1, &grid), "Elem\tWt%\tAt%\t\r\nSi\t46.7\t33.3\t\r\nO\t53.3\t\r\n");
  grid.setSelectionMode(QAbstractItemView::MultiSelection);
  grid.item(0, 1)->setSelected(true);
  grid.item(2, 1)->setSelected(true);
  grid.item(1, 2)->setSelected(true);  // a row without a first cell
  EXPECT_EQ(MiscGridText(2, &grid), "Wt%\tAt%\t\r\n46.7\t\r\n53.3\t\r\n");
  MiscCopyGrid(1, &grid);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), MiscGridText(1, &grid));
}

TEST_F(Grid, BlankingEmptiesTheHeadersAndTheFirstRowAndColumnAndSelectsTheFirstCell) {
  MiscBlankGrid(&grid);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(grid.horizontalHeaderItem(c)->text(), "") << c;
  for (int r = 0; r < 3; ++r) EXPECT_EQ(grid.verticalHeaderItem(r)->text(), "") << r;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(grid.item(0, i)->text(), "") << i;
    EXPECT_EQ(grid.item(i, 0)->text(), "") << i;
  }
  EXPECT_EQ(grid.item(2, 1)->text(), "53.3");  // the rest stays
  const QList<QTableWidgetItem*> selected = grid.selectedItems();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected[0], grid.item(0, 0));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The composition summary written into a form's six labels by name.
TEST(SetCaption, CarriesTheSummaryIntoTheFormsLabels) {
  test::TestApp();
  Formats() = FormatConstants{};
  QWidget form;
  const char* names[] = {"LabelTotal",      "LabelAtomic",      "LabelZbar",
                         "LabelCalculated", "LabelTotalOxygen", "LabelExcess"};
  for (const char* name : names) (new QLabel(&form))->setObjectName(name);
  AnalysisRecord analysis;
  analysis.TotalWeight = 99.5f;
  analysis.AtomicWeight = 21.75f;
  analysis.Zbar = 10.6f;
  analysis.CalculatedOxygen = 44.0f;
  analysis.TotalOxygen = 44.5f;
  analysis.ExcessOxygen = 0.5f;
  ZAFCalZbarLoadText([&](const std::string& control,
                         const std::string& caption) { SetCaption(&form, control, caption); },
                     analysis);
  auto text = [&](const char* name) { return form.findChild<QLabel*>(name)->text(); };
  EXPECT_EQ(text("LabelTotal"), "  99.500");
  EXPECT_EQ(text("LabelAtomic"), "  21.750");
  EXPECT_EQ(text("LabelZbar"), "  10.600");
  EXPECT_EQ(text("LabelCalculated"), "  44.000");
  EXPECT_EQ(text("LabelTotalOxygen"), "  44.500");
  EXPECT_EQ(text("LabelExcess"), "    .500");
  SetCaption(&form, "NoSuchLabel", "x");  // left alone
}

// A caption quoted in a message reads as the user sees it on the menu.
TEST(PlainCaption, DropsTheAcceleratorMarks) {
  const std::pair<const char*, const char*> cases[] = {
      {"&File", "File"},
      {"E&xit", "Exit"},
      {"Clear &All", "Clear All"},
      {"Print Setup", "Print Setup"},
      {"Salt && Pepper", "Salt & Pepper"},
      {"Last&", "Last&"},
  };
  for (const auto& [caption, plain] : cases) EXPECT_EQ(PlainCaption(caption), plain) << caption;
}

// Each width is that of the text expected, so the step before it (one
// more folder) does not fit: folders go from the middle outwards, the
// root's "/" and the file name stay to the last.
TEST(ShortenedPath, LeavesOutFoldersFromTheMiddleAndKeepsTheFileName) {
  test::TestApp();
  QFont font("DejaVu Sans");
  font.setPixelSize(12);
  const QFontMetrics metrics(font);
  const QString path = "/home/ana/runs/2026/march/DEMO.MDB";
  const char* steps[] = {
      "/home/ana/.../2026/march/DEMO.MDB",
      "/home/.../2026/march/DEMO.MDB",
      "/home/.../march/DEMO.MDB",
      "/.../march/DEMO.MDB",
      "/.../DEMO.MDB",
      ".../DEMO.MDB",
  };
  EXPECT_EQ(ShortenedPath(path, metrics, metrics.horizontalAdvance(path)), path);
  for (const char* step : steps)
    EXPECT_EQ(ShortenedPath(path, metrics, metrics.horizontalAdvance(step)).toStdString(), step);
  // Narrower than the file name: the file name all the same.
  EXPECT_EQ(ShortenedPath(path, metrics, 5).toStdString(), ".../DEMO.MDB");
  EXPECT_EQ(ShortenedPath("DEMO.MDB", metrics, 5).toStdString(), "DEMO.MDB");
}

}  // namespace
}  // namespace orvane
