// A message box opens over the window whose command raised it, whichever
// of the program's windows the desktop has made active meanwhile, and its
// title bar has room for the whole title (the procedure that failed).

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QMessageBox>

#include "file_text.h"
#include "main_window_fixture.h"
#include "readable_name.h"

namespace orvane::test {
namespace {

enum class Owner { MainWindow, LogWindow };

// The command: the file its dialog is answered with ("" when it asks for
// none) and the menu item that runs it.
struct Command {
  std::string file;
  std::string item;
};

struct BoxCase {
  const char* name;
  Owner owner;
  std::function<Command(TempFolder& folder, const std::string& run)> prepare;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

// A copy of the run with a page in its middle overwritten.
std::string DamagedCopy(TempFolder& folder, const std::string& run) {
  std::string bytes = ReadFile(run);
  for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 8192 && i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(0xA5);
  const std::string path = folder.Path("damaged.MDB");
  WriteFile(path, bytes);
  return path;
}

const BoxCase kBoxCases[] = {
    {"a probe database chosen as the standard database", Owner::MainWindow,
     [](TempFolder&, const std::string& run) {
       return Command{run, "menuAnalyticalSelectStandardDatabase"};
     }},
    {"a damaged run opened", Owner::MainWindow,
     [](TempFolder& folder, const std::string& run) {
       return Command{DamagedCopy(folder, run), "menuFileOpen"};
     }},
    {"a text file opened as a run", Owner::MainWindow,
     [](TempFolder& folder, const std::string&) {
       const std::string path = folder.Path("notes.MDB");
       WriteFile(path, "Si ka on TAP, 15 kV\n");
       return Command{path, "menuFileOpen"};
     }},
    {"the disk log viewed when there is none", Owner::LogWindow,
     [](TempFolder&, const std::string&) {
       return Command{"", "menuOutputViewDiskLog"};
     }},
};

class BoxOwner : public MainWindow, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxOwner, TheBoxOpensOverTheWindowOfTheCommandWithItsWholeTitle) {
  const BoxCase& c = GetParam();
  const Command command = c.prepare(folder, run);
  FormMAIN* log = ui.LogWindow();
  ASSERT_NE(log, nullptr);
  QWidget* owner = c.owner == Owner::MainWindow ? static_cast<QWidget*>(form.get()) : log;
  QWidget* other = c.owner == Owner::MainWindow ? static_cast<QWidget*>(log) : form.get();
  // The desktop has made the other window active, as it does when a
  // progress window or a dialog goes.
  other->raise();
  other->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(other));

  QWidget* parent = nullptr;
  QString title, text;
  int width = 0;
  const auto answerTheBox = [&] {
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      Linger();
      parent = box->parentWidget() ? box->parentWidget()->window() : nullptr;
      title = box->windowTitle();
      text = box->text();
      width = box->width();
      box->button(QMessageBox::Ok)->click();
    });
  };
  if (command.file.empty())
    answerTheBox();
  else
    ChooseFile(command.file, answerTheBox);
  const QString item = QString::fromStdString(command.item);
  QAction* action = c.owner == Owner::MainWindow ? form->findChild<QAction*>(item)
                                                 : log->findChild<QAction*>(item);
  ASSERT_NE(action, nullptr) << command.item;
  action->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, 10000)) << "no box";
  EXPECT_EQ(parent, owner) << text.toStdString();
  // A title bar holds an icon and up to four buttons of some 20 pixels
  // beside the title, which desktops draw in bold.
  QFont bold = QApplication::font();
  bold.setBold(true);
  EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + 100)
      << title.toStdString() << ": " << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxOwner, ::testing::ValuesIn(kBoxCases),
                         NameBy([](const BoxCase& c) { return c.name; }));

}  // namespace
}  // namespace orvane::test
