#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <string>
#include <vector>

#include "common/service_settings.h"
#include "common/ui.h"
#include "drawn_texts.h"
#include "forms/form_status.h"
#include "forms/qt_ui.h"
#include "qt_test_app.h"

namespace orvane {
namespace {

class StatusWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    Status() = StatusState{};
  }
  void TearDown() override { Status() = StatusState{}; }

  static Flag& FlagOf(ProgressWindow w) {
    return w == ProgressWindow::Status ? Status().StatusCancelFlag : Status().StatusAnalCancelFlag;
  }

  // A click that waits in the event queue until the next yield.
  static void PostClick(QWidget* w) {
    const QPointF at = QPointF(w->rect().center());
    const QPointF global = QPointF(w->mapToGlobal(w->rect().center()));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  }

  QtUI ui;
};

const ProgressWindow kWindows[] = {ProgressWindow::Status, ProgressWindow::StatusAnal};

TEST_F(StatusWindows, CancelButtonSetsTheFlagOfItsOwnWindow) {
  for (ProgressWindow w : kWindows) {
    Status() = StatusState{};
    ui.ProgressShow(w, "Loading Count Data for standard 12");
    EXPECT_EQ(FlagOf(w), kFalse);
    QTest::mouseClick(ui.Progress(w)->Command1(), Qt::LeftButton);
    EXPECT_EQ(FlagOf(w), kTrue);
    const ProgressWindow other =
        w == ProgressWindow::Status ? ProgressWindow::StatusAnal : ProgressWindow::Status;
    EXPECT_EQ(FlagOf(other), kFalse);
    EXPECT_TRUE(ui.Progress(w)->isVisible());  // the loop hides it when it has stopped
    ui.ProgressHide(w);
  }
}

TEST_F(StatusWindows, EscapeCancelsWhereverTheFocusIs) {
  for (ProgressWindow w : kWindows) {
    ui.ProgressShow(w, "step");
    StatusWindow* form = ui.Progress(w);
    form->Label1()->setFocusPolicy(Qt::StrongFocus);
    form->Label1()->setFocus();
    QTest::keyClick(form->Label1(), Qt::Key_Escape);
    EXPECT_EQ(FlagOf(w), kTrue);
    EXPECT_TRUE(form->isVisible());
    ui.ProgressHide(w);
  }
}

TEST_F(StatusWindows, ClosingTheWindowCancelsAndTheNextLoopStartsCleared) {
  for (ProgressWindow w : kWindows) {
    ui.ProgressShow(w, "step");
    ui.Progress(w)->close();
    EXPECT_EQ(FlagOf(w), kTrue);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui.Progress(w), nullptr);  // unloaded
    ui.ProgressText(w, "next step");     // does not bring it back
    EXPECT_EQ(ui.Progress(w), nullptr);
    EXPECT_EQ(FlagOf(w), kTrue);
    ui.ProgressHide(w);

    ui.ProgressShow(w, "a new loop");
    ASSERT_NE(ui.Progress(w), nullptr);
    EXPECT_EQ(FlagOf(w), kFalse);
    ui.ProgressHide(w);
  }
}

TEST_F(StatusWindows, ActivatingTheWindowClearsItsFlag) {
  for (ProgressWindow w : kWindows) {
    ui.ProgressShow(w, "step");
    FlagOf(w) = kTrue;
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(ui.Progress(w), &activate);
    EXPECT_EQ(FlagOf(w), kFalse);
    ui.ProgressHide(w);
  }
}

