/*
 * Checks the about box and the small window helpers on real widgets. TestApp is called first in
 * every test because Qt widgets and pixmaps need an application object. The box is closed by a
 * simulated click, and its label is compared with the same text function whose opening lines are
 * checked separately.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "common/service_settings.h"
#include "forms/form_about.h"
#include "forms/window_helpers.h"
#include "qt_test_app.h"

namespace orvane {
namespace {

TEST(AboutBox, NamesTheProgramItsVersionAndPlatform) {
  test::TestApp();
  Services().ProgramName = "Orvane";
  const std::string text = AboutText();
  EXPECT_EQ(text.rfind("Program Orvane v.  6.09\n32 Bit for Windows NT\n\n", 0), 0u) << text;
}

TEST(AboutBox, ShowsItsTextAndIconAndOkCloses) {
  test::TestApp();
  FormABOUT about;
  about.show();
  EXPECT_EQ(about.LabelAbout()->text().toStdString(), AboutText());
  EXPECT_FALSE(about.LabelDisclaimer()->text().isEmpty());
  // The picture is looked up by object name, so renaming that widget breaks the lookup.
  EXPECT_FALSE(about.findChild<QLabel*>("Image1")->pixmap().isNull());
  EXPECT_TRUE(about.Command1()->isDefault());
  QTest::mouseClick(about.Command1(), Qt::LeftButton);
  EXPECT_FALSE(about.isVisible());
  EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST(WindowHelpers, ProgramIconComesFromTheResources) {
  test::TestApp();
  EXPECT_FALSE(ProgramIcon().isNull());
  EXPECT_FALSE(ProgramIcon().pixmap(32, 32).isNull());
}

TEST(WindowHelpers, CentreOnTheScreenAndStayOnTopWithoutMoving) {
  test::TestApp();
  QWidget form;
  form.resize(300, 100);
  MiscCenterForm(&form);
  const QRect area = form.screen()->availableGeometry();
  // The frame counts in the width, so the free space is split evenly around the whole window.
  EXPECT_EQ(form.x(), area.x() + (area.width() - form.frameGeometry().width()) / 2);
  EXPECT_EQ(form.y(), area.y() + (area.height() - form.frameGeometry().height()) / 2);
  // Taken before the flags change, because in Qt that change can hide or move a window.
  const QRect place = form.geometry();
  MiscAlwaysOnTop(kTrue, &form);
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(form.geometry(), place);
  MiscAlwaysOnTop(kFalse, &form);
  EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(WindowHelpers, SelectTextSelectsAWholeTextBox) {
  test::TestApp();
  QLineEdit box("12.5");
  MiscSelectText(&box);
  EXPECT_EQ(box.selectedText(), "12.5");
  QLabel label("not a text box");
  MiscSelectText(&label);  // left alone
}

}  // namespace
}  // namespace orvane
