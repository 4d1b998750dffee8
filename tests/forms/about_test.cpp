#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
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

}  // namespace
}  // namespace orvane
