// Each window's help page, the one its F1 opens from the program folder,
// explains every control of the window by the caption the window shows.
//
// A control is explained when its caption is a term of the page with a
// description: a <dt> followed (after the other terms it shares it with)
// by its <dd>, or a heading <h2> or <h3> followed by its section. A part of
// a term in <var> stands for what the window fills in, such as a folder.
// The captions are taken from the real window: its buttons, check boxes
// and options, its frames, the labels of its boxes and lists, and its
// menus.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QString>
#include <QTextDocumentFragment>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/help_print.h"
#include "common/model_names.h"
#include "common/service_settings.h"
#include "file_text.h"
#include "help_windows.h"
#include "physics/empirical.h"
#include "physics/zaf_engine.h"
#include "probedb/run_options.h"
#include "qt_test_app.h"
#include "readable_name.h"

namespace orvane {
namespace {

// The text a browser shows, the markup and entities resolved, blanks and
// line ends as single blanks.
QString Plain(const QString& html) {
  return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

// A caption as the window shows it: "&&" is an ampersand, a single "&"
// marks the access key.
QString Shown(QString caption) {
  caption.replace("&&", QChar(1));
  caption.remove('&');
  caption.replace(QChar(1), '&');
  return caption.simplified();
}

void AddMenu(const QAction* action, std::set<QString>& captions) {
  if (action->isSeparator() || action->text().isEmpty()) return;
  captions.insert(Shown(action->text()));
  if (const QMenu* menu = action->menu())
    for (const QAction* item : menu->actions()) AddMenu(item, captions);
}

std::set<QString> Captions(const QWidget& form) {
  std::set<QString> captions;
  for (const QAbstractButton* b : form.findChildren<QAbstractButton*>())
    if (!b->text().isEmpty()) captions.insert(Shown(b->text()));
  for (const QGroupBox* g : form.findChildren<QGroupBox*>())
    if (!g->title().isEmpty()) captions.insert(Shown(g->title()));
  for (const QLabel* l : form.findChildren<QLabel*>())
    if (l->buddy() != nullptr && !l->text().isEmpty()) captions.insert(Shown(l->text()));
  for (const QMenuBar* bar : form.findChildren<QMenuBar*>())
    for (const QAction* a : bar->actions()) AddMenu(a, captions);
  return captions;
}

struct Term {
  QRegularExpression caption;
  QString description;
};

// A term's markup as a pattern of whole captions: <var> parts match any
// text.
QRegularExpression TermPattern(QString html) {
  static const QRegularExpression var("<var>(?:(?!</var>).)*</var>",
                                      QRegularExpression::DotMatchesEverythingOption);
  html.replace(var, QString(QChar(1)));
  QStringList parts = Plain(html).split(QChar(1));
  for (QString& part : parts) part = QRegularExpression::escape(part);
  return QRegularExpression("^" + parts.join(".+") + "$");
}

std::vector<Term> Terms(const QString& html) {
  constexpr auto kDot = QRegularExpression::DotMatchesEverythingOption;
  static const QRegularExpression group(
      "((?:<dt>(?:(?!</dt>).)*</dt>\\s*)+)<dd>((?:(?!</dd>).)*)</dd>", kDot);
  static const QRegularExpression dt("<dt>((?:(?!</dt>).)*)</dt>", kDot);
  static const QRegularExpression heading(
      "<h([23])[^>]*>((?:(?!</h\\1>).)*)</h\\1>((?:(?!<h[1-3][ >]).)*)", kDot);
  std::vector<Term> terms;
  for (auto g = group.globalMatch(html); g.hasNext();) {
    const QRegularExpressionMatch m = g.next();
    const QString description = Plain(m.captured(2));
    for (auto t = dt.globalMatch(m.captured(1)); t.hasNext();)
      terms.push_back({TermPattern(t.next().captured(1)), description});
  }
  for (auto h = heading.globalMatch(html); h.hasNext();) {
    const QRegularExpressionMatch m = h.next();
    terms.push_back({TermPattern(m.captured(2)), Plain(m.captured(3))});
  }
  return terms;
}

// A description says something: more than a word or two.
constexpr qsizetype kShortestDescription = 20;

bool Explained(const QString& caption, const std::vector<Term>& terms) {
  for (const Term& t : terms)
    if (t.caption.match(caption).hasMatch() && t.description.size() >= kShortestDescription)
      return true;
  return false;
}

class HelpPage : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    Services() = ServiceSettings{};
    Services().ProgramPath = std::string(ORVANE_PROGRAM_DIR) + "/";
    RunState() = RunOptions{};
  }
  void TearDown() override {
    EmpInit(Emp());
    EmpDialog() = EmpDialogState{};
    RunState() = RunOptions{};
    Services() = ServiceSettings{};
  }

  // The page that the key's context opens.
  static std::string PageOf(const std::string& key) {
    const int16_t context = IOGetHelpContextID(key);
    return Services().ProgramPath + "help/context-" + std::to_string(context) + ".html";
  }

  static void ExpectEveryCaptionExplained(const QWidget& form, const std::string& page) {
    const std::string html = test::Contents(page);
    ASSERT_FALSE(html.empty()) << page;
    const std::vector<Term> terms = Terms(QString::fromStdString(html));
    const std::set<QString> captions = Captions(form);
    ASSERT_FALSE(captions.empty()) << form.objectName().toStdString();
    for (const QString& caption : captions)
      EXPECT_TRUE(Explained(caption, terms))
          << page << " does not explain \"" << caption.toStdString() << "\" of "
          << form.objectName().toStdString();
  }
};

class WindowPage : public HelpPage, public ::testing::WithParamInterface<test::HelpWindowCase> {};

TEST_P(WindowPage, ExplainsEveryControlOfItsWindow) {
  const test::HelpWindowCase& c = GetParam();
  const test::HelpWindow window = c.make();
  ExpectEveryCaptionExplained(*window.form, PageOf(c.key));
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowPage, ::testing::ValuesIn(test::DialogHelpWindows()),
                         test::NameBy([](const test::HelpWindowCase& c) { return c.name; }));

TEST_F(HelpPage, TheMainWindowsPageExplainsEveryControlAndMenuItem) {
  const test::HelpWindow window = test::MainHelpWindow();
  ExpectEveryCaptionExplained(*window.form, PageOf("FormORVANE"));
}

// A preset's description names each model the preset selects, by its
// caption.
TEST_F(HelpPage, EachPresetSaysWhatItSelects) {
  const std::string page = PageOf("FormGETZAF");
  const std::vector<Term> terms = Terms(QString::fromStdString(test::Contents(page)));
  for (int izaf = ZAFPresetNames.First() + 1; izaf <= ZAFPresetNames.Last(); ++izaf) {
    const QString preset = Shown(QString::fromStdString(ZAFPresetNames[izaf]));
    const auto term = std::find_if(terms.begin(), terms.end(), [&](const Term& t) {
      return t.caption.match(preset).hasMatch();
    });
    ASSERT_NE(term, terms.end()) << page << ": " << preset.toStdString();
    ZAFSelections models;
    ZAFApplyPreset(static_cast<int16_t>(izaf), models);
    for (const std::string& model :
         {IonizationPotentialNames[models.IMIP], BackscatterCoefficientNames[models.IBSC],
          PhiEquationNames[models.IPHI], StoppingPowerNames[models.IZED],
          BackscatterNames[models.IBKS], AbsorptionNames[models.IABS]})
      EXPECT_TRUE(term->description.contains(QString::fromStdString(model)))
          << preset.toStdString() << " does not name " << model;
  }
}

}  // namespace
}  // namespace orvane
