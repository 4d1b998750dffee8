// After each command of the main window that changes what "Plot Data" reads,
// the next plot is the one a fresh computation gives with the options then
// in force: a newly started comparison on a copy of the run as stored, given
// the same analysis options in memory, and, where every option is stored,
// the command-line driver (a process of its own) on that copy. The fit
// read-out and the graph data file must be the same to the last digit, for
// the count intensities and the k-raw values.
//
// Each case starts the program on a copy of the program folder (the start-up
// the window runs), opens a copy of the demo run, plots "Si ka 1 TAP 15",
// applies its command through the presenters the windows call, and plots
// again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analyze_line.h"
#include "analysis/update_arrays.h"
#include "app/analysis_options.h"
#include "app/emp_dialog.h"
#include "app/graph_file.h"
#include "app/orvane.h"
#include "app/orvane_main.h"
#include "app/plot.h"
#include "app/zaf_dialogs.h"
#include "common/log.h"
#include "common/service_settings.h"
#include "fixture_run.h"
#include "physics/alpha_factors.h"
#include "physics/empirical.h"
#include "physics/zaf_models.h"
#include "probedb/probedb_wiring.h"
#include "probedb/run_options.h"
#include "probedb/standard_db.h"
#include "readable_name.h"
#include "recording_graph.h"
#include "startup/program_files.h"
#include "startup/settings.h"
#include "startup/startup.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCondition = "Si ka 1 TAP 15";

// Runs a command of other programs (the sqlite3 shell, the driver) through
// the shell, on the test's own paths only.
void Shell(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a plot shows and saves: the fit read-out and the graph data file,
// for the count intensities and the k-raw values.
struct Shown {
  std::string fit, data, krawFit, krawData;
  bool operator==(const Shown&) const = default;
};

// The driver's fit line of the read-out ("Fit Coefficients:" dropped, the
// lines joined by "; "), as orvane-plot prints it.
std::string FitLine(std::string text) {
  const std::string head = "Fit Coefficients:\r\n";
  if (text.compare(0, head.size(), head) == 0) text.erase(0, head.size());
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "; ");
  return text;
}

// The graph data file with the run's path in its first line put as `as`:
// the copies compared live at other paths.
std::string WithPath(std::string data, const std::string& path, const std::string& as) {
  const std::size_t at = data.find(path);
  if (at != std::string::npos && at < data.find("\r\n")) data.replace(at, path.size(), as);
  return data;
}

class CommandPlot;

struct CommandCase {
  std::string what;
  // Before the first plot: the stored run changed (the sqlite3 shell on its
  // copy) and commands given.
  std::function<void(CommandPlot&)> before;
  // The command whose effect the second plot must show.
  std::function<void(CommandPlot&)> command;
  // What stays in memory only and a fresh comparison is given as well: the
  // analysis options as the user left them.
  std::function<void(CommandPlot&)> inMemory;
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.what; }

