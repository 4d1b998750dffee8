// Writers killed at random points: a child process runs one write (the run
// options, a sample replace, a compaction) and is sent SIGKILL after a random
// delay within the write's own duration. Each time, the run must open through
// the program's reader (kind and version check, sample list, run options,
// sample reader) and hold exactly the state before the write or the state
// after it; a compaction killed half-way must not keep a later one from
// running.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/numtext.h"
#include "fixture_run.h"
#include "probedb/run_options.h"
#include "probedb/sample_reader.h"
#include "probedb/sample_writer.h"
#include "run_dump.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef ORVANE_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

namespace orvane::test {
namespace {

constexpr int kTrials = 100;

// Exit codes of the writing child.
constexpr int kWritten = 0;
constexpr int kRefused = 3;  // the write was refused (a compaction blocked)
constexpr int kFailed = 4;   // the write failed with an error

// Every row of every table as text, sorted: the run's state whatever order
// the rows were written in.
std::vector<std::string> StateOf(const std::string& path) {
  std::vector<std::string> rows;
  for (const std::vector<db::Value>& values : DumpRun(path)) {
    // The first value is the table's name.
    std::string row = values.front().Text();
    for (std::size_t i = 1; i < values.size(); ++i) {
      const db::Value& v = values[i];
      row += '|';
      if (v.IsText()) {
        row += "'" + v.Text() + "'";
      } else if (v.IsInteger()) {
        row += std::to_string(v.Integer());
      } else if (v.IsReal()) {
        row += NumSignificant(v.Real(), 17);
      } else {
        row += "Null";
      }
    }
    rows.push_back(std::move(row));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Whether a journal left beside the run still holds a write to undo (it
// begins with the journal mark). A journal whose write never reached the
// run may stay; it undoes nothing.
bool HoldsPagesToPutBack(const std::string& journal) {
  const unsigned char mark[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  std::FILE* f = std::fopen(journal.c_str(), "rb");
  if (!f) return false;
  unsigned char head[8] = {};
  const bool marked = std::fread(head, 1, 8, f) == 8 && std::equal(head, head + 8, mark);
  std::fclose(f);
  return marked;
}

// A standard with two analysed channels and lines numbered from firstLine.
SampleRecord Grain(const std::string& name, int16_t lines, int16_t firstLine, float counts) {
  SampleRecord s;
  InitSample(s);
  s.Number = 101;
  s.Set = 1;
  s.Type = 1;
  s.Name = name;
  s.Description = "Interrupted-write test grain";
  s.TakeOff = 40;
  s.KiloVolts = 15;
  s.BeamCurrent = 20;
  s.BeamSize = 1;
  s.LastElm = s.LastChan = 2;
  const char* symbols[] = {"Si", "Fe"};
  const char* crystals[] = {"TAP", "LIF"};
  for (int16_t c = 1; c <= 2; ++c) {
    s.Symbol[c] = symbols[c - 1];
    s.Xray[c] = "ka";
    s.Crystal[c] = crystals[c - 1];
    s.Motor[c] = c;
    s.Order[c] = 1;
    s.OnPeak[c] = c == 1 ? 27500.0f : 48000.0f;
    s.TakeOffArray[c] = 40;
    s.KiloVoltsArray[c] = 15;
  }
  s.Datarows = lines;
  s.GoodDatarows = lines;
  for (int16_t l = 1; l <= lines; ++l) {
    s.LineNumber[l] = static_cast<int16_t>(firstLine + l - 1);
    s.LineStatus[l] = kTrue;
    s.OnBeamCount[l] = 20;
    s.HiBeamCount[l] = 20;
    s.DateTime[l] = 46000.5 + l / 1440.0;
    for (int16_t c = 1; c <= 2; ++c) {
      s.OnCount(l, c) = counts + static_cast<float>(l);
      s.HiCount(l, c) = 10;
      s.LoCount(l, c) = 9;
      s.OnCountTime(l, c) = 10;
      s.HiCountTime(l, c) = 5;
      s.LoCountTime(l, c) = 5;
    }
  }
  return s;
}

struct Tally {
  int opened = 0;      // runs that opened through the reader with an old or new state
  int killed = 0;      // writers killed before they ended
  int completed = 0;   // writers that ended before the kill
  int rolledBack = 0;  // opens that had to undo an interrupted write
  int newState = 0;    // runs found in the new state
  int leftBehind = 0;  // trials after which a killed writer had left a file beside the run
  int trials = 0;
};

class InterruptedWrites : public ProbeDbTest {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    path = folder.Path("run.MDB");
    {
      FixtureRun run(path, ProgramVersionNumber);
      run.SetRun({{"FaradayCountsToCurrentFactor", 1.0f}, {"NominalBeam", 20.0f}});
    }
    OpenRun(path);
    DataRun(1);
    // Other samples around the one the tests replace, so that a write
    // touches pages shared with rows that must survive.
    SampleRecord first = Grain("Grain A", 40, 1, 1000);
    DataReplaceAddSample(2, 1, first);
    for (int16_t row = 2; row <= 6; ++row) {
      SampleRecord other =
          Grain("Neighbour " + std::to_string(row), 20, static_cast<int16_t>(100 * row), 500);
      other.Set = row;  // one standard number and set is one row
      DataReplaceAddSample(2, row, other);
    }
    OpenRun(path);
    DataRun(1);
  }

  // Runs write in a child process and kills it after delay microseconds
  // (never when delay is negative). Returns whether it was killed, and its
  // exit code otherwise.
  static std::pair<bool, int> RunChild(const std::function<int()>& write, long delay) {
#ifdef ORVANE_ADDRESS_SANITIZER
    // Under AddressSanitizer the memory this process freed waits in a
    // quarantine of up to 256 MB: each fork would copy its page tables and
    // each allocation of the child would copy its pages on write. Given back
    // before the fork, the child starts from a small process.
    __sanitizer_purge_allocator();
#endif
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
      int code = kFailed;
      try {
        code = write();
      } catch (...) {
      }
      _exit(code);  // nothing of the test process may run in the child
    }
    if (delay >= 0) {
      usleep(static_cast<useconds_t>(delay));
      kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return {true, 0};
    return {false, WEXITSTATUS(status)};
  }

  // The run as the program opens it; a failure here is the fault this test
  // looks for.
  bool OpensThroughTheReader(std::string& failure) {
    try {
      OpenRun(path);
      DataRun(1);
      SampleRecord s;
      DataGetMDBSample(1, s);
      return true;
    } catch (const OrvaneError& e) {
      failure = e.Procedure() + ": " + e.Text();
      return false;
    }
  }

  // Trials of one write: prepare sets the trial's write up in this process
  // (the child inherits it) from the run's present state, write runs in the
  // child, expectedAfter gives the state the write leads to from the
  // present state. The run must afterwards hold its present state or that
  // one.
  using State = std::vector<std::string>;
  Tally Trials(const char* what, const std::function<void(const State&)>& prepare,
               const std::function<int()>& write,
               const std::function<State(const State&)>& expectedAfter) {
    std::mt19937 random(20261216);
    Tally tally;
    // Kill points are drawn over the write's own duration: the median time
    // of the last writes that ran to their end, which follows the load of
    // the machine. Three uninterrupted writes give the first.
    std::vector<long> recent;
    const auto timed = [&](long delay) {
      const auto start = std::chrono::steady_clock::now();
      const auto result = RunChild(write, delay);
      const long took = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
      if (!result.first) {
        recent.push_back(took);
        if (recent.size() > 9) recent.erase(recent.begin());
      }
      return result;
    };
    for (int i = 0; i < 3; ++i) {
      prepare(StateOf(path));
      const auto [killed, code] = timed(-1);
      EXPECT_FALSE(killed);
      EXPECT_EQ(code, kWritten) << what;
      std::string failure;
      EXPECT_TRUE(OpensThroughTheReader(failure)) << failure;
    }
    // Each trial starts from the state the last one left, read once.
    State before = StateOf(path);
    for (int trial = 0; trial < kTrials; ++trial) {
      const State after = expectedAfter(before);
      prepare(before);
      std::vector<long> sorted = recent;
      std::sort(sorted.begin(), sorted.end());
      std::uniform_int_distribution<long> when(0, sorted[sorted.size() / 2]);
      const auto [killed, code] = timed(when(random));
      if (killed) {
        ++tally.killed;
      } else {
        ++tally.completed;
        EXPECT_EQ(code, kWritten) << what << ", trial " << trial << ": a write that ran to "
                                  << "its end did not succeed";
      }
      for (const auto& e : std::filesystem::directory_iterator(folder.Folder())) {
        const std::string name = e.path().filename().string();
        if (name != "run.MDB" && name != "run.MDB-journal") {
          ++tally.leftBehind;
          break;
        }
      }
      Log().LogBuffer.clear();
      std::string failure;
      const bool opened = OpensThroughTheReader(failure);
      EXPECT_TRUE(opened) << what << ", trial " << trial << ": " << failure;
      if (Log().LogBuffer.find("An interrupted write to") != std::string::npos) ++tally.rolledBack;
      EXPECT_FALSE(HoldsPagesToPutBack(path + "-journal")) << what << ", trial " << trial;
      State state = StateOf(path);
      const bool old = state == before;
      const bool done = state == after;
      EXPECT_TRUE(old || done) << what << ", trial " << trial
                               << ": the run holds neither the old nor the new state";
      if (opened && (old || done)) ++tally.opened;
      if (done && !old) ++tally.newState;
      ++tally.trials;
      before = std::move(state);
    }
    std::cout << what << ": " << tally.opened << " of " << kTrials
              << " runs opened in the old or the new state (" << tally.killed << " writers killed, "
              << tally.completed << " ran to their end, " << tally.newState << " in the new state, "
              << tally.rolledBack << " opens undid an interrupted write, " << tally.leftBehind
              << " left a file beside the run)\n";
    return tally;
  }

  std::string path;
};

TEST_F(InterruptedWrites, RunOptionWrite) {
  // The nominal beam alternates between two values; the state after the
  // write is known from one uninterrupted write to each.
  std::vector<std::string> states[2];
  for (int v = 0; v < 2; ++v) {
    RunState().NominalBeam = v == 0 ? 20.0f : 35.5f;
    DataRun(2);
    states[v] = StateOf(path);
  }
  const Tally t = Trials(
      "run-option write",
      [&](const State& now) {
        // Write the value the run does not hold.
        RunState().NominalBeam = now == states[0] ? 35.5f : 20.0f;
      },
      [] {
        DataRun(2);
        return kWritten;
      },
      [&](const State& now) { return states[now == states[0] ? 1 : 0]; });
  EXPECT_EQ(t.opened, t.trials);
  EXPECT_GT(t.killed, 0);
  // How many kills fell between the write's first change of the file and
  // its commit depends on the machine's speed (none in a sanitizer build);
  // the open's roll-back itself is DatabaseEngine's
  // EveryOpenRollsBackAWriteCutOffBeforeItsCommit.
  RecordProperty("opens_that_undid_a_write", t.rolledBack);
}

TEST_F(InterruptedWrites, SampleReplace) {
  const SampleRecord grains[2] = {Grain("Grain A", 40, 1, 1000), Grain("Grain B", 25, 1, 2000)};
  std::vector<std::string> states[2];
  for (int v : {1, 0}) {
    SampleRecord s = grains[v];
    DataReplaceAddSample(1, 1, s);
    states[v] = StateOf(path);
  }
  SampleRecord next;
  const Tally t = Trials(
      "sample replace", [&](const State& now) { next = grains[now == states[0] ? 1 : 0]; },
      [&] {
        DataReplaceAddSample(1, 1, next);
        return kWritten;
      },
      [&](const State& now) { return states[now == states[0] ? 1 : 0]; });
  EXPECT_EQ(t.opened, t.trials);
  EXPECT_GT(t.killed, 0);
  // How many kills fell between the write's first change of the file and
  // its commit depends on the machine's speed (none in a sanitizer build);
  // the open's roll-back itself is DatabaseEngine's
  // EveryOpenRollsBackAWriteCutOffBeforeItsCommit.
  RecordProperty("opens_that_undid_a_write", t.rolledBack);
  // The sample the reader gives agrees with the stored state.
  SampleRecord s;
  DataGetMDBSample(1, s);
  EXPECT_EQ(s.Name, StateOf(path) == states[0] ? "Grain A" : "Grain B");
}

TEST_F(InterruptedWrites, Compaction) {
  const std::vector<std::string> state = StateOf(path);
  const auto compact = [this] {
    DataCompact();
    const bool done = !ui.boxes.empty() && ui.boxes.back().text.ends_with("has been compacted");
    return done ? kWritten : kRefused;
  };
  const Tally t = Trials(
      "compaction", [](const State&) {}, compact, [&](const State&) { return state; });
  EXPECT_EQ(t.opened, kTrials);
  EXPECT_GT(t.killed, 0);
  // Whatever the killed compactions left beside the run, the next one runs.
  ui.boxes.clear();
  EXPECT_EQ(compact(), kWritten);
  EXPECT_EQ(ui.boxes.back().text, "Probe database file " + path + " has been compacted");
  EXPECT_EQ(StateOf(path), state);
  EXPECT_EQ(FolderFiles(folder.Folder()), std::vector<std::string>{"run.MDB"});
}

}  // namespace
}  // namespace orvane::test