TEST_F(StatusWindows, CaptionsTextAndButtons) {
  ui.ProgressShow(ProgressWindow::Status, "Calculating alpha factors");
  ui.ProgressShow(ProgressWindow::StatusAnal, "Loading");
  ui.ProgressText(ProgressWindow::StatusAnal, "Loading Count Data for std 12");
  EXPECT_EQ(ui.Progress(ProgressWindow::Status)->windowTitle(), "Status");
  EXPECT_EQ(ui.Progress(ProgressWindow::StatusAnal)->windowTitle(), "Analysis Status");
  EXPECT_EQ(ui.Progress(ProgressWindow::StatusAnal)->Label1()->text(),
            "Loading Count Data for std 12");
  auto* anal = static_cast<FormSTATUSANAL*>(ui.Progress(ProgressWindow::StatusAnal));
  ASSERT_NE(anal->CommandNext(), nullptr);
  EXPECT_FALSE(anal->CommandNext()->isEnabled());
  EXPECT_EQ(anal->Command1()->text(), "Cancel");
  EXPECT_FALSE(ui.Progress(ProgressWindow::Status)->windowIcon().isNull());
  ui.ProgressHide(ProgressWindow::Status);
  ui.ProgressHide(ProgressWindow::StatusAnal);
}

// The window has a fixed size: a new text, short or long enough to wrap,
// is drawn in the same label, which never moves nor lays the window out
// again (a loop changes the text at every step).
TEST_F(StatusWindows, ANewTextKeepsTheLabelWhereTheWindowLaidItOut) {
  for (ProgressWindow w : kWindows) {
    ui.ProgressShow(w, "");
    QCoreApplication::processEvents();
    StatusWindow* form = ui.Progress(w);
    const QRect label = form->Label1()->geometry();
    const QRect button = form->Command1()->geometry();
    // The label fills the window beside the buttons, inside its margins.
    EXPECT_GT(label.width(), form->width() / 2);
    EXPECT_LT(label.right(), button.left());
    EXPECT_GE(label.height(), button.height());
    for (const char* text :
         {"Loading Count Data for standard 12",
          "Waiting for /home/analyst/runs/a very long folder name/of a run/that wraps onto the "
          "next line of the label/RUN.MDB, which another user or program has locked; giving up "
          "after 10 seconds..."}) {
      ui.ProgressText(w, text);
      QCoreApplication::processEvents();
      EXPECT_EQ(form->Label1()->geometry(), label) << text;
      EXPECT_EQ(form->Command1()->geometry(), button) << text;
      EXPECT_EQ(form->Label1()->text(), text);
    }
    ui.ProgressHide(w);
  }
}

// A loop's steps come faster than anyone reads them: the label takes each
// text at once but draws one only when the text drawn before has stood
// for the interval; the newest one waiting is drawn when the interval ends,
// without a further step.
TEST_F(StatusWindows, StepTextsAreDrawnAtMostOnceAnInterval) {
  using namespace std::chrono_literals;
  auto now = std::chrono::steady_clock::time_point{} + 1h;
  ui.SetProgressClock([&now] { return now; });
  for (ProgressWindow w : kWindows) {
    ui.ProgressShow(w, "");
    StatusWindow* form = ui.Progress(w);
    QCoreApplication::processEvents();
    test::DrawnTexts paints;
    paints.Watch(form->Label1());
    const auto step = [&](const char* text, std::chrono::milliseconds after) {
      now += after;
      ui.ProgressText(w, text);
      EXPECT_EQ(form->Label1()->text(), text);
      QCoreApplication::processEvents();
    };
    const auto interval = StatusWindow::kStepInterval;
    step("Calculating Line 1 (1 of 25)", interval);  // the shown text has stood long enough
    step("Calculating Line 2 (2 of 25)", 1ms);
    step("Calculating Line 3 (3 of 25)", interval - 2ms);
    EXPECT_EQ(paints.texts, std::vector<QString>{"Calculating Line 1 (1 of 25)"});
    step("Calculating Line 4 (4 of 25)", 1ms);  // the interval is over
    EXPECT_EQ(paints.texts.back(), "Calculating Line 4 (4 of 25)");
    const std::size_t drawn = paints.texts.size();
    step("Calculating Line 5 (5 of 25)", 1ms);
    EXPECT_EQ(paints.texts.size(), drawn);
    // No further step: the waiting text is drawn all the same.
    now += interval;
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.texts.size() > drawn; }, 2000));
    EXPECT_EQ(paints.texts.back(), "Calculating Line 5 (5 of 25)");
    // A text the loop shows outright (a wait, the next loop) is drawn at once.
    now += 1ms;
    ui.ProgressShow(w, "Loading");
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.texts.back(), "Loading");
    ui.ProgressHide(w);
  }
  ui.SetProgressClock({});
}