class CommandPlot : public ProbeDbTest, public ::testing::WithParamInterface<CommandCase> {
 public:
  void SetUp() override {
    ProbeDbTest::SetUp();
    m_log = Log();
    m_startup = Startup();
    const fs::path built = ORVANE_PROGRAM_DIR;
    ASSERT_TRUE(fs::exists(built / "DEMO.MDB")) << "written by the build";
    // The program folder's data, without its executables and user data.
    program = folder.Path("program") + "/";
    fs::create_directories(program);
    for (const auto& entry : fs::directory_iterator(built)) {
      const std::string name = entry.path().filename().string();
      if (name == "UserData" || name.rfind("orvane", 0) == 0) continue;
      fs::copy(entry.path(), fs::path(program + name),
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // Empirical values that reach the silicon plot: Si ka in O and Mg.
    std::ofstream(program + "EMPMAC.DAT", std::ios::binary | std::ios::trunc)
        << "\"Si\", \"ka\", \"O\", 1100, \"lower\"\n"
           "\"Si\", \"ka\", \"O\", 1300, \"higher\"\n"
           "\"Si\", \"ka\", \"Mg\", 7500, \"mg\"\n";
    std::ofstream(program + "EMPAPF.DAT", std::ios::binary | std::ios::trunc)
        << "\"Si\", \"ka\", \"O\", 1.05, \"oxide\"\n"
           "\"Si\", \"ka\", \"O\", 1.1, \"oxide, more\"\n"
           "\"Si\", \"ka\", \"Mg\", 1.02, \"magnesian\"\n";
    run = folder.Path("RUN.MDB");
    fs::copy_file(built / "DEMO.MDB", run);
    other = folder.Path("OTHER.MDB");
    fs::copy_file(built / "DEMO.MDB", other);
    Settings() = SettingsState{};
    Startup() = StartupState{};
    UpdateArrays() = UpdateArraysState{};
    Analyze() = AnalyzeState{};
    AFactorInitFactors();
    Log().DebugMode = kFalse;
    ProbeDbConnectStartUp();
    AnalysisConnectStartUp();
    ASSERT_TRUE(StartUpProgram(program + "orvane")) << (ui.boxes.empty() ? "" : ui.boxes[0].text);
  }
  void TearDown() override {
    Log() = m_log;
    Startup() = m_startup;
    UpdateArrays() = UpdateArraysState{};
    Analyze() = AnalyzeState{};
    AFactorInitFactors();
    EmpDialog() = EmpDialogState{};
    ProbeDbTest::TearDown();
  }

  // "&Open" of path and the condition list, the condition chosen.
  void Open(OrvaneState& s, const std::string& path) {
    OrvaneOpenFile(s, path);
    OrvaneLoad(s);
    Choose(s);
  }
  static void Choose(OrvaneState& s) {
    s.ComboIndex = -1;
    for (std::size_t k = 0; k < s.ComboElement.size(); ++k)
      if (s.ComboElement[k] == kCondition) s.ComboIndex = static_cast<int>(k);
    ASSERT_GE(s.ComboIndex, 0) << kCondition;
  }
  // "Plot Data" as the window's choices ask, best fit shown; a refusal
  // (k-raw values under the calibration curve) as its text.
  static std::string PlotText(OrvaneState& s, bool kraw, std::string& data) {
    RecordingGraph graph;
    try {
      OrvaneSave(s, graph, {.UseCountIntensities = !kraw, .CheckDisplayBestFit = true});
    } catch (const OrvaneError& e) {
      data.clear();
      return e.Procedure() + ": " + e.Text();
    }
    data = OrvaneWriteData(graph);
    return Plot().LabelFit;
  }
  static Shown PlotBoth(OrvaneState& s) {
    Shown shown;
    shown.fit = PlotText(s, false, shown.data);
    shown.krawFit = PlotText(s, true, shown.krawData);
    return shown;
  }
  // The plots of a newly started comparison on a copy of the run as it is
  // stored now, the module state as a start leaves it, given the options
  // the case keeps in memory; the graph data files as if of the run.
  Shown FreshPlots(const std::string& stored) {
    const std::string copy = folder.Path("FRESH.MDB");
    fs::remove(copy);
    fs::copy_file(stored, copy);
    UpdateArrays() = UpdateArraysState{};
    Analyze() = AnalyzeState{};
    AFactorInitFactors();
    Startup().ForceReloadFlag = kTrue;
    Startup().UpdateAlphaFactorsFlag = kTrue;
    OrvaneState fresh;
    OrvaneOpenFile(fresh, copy);
    if (GetParam().inMemory) GetParam().inMemory(*this);
    OrvaneLoad(fresh);
    Choose(fresh);
    Shown shown = PlotBoth(fresh);
    shown.data = WithPath(shown.data, copy, stored);
    shown.krawData = WithPath(shown.krawData, copy, stored);
    return shown;
  }
  // The driver's plots of a copy of the run as stored, with the standard
  // database in force; its graph data files as if of the run.
  Shown DriverPlots(const std::string& stored) {
    const std::string copy = folder.Path("DRIVER.MDB");
    fs::remove(copy);
    fs::copy_file(stored, copy);
    Shown shown;
    int number = 0;
    for (std::size_t k = 0; k < state.ComboElement.size(); ++k)
      if (state.ComboElement[k] == kCondition) number = static_cast<int>(k) + 1;
    for (const bool kraw : {false, true}) {
      const std::string out = folder.Path(kraw ? "kraw" : "counts");
      fs::create_directories(out);
      const std::string printed = folder.Path("printed.txt");
      const std::string refused = folder.Path("refused.txt");
      const int status = std::system(
          ("'" + std::string(ORVANE_PROGRAM_DIR) + "/orvane-plot' --program '" + program +
           "' --standards '" + StandardDb().StandardDataFile + "' '" + copy + "' --condition " +
           std::to_string(number) + (kraw ? " --kraw" : "") + " --out '" + out + "' > '" +
           printed + "' 2> '" + refused + "'")
              .c_str());
      if (status != 0) {
        // "title: text" on standard error, as the window's box shows it.
        std::string text = ReadAll(refused);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        (kraw ? shown.krawFit : shown.fit) = text;
        continue;
      }
      std::string name = std::to_string(number);
      name.insert(0, name.size() < 3 ? 3 - name.size() : 0, '0');
      const std::string data = WithPath(ReadAll(out + "/" + name + ".DAT"), copy, stored);
      std::string line = ReadAll(printed);
      // "3  Si ka 1 TAP 15  points 72  " then the fit line.
      const std::size_t at = line.find("Coefficient");
      line = at == std::string::npos ? line : line.substr(at);
      if (!line.empty() && line.back() == '\n') line.pop_back();
      (kraw ? shown.krawData : shown.data) = data;
      (kraw ? shown.krawFit : shown.fit) = line;
    }
    return shown;
  }

  // The stored run changed by the sqlite3 shell, as before the program
  // opens it.
  void Stored(const std::string& path, const std::string& sql) {
    Shell("sqlite3 '" + path + "' '" + sql + "'");
  }

  // "&ZAF Selections" with the method dialog's choices made by choose.
  void ChangeZAF(const std::function<void(GetZAFAllPresenter&)>& choose) {
    OrvaneChangeZAF(state, [&] {
      GetZAFAllPresenter presenter;
      presenter.GetZAFAllLoad();
      choose(presenter);
      presenter.GetZAFAllSave();
    });
  }
  void Method(int method) {
    ChangeZAF([&](GetZAFAllPresenter& p) { p.SelectMethod(method); });
  }
  // "Options" of the method dialog: the model dialog's choices, OK.
  void Models(const std::function<void(GetZAFPresenter&)>& choose) {
    ChangeZAF([&](GetZAFAllPresenter& all) {
      ASSERT_TRUE(all.GetZAFAllOptions());
      GetZAFPresenter models;
      models.GetZAFLoad();
      choose(models);
      models.GetZAFSave();
    });
  }
  // The first model of the array other than the one in force that the
  // set-up accepts, chosen among the individual corrections.
  void OtherModel(OptionArray GetZAFPresenter::*array) {
    Models([&](GetZAFPresenter& models) {
      models.SelectPreset(0);
      OptionArray& a = models.*array;
      const int current = a.Selected();
      for (int b = 0; b < a.Count(); ++b) {
        if (b == current) continue;
        models.SelectModel(a, b);
        try {
          ZAFCheckSelections(Chosen(models), "test");
          return;
        } catch (const OrvaneError&) {
        }
      }
      ADD_FAILURE() << "no other model is accepted";
    });
  }
  static ZAFSelections Chosen(const GetZAFPresenter& m) {
    ZAFSelections s;
    s.IMIP = m.OptionMip.CodeOr(0);
    s.IBSC = m.OptionBsc.CodeOr(0);
    s.IPHI = m.OptionPhi.CodeOr(0);
    s.IZED = m.OptionStp.CodeOr(0);
    s.IBKS = m.OptionBks.CodeOr(0);
    s.IABS = m.OptionAbs.CodeOr(0);
    s.IFLU = m.OptionFlu.CodeOr(0);
    s.IELC = m.CheckUseElectronFractions ? 1 : 0;
    return s;
  }
  void MACTable(int16_t table) {
    ChangeZAF([&](GetZAFAllPresenter&) {
      MACPresenter mac;
      mac.GetZAFAllLoadMAC();
      mac.Option6.SelectCode(table);
      mac.GetZAFAllSaveMAC();
    });
  }

  // "&Analysis Options": the control of that name set to value, OK.
  static void AnalysisOption(const char* name, int16_t value) {
    AnalysisPresenter presenter;
    presenter.AnalyzeAnalysisLoad();
    const int control = AnalysisPresenter::IndexOf(name);
    ASSERT_GE(control, 0) << name;
    presenter.SetValue(control, value);
    presenter.AnalyzeAnalysisSave();
  }
  // The control turned the other way (a check box or an option pair).
  static void ToggleAnalysisOption(const char* name) {
    AnalysisPresenter presenter;
    presenter.AnalyzeAnalysisLoad();
    const int control = AnalysisPresenter::IndexOf(name);
    ASSERT_GE(control, 0) << name;
    const AnalysisControl& c = AnalysisControls()[static_cast<std::size_t>(control)];
    const int16_t now = presenter.Value[static_cast<std::size_t>(control)];
    presenter.SetValue(control, c.kind == AnalysisControl::Kind::Check
                                    ? static_cast<int16_t>(IsSet(now) ? kFalse : kTrue)
                                    : static_cast<int16_t>(now == 0 ? 1 : 0));
    presenter.AnalyzeAnalysisSave();
  }

  // "Empirical &MACs" or "&APFs": the dialog's clicks, then OK.
  void Empirical(int16_t type, const std::function<void()>& clicks) {
    OrvaneEmpirical(type, [&] {
      EmpDialog().TextReNormalizeFactor = "1";
      clicks();
      EmpSave(EmpSaveFlags{RunState().UseMACFlag, RunState().UseAPFFlag,
                           Startup().UpdateAlphaFactorsFlag, Startup().ForceReloadFlag});
    });
  }
  // The index of the list's entry whose text ends with the comment.
  static int EntryOf(const std::vector<EmpListItem>& list, const std::string& comment) {
    int index = -1;
    for (std::size_t k = 0; k < list.size(); ++k)
      if (list[k].text.ends_with(" " + comment)) index = static_cast<int>(k);
    EXPECT_GE(index, 0) << comment;
    return index;
  }
  // The available entry of that comment, added.
  static void Add(const std::string& comment) {
    EmpDialog().ListAvailableIndex = EntryOf(EmpDialog().ListAvailableEmp, comment);
    EmpAddEmp();
  }
  // The run's entry of that comment, removed.
  static void Remove(const std::string& comment) {
    EmpDialog().ListCurrentIndex = EntryOf(EmpDialog().ListCurrentEmp, comment);
    EmpDeleteEmp();
  }

  // "Select Standard Database": a copy of the standard database with the
  // silicon of every standard one tenth higher.
  void OtherStandards() {
    const std::string standards = folder.Path("OTHERSTD.MDB");
    fs::copy_file(program + kStandardDatabaseName, standards);
    Stored(standards, "UPDATE Element SET Percent = Percent * 0.9 WHERE Symbol = \"Si\"");
    ui.files.push_back(standards);
    OrvaneSelectStandardDatabase(state);
  }

  // "&Close", answered Yes.
  void Close() {
    ui.answers.push_back(Answer::Yes);
    RecordingGraph graph;
    OrvaneClose(state, graph);
  }

  // "&Close", "&Open" of the other run and a plot of it, "&Close": the
  // test opens the run again.
  void OtherRunAndBack() {
    Close();
    Open(state, other);
    RecordingGraph graph;
    OrvaneSave(state, graph, {});
    Close();
  }

  std::string program, run, other;
  OrvaneState state;

 private:
  LogState m_log;
  StartupState m_startup;
};

TEST_P(CommandPlot, TheNextPlotIsAFreshComputationsPlot) {
  const CommandCase& c = GetParam();
  if (c.before) c.before(*this);
  if (Services().ProbeDataFile.empty()) Open(state, run);
  const Shown first = PlotBoth(state);
  ASSERT_FALSE(first.data.empty());
  c.command(*this);
  if (Services().ProbeDataFile.empty()) Open(state, run);
  Choose(state);
  const Shown after = PlotBoth(state);
  const std::string stored = Services().ProbeDataFile;
  if (!c.inMemory) {
    const Shown driver = DriverPlots(stored);
    EXPECT_EQ(FitLine(after.fit), driver.fit) << "the driver's plot";
    EXPECT_EQ(FitLine(after.krawFit), driver.krawFit) << "the driver's k-raw plot";
    EXPECT_TRUE(after.data == driver.data) << "the driver's graph data file";
    EXPECT_TRUE(after.krawData == driver.krawData) << "the driver's k-raw graph data file";
  }
  const Shown fresh = FreshPlots(stored);
  EXPECT_EQ(after.fit, fresh.fit);
  EXPECT_EQ(after.krawFit, fresh.krawFit);
  EXPECT_TRUE(after.data == fresh.data) << "the graph data file";
  EXPECT_TRUE(after.krawData == fresh.krawData) << "the k-raw graph data file";
}

// Every check box and option pair of "&Analysis Options", turned over.
std::vector<CommandCase> AnalysisOptionCases() {
  std::vector<CommandCase> cases;
  for (const AnalysisControl& control : AnalysisControls()) {
    const std::string name = control.name;
    const auto toggle = [name](CommandPlot&) {
      CommandPlot::ToggleAnalysisOption(name.c_str());
    };
    cases.push_back({"Analysis Options " + name, {}, toggle, toggle});
  }
  return cases;
}

// An empirical list's entry added; changed (removed and another value of
// the same pair added); removed with another entry left in the list. The
// entries are named by their comments in the program folder's file.
std::vector<CommandCase> EmpiricalCases(const std::string& list, int16_t type,
                                        const std::string& entry, const std::string& changed,
                                        const std::string& another) {
  using T = CommandPlot;
  const auto addFirst = [=](T& t) {
    t.Open(t.state, t.run);
    t.Empirical(type, [=] {
      T::Add(entry);
      T::Add(another);
    });
  };
  return {
      {"Empirical " + list + " added", {},
       [=](T& t) { t.Empirical(type, [=] { T::Add(entry); }); }, {}},
      {"Empirical " + list + " changed", addFirst,
       [=](T& t) {
         t.Empirical(type, [=] {
           T::Remove(entry);
           T::Add(changed);
         });
       },
       {}},
      {"Empirical " + list + " removed", addFirst,
       [=](T& t) { t.Empirical(type, [=] { T::Remove(entry); }); }, {}},
  };
}

// Before the program opens it, the run's stored method becomes method.
std::function<void(CommandPlot&)> StoredMethod(int method) {
  return [method](CommandPlot& t) {
    t.Stored(t.run, "UPDATE Run SET CorrectionFlag = " + std::to_string(method));
  };
}

// "&ZAF Selections" from the stored method to another, each way between
// the ZAF path and every other method, and between two others.
std::vector<CommandCase> MethodCases() {
  const char* const names[] = {"ZAF", "constant alpha factors", "linear alpha factors",
                               "polynomial alpha factors", "the calibration curve"};
  const std::pair<int, int> changes[] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0},
                                         {2, 0}, {3, 0}, {4, 0}, {2, 1}, {4, 3}};
  std::vector<CommandCase> cases;
  for (const auto& [from, to] : changes)
    cases.push_back({std::string("ZAF Selections stored ") + names[from] + " to " + names[to],
                     StoredMethod(from), [method = to](CommandPlot& t) { t.Method(method); }, {}});
  return cases;
}

