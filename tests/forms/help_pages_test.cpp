// Each window's help page, the one its F1 opens from the program folder,
// explains every control of the window by the caption the window shows.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QTextDocumentFragment>
#include <string>
#include <vector>

#include "app/analysis_options.h"
#include "common/help_print.h"
#include "common/service_settings.h"
#include "file_text.h"
#include "qt_test_app.h"
#include "readable_name.h"

namespace orvane {
namespace {

struct PageCase {
  const char* key;  // the window's help-context key
  std::vector<std::string> captions;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.key; }

std::vector<std::string> AnalysisCaptions() {
  std::vector<std::string> captions;
  for (const AnalysisControl& c : AnalysisControls()) {
    for (const char* caption : c.captions)
      if (caption != nullptr) captions.emplace_back(caption);
  }
  for (const AnalysisFrame frame :
       {AnalysisFrame::Quantitative, AnalysisFrame::MACAndAPF, AnalysisFrame::CalculationAndOutput})
    captions.emplace_back(AnalysisFrameCaption(frame));
  return captions;
}

const std::vector<std::string> kEmpiricalCaptions = {
    "Add To Run >>",
    "Delete From Run",
    "OK",
    "Cancel",
    "Re-Normalization Factor",
    "EMPMAC.DAT",
    "EMPAPF.DAT",
    // OK with a value in the list sets the analysis option for good.
    "Use Empirical MAC Values",
    "Use Empirical APF Values",
};

const PageCase kPageCases[] = {
    {"FormORVANE",
     {"Element/Condition", "Use 0,0 Point Weighting", "Use Average of Sample",
      "Use Raw Intensities", "Display Best Fit", "Display 1:1 Line", "Use Count Intensities",
      "Use K-Raw Values", "Plot Data", "Print Graph", "Save Data To File", "Zoom Full",
      "Zoom To Include 0,0"}},
    {"FormANALYSIS", AnalysisCaptions()},
    {"FormEMPMAC", kEmpiricalCaptions},
    {"FormEMPAPF", kEmpiricalCaptions},
};

class HelpPage : public ::testing::TestWithParam<PageCase> {
 protected:
  void SetUp() override {
    test::TestApp();
    Services() = ServiceSettings{};
    Services().ProgramPath = std::string(ORVANE_PROGRAM_DIR) + "/";
  }
  void TearDown() override { Services() = ServiceSettings{}; }
};

TEST_P(HelpPage, ExplainsEveryControlOfItsWindow) {
  const PageCase& c = GetParam();
  const int16_t context = IOGetHelpContextID(c.key);
  ASSERT_GT(context, 1) << c.key << " has a page of its own";
  const std::string page =
      Services().ProgramPath + "help/context-" + std::to_string(context) + ".html";
  const std::string html = test::Contents(page);
  ASSERT_FALSE(html.empty()) << page;
  // The text a browser shows, the markup and entities resolved, blanks
  // and line ends as single blanks.
  const QString text = QTextDocumentFragment::fromHtml(QString::fromStdString(html))
                           .toPlainText()
                           .replace(QRegularExpression("\\s+"), " ");
  for (const std::string& caption : c.captions)
    EXPECT_TRUE(text.contains(QString::fromStdString(caption))) << page << ": " << caption;
}

INSTANTIATE_TEST_SUITE_P(Pages, HelpPage, ::testing::ValuesIn(kPageCases),
                         test::NameBy([](const PageCase& c) { return c.key; }));

}  // namespace
}  // namespace orvane