// An object that counts the events posted to it as they are delivered.
class Deliveries : public QObject {
 public:
  void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
  int delivered = 0;

 protected:
  void customEvent(QEvent*) override { ++delivered; }
};

// A loop yields at every step; the events go through at the first yield
// after its window is shown, hidden or given a wait's text, and otherwise
// once the last pass of the event loop has stood for the interval, never
// at every step.
TEST_F(StatusWindows, YieldLetsTheEventsThroughOnceAnInterval) {
  using namespace std::chrono_literals;
  auto now = std::chrono::steady_clock::time_point{} + 1h;
  ui.SetProgressClock([&now] { return now; });
  Deliveries events;
  const auto yieldAfter = [&](std::chrono::milliseconds after) {
    events.Post();
    now += after;
    const int before = events.delivered;
    ui.Yield();
    return events.delivered > before;
  };
  const auto interval = QtUI::kYieldInterval;
  for (ProgressWindow w : kWindows) {
    events.delivered = 0;
    ui.ProgressShow(w, "Loading");
    EXPECT_TRUE(yieldAfter(0ms)) << "the first yield of a loop";
    EXPECT_FALSE(yieldAfter(1ms));
    EXPECT_FALSE(yieldAfter(interval - 2ms));
    EXPECT_TRUE(yieldAfter(1ms)) << "the interval is over: the waiting events too";
    EXPECT_EQ(events.delivered, 4);
    EXPECT_FALSE(yieldAfter(1ms));
    // A wait's new text is shown at once, and the same text again waits.
    EXPECT_TRUE(ui.StillWaiting("Waiting for the run"));
    EXPECT_TRUE(ui.StillWaiting("Waiting for the run"));
    EXPECT_EQ(events.delivered, 5);
    ui.WaitOver();
    ui.ProgressHide(w);
    EXPECT_TRUE(yieldAfter(0ms)) << "the first yield after the loop";
  }
  ui.SetProgressClock({});
}

// A progress window's border is fixed: a size the window system gives it
// is put back, the label and buttons where they were.
TEST_F(StatusWindows, KeepTheirFixedSizeWhateverSizeTheWindowSystemGives) {
  for (ProgressWindow w : kWindows) {
    ui.ProgressShow(w, "Loading Count Data for standard 12");
    QCoreApplication::processEvents();
    StatusWindow* form = ui.Progress(w);
    const QSize fixed = form->size();
    const QRect label = form->Label1()->geometry();
    for (const QSize given : {QSize(900, 300), QSize(300, 60)}) {
      form->windowHandle()->resize(given);
      QCoreApplication::processEvents();
      EXPECT_EQ(form->size(), fixed) << given.width() << "x" << given.height();
      EXPECT_EQ(form->windowHandle()->size(), fixed) << given.width() << "x" << given.height();
      EXPECT_EQ(form->Label1()->geometry(), label);
    }
    ui.ProgressHide(w);
  }
}

TEST_F(StatusWindows, StayOnTopFollowsTheSetting) {
  for (Flag onTop : {kTrue, kFalse}) {
    Services().StatusAlwaysOnTop = onTop;
    FormSTATUS form;
    EXPECT_EQ(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint), IsSet(onTop));
  }
  Services().StatusAlwaysOnTop = kFalse;
}