// "Options" of the method dialog: another model of each family.
std::vector<CommandCase> ModelCases() {
  const std::pair<const char*, OptionArray GetZAFPresenter::*> families[] = {
      {"stopping power", &GetZAFPresenter::OptionStp},
      {"backscatter correction", &GetZAFPresenter::OptionBks},
      {"backscatter coefficient", &GetZAFPresenter::OptionBsc},
      {"mean ionization potential", &GetZAFPresenter::OptionMip},
      {"phi equation", &GetZAFPresenter::OptionPhi},
      {"fluorescence correction", &GetZAFPresenter::OptionFlu},
  };
  std::vector<CommandCase> cases;
  for (const auto& [name, array] : families)
    cases.push_back({std::string("ZAF Selections another ") + name, {},
                     [member = array](CommandPlot& t) { t.OtherModel(member); }, {}});
  return cases;
}

std::vector<CommandCase> Cases() {
  using T = CommandPlot;
  std::vector<CommandCase> cases = {
      {"ZAF Selections empirical alpha factors under linear alpha factors",
       StoredMethod(2),
       [](T& t) {
         t.ChangeZAF([](GetZAFAllPresenter& p) { p.CheckEmpiricalAlphaFlag = true; });
       },
       {}},
      {"ZAF Selections preset 8", {}, [](T& t) { t.Models([](GetZAFPresenter& m) {
                                                   m.SelectPreset(8);
                                                 }); },
       {}},
      {"ZAF Selections preset 4 under linear alpha factors",
       StoredMethod(2),
       [](T& t) { t.Models([](GetZAFPresenter& m) { m.SelectPreset(4); }); }, {}},
      {"ZAF Selections another absorption model",
       {}, [](T& t) { t.OtherModel(&GetZAFPresenter::OptionAbs); }, {}},
      {"ZAF Selections another absorption model under constant alpha factors",
       StoredMethod(1),
       [](T& t) { t.OtherModel(&GetZAFPresenter::OptionAbs); }, {}},
      {"ZAF Selections electron fractions",
       {}, [](T& t) { t.Models([](GetZAFPresenter& m) {
                        m.CheckUseElectronFractions = !m.CheckUseElectronFractions;
                      }); },
       {}},
      {"ZAF Selections MAC table 3", {}, [](T& t) { t.MACTable(3); }, {}},
      {"ZAF Selections MAC table 4 under linear alpha factors",
       StoredMethod(2),
       [](T& t) { t.MACTable(4); }, {}},
      {"ZAF Selections cancelled after Analysis Options",
       [](T&) {},
       [](T& t) {
         T::ToggleAnalysisOption("CheckUseDeadtimeCorrection");
         RecordingGraph g;
         OrvaneSave(t.state, g, {.UseCountIntensities = false});
         OrvaneChangeZAF(t.state, [] {});
       },
       {}},
      {"Empirical MACs added under linear alpha factors",
       StoredMethod(2),
       [](T& t) { t.Empirical(kEmpMAC, [] { T::Add("lower"); }); }, {}},
      {"Empirical MACs cancelled after Analysis Options",
       {},
       [](T& t) {
         T::ToggleAnalysisOption("CheckUseDeadtimeCorrection");
         RecordingGraph g;
         OrvaneSave(t.state, g, {.UseCountIntensities = false});
         OrvaneEmpirical(kEmpMAC, [] {});
       },
       {}},
      {"Select Standard Database", {}, [](T& t) { t.OtherStandards(); }, {}},
      {"Select Standard Database under linear alpha factors",
       StoredMethod(2),
       [](T& t) { t.OtherStandards(); }, {}},
      {"Close and Open of an alpha factor run and back",
       [](T& t) { t.Stored(t.other, "UPDATE Run SET CorrectionFlag = 2"); },
       [](T& t) { t.OtherRunAndBack(); }, {}},
      {"Close and Open of a ZAF run and back from an alpha factor run", StoredMethod(1),
       [](T& t) { t.OtherRunAndBack(); }, {}},
  };
  for (CommandCase& c : MethodCases()) cases.push_back(std::move(c));
  for (CommandCase& c : ModelCases()) cases.push_back(std::move(c));
  for (CommandCase& c : EmpiricalCases("MACs", kEmpMAC, "lower", "higher", "mg"))
    cases.push_back(std::move(c));
  for (CommandCase& c : EmpiricalCases("APFs", kEmpAPF, "oxide", "oxide, more", "magnesian"))
    cases.push_back(std::move(c));
  for (CommandCase& c : AnalysisOptionCases()) cases.push_back(std::move(c));
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandPlot, ::testing::ValuesIn(Cases()),
                         NameBy([](const CommandCase& c) { return c.what; }));

}  // namespace
}  // namespace orvane::test