// While a progress window is up a yield delivers its Cancel but none of the
// main window's commands.
TEST_F(StatusWindows, YieldDeliversCancelButNotAMainWindowCommand) {
  QMainWindow main;
  auto* plot = new QPushButton("Plot Data", &main);
  main.setCentralWidget(plot);
  QAction* menuCommand = main.menuBar()->addMenu("&File")->addAction("&Open");
  menuCommand->setShortcut(QKeySequence("Ctrl+O"));
  int commands = 0;
  QObject::connect(plot, &QPushButton::clicked, [&] { ++commands; });
  QObject::connect(menuCommand, &QAction::triggered, [&] { ++commands; });
  main.show();
  ui.GuardWhileBusy(&main);

  // Each yield of this loop comes after the last has stood for the
  // interval, so each lets the events through.
  auto now = std::chrono::steady_clock::now();
  ui.SetProgressClock([&now] { return now += QtUI::kYieldInterval; });
  ui.ProgressShow(ProgressWindow::StatusAnal, "Loading");
  ui.Yield();  // the loop's first yield: the window is up and active
  EXPECT_FALSE(main.isEnabled());
  EXPECT_FALSE(main.menuBar()->isEnabled());
  PostClick(plot);
  PostClick(ui.Progress(ProgressWindow::StatusAnal)->Command1());
  ui.Yield();
  EXPECT_EQ(Status().StatusAnalCancelFlag, kTrue);
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main, 2000));
  QTest::keySequence(&main, QKeySequence("Ctrl+O"));
  ui.Yield();
  EXPECT_EQ(commands, 0);

  ui.ProgressHide(ProgressWindow::StatusAnal);
  ui.SetProgressClock({});
  EXPECT_TRUE(main.isEnabled());
  QTest::mouseClick(plot, Qt::LeftButton);
  QTest::keySequence(&main, QKeySequence("Ctrl+O"));
  EXPECT_EQ(commands, 2);
}

// A wait that begins while a modal dialog is up (the write of a dialog's
// choices waiting for a run another program holds) shows its window above
// the dialog, taking the clicks the dialog would otherwise keep from it:
// its Cancel, clicked as the analyst clicks it, ends the wait.
TEST_F(StatusWindows, AWaitOverAModalDialogIsCancelledByItsButton) {
  QDialog dialog;
  dialog.setWindowTitle("Analysis Options");
  dialog.setModal(true);
  const std::string waiting = "Waiting for RUN.MDB, which another user or program has locked";
  int steps = 0;
  bool cancelled = false;
  QTimer::singleShot(0, &dialog, [&] {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    while (!cancelled && steps < 200) {
      cancelled = !ui.StillWaiting(waiting);
      if (++steps == 3) {
        // Through the window system, as a click of the mouse comes: a
        // window a modal dialog blocks does not get it.
        StatusWindow* window = ui.Progress(ProgressWindow::Status);
        if (window != nullptr && window->windowHandle() != nullptr) {
          QPushButton* cancel = window->Command1();
          QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                            cancel->mapTo(window, cancel->rect().center()));
        }
      }
      QTest::qWait(10);
    }
    ui.WaitOver();
    dialog.reject();
  });
  dialog.exec();
  EXPECT_TRUE(cancelled) << "Cancel did not end the wait after " << steps << " steps";
  EXPECT_LE(steps, 4);
  EXPECT_FALSE(ui.Progress(ProgressWindow::Status) &&
               ui.Progress(ProgressWindow::Status)->isVisible());
}

TEST_F(StatusWindows, ExitDuringALoopCancelsItAndWaitsForItToUnwind) {
  ui.ProgressShow(ProgressWindow::StatusAnal, "Loading");
  ui.ExitWhenIdle();
  EXPECT_EQ(Status().StatusAnalCancelFlag, kTrue);
  EXPECT_EQ(Status().StatusCancelFlag, kTrue);
  ui.Yield();
  EXPECT_TRUE(ui.Busy());  // the loop has not unwound yet
  ui.ProgressHide(ProgressWindow::StatusAnal);
  // The quit is queued for the event loop that runs the program; the
  // fallback timer's code would show that it never came.
  QTimer fallback;
  fallback.setSingleShot(true);
  QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  fallback.start(5000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

}  // namespace
}  // namespace orvane
