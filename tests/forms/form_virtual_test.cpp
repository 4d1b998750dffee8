// The Virtual Standards dialog driven as a user drives it over a run of the
// program folder's five tunable spectrometers: the boxes' change events,
// "Add" storing a row with the interpolated intensity, a stored line
// clicked and deleted, "Close" and the runs it refuses.

#include "forms/form_virtual.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "common/numtext.h"
#include "line_fixture.h"
#include "probedb/virtual_record.h"
#include "qt_test_app.h"
#include "readable_name.h"

namespace orvane::test {
namespace {

// Pure-element standards first, so that the index's first three entries
// (the dialog's preset standards) are Cl, Ar and K; then the compositions
// the fixture run's standard needs.
std::vector<StandardComposition> VirtualStandards() {
  // Standard numbers equal atomic numbers here, which makes the interpolation cases easy to work
  // out by hand.
  std::vector<StandardComposition> standards = {
      {17, "Chlorine", "", kFalse, {{"Cl", 100.0f, 1, 0}}},
      {18, "Argon", "", kFalse, {{"Ar", 100.0f, 1, 0}}},
      {19, "Potassium", "", kFalse, {{"K", 100.0f, 2, 1}}},
      {20, "Calcium", "", kFalse, {{"Ca", 100.0f, 1, 1}}},
  };
  for (const StandardComposition& s : LineStandards()) standards.push_back(s);
  return standards;
}

// A virtual element with its fit elements, filled in as a user does.
struct Entry {
  // Texts are typed into their boxes character by character, while standards are picked from their
  // lists by number. The spectrometer is written as its box offers it, with a leading blank. The
  // x-ray line has no field because typing the element fills it in.
  const char* element;
  const char* motor;
  const char* crystal;
  const char* kilovolts;
  int16_t standard;
  const char* fit1;
  const char* intensity1;
  int16_t standard1;
  const char* fit2;
  const char* intensity2;
  int16_t standard2;
};

// Opens the dialog over a freshly made run with a standard database of its own. The dialog's
// record is process-wide, so it is set aside in SetUp and put back in TearDown; tests therefore
// start from an empty record and get the presets.
class FormVIRTUALTest : public LineRunTest {
 protected:
  void SetUp() override {
    // The base class goes first, since the temporary folder and the settings used below come from
    // it.
    LineRunTest::SetUp();
    TestApp();
    m_virtual = Virtual().CurrentVirtual;
    Virtual().CurrentVirtual = VirtualRecord{};
    const std::string standards = folder.Path("VIRTUAL.MDB");
    MakeStandardDatabase(standards, VirtualStandards());
    StandardDb().StandardDataFile = standards;
    // Builds the index from the database named just above, so it has to follow that assignment;
    // the standard lists show what the index holds.
    StandardGetMDBIndex();
    // The acquisition program writes the instrument's spectrometer counts
    // into the run, which opening it reads back.
    ASSERT_EQ(Settings().NumberOfTunableSpecs, 5);
    RunState().NumberOfFixedSpecs = Settings().NumberOfFixedSpecs;
    RunState().NumberOfTunableSpecs = Settings().NumberOfTunableSpecs;
    MakeFixtureRun(ForsteriteRun(1));
    // Zeroed on purpose after the run was written, so that a 5 found later can only have been read
    // back by DataRun.
    RunState().NumberOfTunableSpecs = 0;
    DataRun(1);
  }
  void TearDown() override {
    // The form goes before the run it works on is taken down by the base class.
    form.reset();
    Virtual().CurrentVirtual = m_virtual;
    LineRunTest::TearDown();
  }

  // Loads the dialog over the open run and shows it, as ShowVirtualDialog
  // does without waiting for it.
  void Open() {
    // Load fills the presenter, and the form is built from it, so this order is fixed. A run that
    // cannot be used is refused by ShowVirtualDialog, not here.
    presenter.Load();
    form = std::make_unique<FormVIRTUAL>(presenter);
    form->show();
  }

  // Typing into a box replaces its text character by character, each
  // change an event.
  static void Type(QComboBox* combo, const QString& text) {
    // Emptying the box is a change of its own, so typing "Ar" passes through "", "A" and "Ar". The
    // dialog's handlers must cope with each of these half-typed texts.
    combo->lineEdit()->selectAll();
    combo->lineEdit()->del();
    QTest::keyClicks(combo->lineEdit(), text);
  }
  static void Type(QLineEdit* box, const QString& text) {
    box->selectAll();
    box->del();
    QTest::keyClicks(box, text);
  }
  static void Click(QListWidget* list, int row) {
    // The item's rectangle is in viewport coordinates, which is why the click goes to the viewport
    // and not to the list itself.
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }
  // Clicks the entry of a standard list whose item data is the number.
  static void PickStandard(QListWidget* list, int16_t number) {
    for (int i = 0; i < list->count(); ++i) {
      if (list->item(i)->data(Qt::UserRole).toInt() == number) {
        // An item scrolled out of view has its rectangle outside the viewport, where a click would
        // miss it.
        list->scrollToItem(list->item(i));
        Click(list, i);
        return;
      }
    }
    // Records the failure without ending the test, so later checks may fail as a consequence.
    ADD_FAILURE() << "no standard " << number;
  }
  // Gives 0 when nothing is selected. A list can have a current item that is not selected, so both
  // are asked.
  static int16_t Selected(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? static_cast<int16_t>(item->data(Qt::UserRole).toInt()) : 0;
  }
  static QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  }

  // The order follows the way the boxes depend on each other: the element sets the line, the
  // spectrometer refills the crystal box, and only then is the crystal typed. Typed earlier, the
  // crystal could be overwritten.
  void Fill(const Entry& e) {
    Type(form->ComboElement(), e.element);
    Type(form->ComboMotor(), e.motor);
    Type(form->ComboCrystal(), e.crystal);
    Type(form->TextKilovolts(), e.kilovolts);
    PickStandard(form->ListStandard(), e.standard);
    Type(form->ComboFitElement1(), e.fit1);
    Type(form->TextFitIntensity1(), e.intensity1);
    PickStandard(form->ListFitStandard1(), e.standard1);
    Type(form->ComboFitElement2(), e.fit2);
    Type(form->TextFitIntensity2(), e.intensity2);
    PickStandard(form->ListFitStandard2(), e.standard2);
  }
  void Add(const Entry& e) {
    Fill(e);
    QTest::mouseClick(form->CommandAdd(), Qt::LeftButton);
  }

  // Added to failed checks so that the report shows which messages came up.
  std::string Boxes() const {
    std::string text;
    for (const RecordedBox& b : ui.boxes) text += b.title + ": " + b.text + "\n";
    return text;
  }

  // Declared before the form, which is built on it; members are destroyed in reverse order, so the
  // form is gone before its presenter.
  VirtualPresenter presenter{engine};
  std::unique_ptr<FormVIRTUAL> form;

 private:
  VirtualRecord m_virtual;
};

// Ar ka on spectrometer 2 (PET) at 15 kV, between pure Cl and pure K.
const Entry kArgon = {"Ar", " 2", "PET", "15", 18, "Cl", "100", 17, "K", "140", 19};

TEST_F(FormVIRTUALTest, LoadsTheCaptionsListsAndPresets) {
  // SetUp left 0 before reading the run back, so this 5 comes from the file.
  ASSERT_EQ(RunState().NumberOfTunableSpecs, 5) << "the run's tunable spectrometers";
  Open();
  EXPECT_EQ(form->windowTitle(), "Virtual Standards");
  EXPECT_EQ(form->objectName(), "FormVIRTUAL");
  EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint) << "no control box";
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(form->FrameVirtual()->title(), "Virtual Element/Spectrometer Parameters");
  EXPECT_EQ(form->FrameFit()->title(), "Fit Elements, Intensities and Standards");
  EXPECT_EQ(form->FrameCurrent()->title(), "Current Virtual Standards");
  EXPECT_EQ(form->CommandAdd()->text(), "Add");
  EXPECT_EQ(form->CommandDelete()->text(), "Delete");
  EXPECT_EQ(form->CommandClose()->text(), "Close");

  // Each box and list under its caption.
  const std::pair<const char*, QWidget*> captions[] = {
      {"Element", form->ComboElement()},
      {"X-Ray Line", form->ComboXRay()},
      {"Spectrometer", form->ComboMotor()},
      {"Crystal", form->ComboCrystal()},
      {"Virtual Standard", form->ListStandard()},
      {"Kilovolts", form->TextKilovolts()},
      {"Element 1", form->ComboFitElement1()},
      {"Intensity 1 (cps/nA)", form->TextFitIntensity1()},
      {"Element 2", form->ComboFitElement2()},
      {"Intensity 2 (cps/nA)", form->TextFitIntensity2()},
      {"Standard 1", form->ListFitStandard1()},
      {"Standard 2", form->ListFitStandard2()},
  };
  for (const auto& [caption, control] : captions) {
    const QLabel* label = nullptr;
    // The whole caption has to match, so "Element" does not also find "Element 1" or "Element 2".
    for (const QLabel* l : form->findChildren<QLabel*>())
      if (l->text() == caption) label = l;
    ASSERT_NE(label, nullptr) << caption;
    // The buddy ties a caption to its control, which also shows that the captions were not swapped
    // between the two fit columns.
    EXPECT_EQ(label->buddy(), control) << caption;
  }
  int notes = 0;
  for (const QLabel* l : form->findChildren<QLabel*>())
    notes += l->text().startsWith(
                 "Enter the virtual element, x-ray, spectrometer, crystal and "
                 "standard that you would like to create an interpolated "
                 "intensity for.") ||
             l->text().startsWith(
                 "Enter element symbols and intensities (in cps/nA) for fit "
                 "calculations that are on both sides");
  // Each label adds 0 or 1, so both notes must be present, and neither twice.
  EXPECT_EQ(notes, 2);

  // The element boxes offer the 100 symbols, the line box the six lines,
  // the spectrometer box the five tunable spectrometers.
  for (const QComboBox* box :
       {form->ComboElement(), form->ComboFitElement1(), form->ComboFitElement2()}) {
    // Entries stand in order of atomic number, starting at row 0: iron, number 26, is at 25 and
    // fermium, number 100, at 99.
    ASSERT_EQ(box->count(), 100);
    EXPECT_EQ(box->itemText(0), "h");
    EXPECT_EQ(box->itemText(25), "fe");
    EXPECT_EQ(box->itemText(99), "fm");
  }
  EXPECT_EQ(Items(form->ComboXRay()), (QStringList{"ka", "kb", "la", "lb", "ma", "mb"}));
  EXPECT_EQ(Items(form->ComboMotor()), (QStringList{" 1", " 2", " 3", " 4", " 5"}));

  // The presets: argon between chlorine and potassium on spectrometer 1 at
  // the run's 15 kV, the index's second standard for the virtual element and
  // its first and third for the fit elements.
  EXPECT_EQ(form->ComboElement()->currentText(), "Ar");
  EXPECT_EQ(form->ComboXRay()->currentText(), "ka") << "argon's line";
  EXPECT_EQ(form->ComboMotor()->currentText(), " 1");
  EXPECT_EQ(Items(form->ComboCrystal()), (QStringList{"TAP", "LDE1", "LDE3"}));
  // Argon's default crystal is PET, which this spectrometer does not offer, so the box is left
  // empty. Until it is filled or the spectrometer changed, Close refuses the dialog.
  EXPECT_EQ(form->ComboCrystal()->currentText(), "") << "spectrometer 1 has no PET";
  EXPECT_EQ(ParseNumber(form->TextKilovolts()->text().toStdString()), 15.0);
  EXPECT_EQ(form->ComboFitElement1()->currentText(), "Cl");
  EXPECT_EQ(form->ComboFitElement2()->currentText(), "K");
  EXPECT_EQ(Selected(form->ListStandard()), 18);
  EXPECT_EQ(Selected(form->ListFitStandard1()), 17);
  EXPECT_EQ(Selected(form->ListFitStandard2()), 19);
  // The lists are sorted by their text: the number right-aligned in four.
  ASSERT_EQ(form->ListStandard()->count(), 4 + static_cast<int>(LineStandards().size()));
  // Sorting by text gives the order of the numbers only because they are padded to equal width.
  EXPECT_EQ(form->ListStandard()->item(0)->text(), "  17 Chlorine");
  EXPECT_EQ(form->ListStandard()->item(4)->text(), "  22 Ti metal");
  EXPECT_EQ(form->ListVirtual()->count(), 0);
  EXPECT_TRUE(ui.boxes.empty()) << Boxes();
}

// One element typed on one spectrometer, with the line and crystal expected to follow from it.
struct DefaultCase {
  const char* name;
  const char* motor;
  const char* typedLine;  // the line box's text before the element is typed
  const char* element;
  const char* line;     // the element's default line (ELEMENTS.DAT)
  const char* crystal;  // the crystal box afterwards
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; failures then print the case's name instead of its raw bytes.
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.name; }

class ElementBox : public FormVIRTUALTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(ElementBox, GivesTheElementsDefaultLineAndCrystal) {
  const DefaultCase& c = GetParam();
  Open();
  Type(form->ComboMotor(), c.motor);
  // Leaves an old line in the box to be overwritten and clears the crystal, so that neither
  // expected value can be a leftover from the presets.
  form->ComboXRay()->setEditText(c.typedLine);
  form->ComboCrystal()->setEditText("");
  // Half-typed symbols can be elements themselves: "Ba" passes through "B" and "Fe" through "F".
  // The line of the last full symbol has to win.
  Type(form->ComboElement(), c.element);
  EXPECT_EQ(form->ComboXRay()->currentText(), c.line);
  // The crystal follows the spectrometer box: choosing the spectrometer
  // again gives the element's default crystal where the spectrometer has it.
  Type(form->ComboMotor(), c.motor);
  EXPECT_EQ(form->ComboCrystal()->currentText(), c.crystal);
  EXPECT_TRUE(ui.boxes.empty()) << Boxes();
}

// Spectrometer 2 holds LIF and PET, 1 holds TAP, LDE1 and LDE3 (SCALERS.DAT).
const DefaultCase kDefaultCases[] = {
    {"FeOnSpectrometer2", " 2", "", "Fe", "ka", "LIF"},
    {"BaOverATypedLine", " 2", "ma", "Ba", "la", "PET"},
    {"WOnSpectrometer3", " 3", "ka", "W", "ma", "PET"},
    {"FeWithoutItsCrystal", " 1", "", "Fe", "ka", ""},
};
INSTANTIATE_TEST_SUITE_P(Cases, ElementBox, ::testing::ValuesIn(kDefaultCases),
                         NameBy([](const DefaultCase& c) { return c.name; }));

TEST_F(FormVIRTUALTest, TheSpectrometerBoxOffersItsCrystals) {
  Open();
  Type(form->ComboElement(), "Fe");
  Type(form->ComboMotor(), " 2");
  EXPECT_EQ(Items(form->ComboCrystal()), (QStringList{"LIF", "PET"}));
  EXPECT_EQ(form->ComboCrystal()->currentText(), "LIF");
  Type(form->ComboMotor(), " 5");
  EXPECT_EQ(Items(form->ComboCrystal()), (QStringList{"TAP", "LDE2"}));
  // LIF was chosen on spectrometer 2 and is not among the crystals of spectrometer 5. Refilling
  // the list leaves the text alone.
  EXPECT_EQ(form->ComboCrystal()->currentText(), "LIF") << "the box keeps a text it cannot offer";
}

// One complete entry together with the intensity it should be stored with.
struct AddCase {
  const char* name;
  Entry entry;
  float intensity;  // cps/nA, by hand
};
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

class AddButton : public FormVIRTUALTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddButton, StoresTheInterpolatedIntensity) {
  const AddCase& c = GetParam();
  Open();
  Add(c.entry);
  ASSERT_TRUE(ui.boxes.empty()) << Boxes();

  // Every standard is a pure element, so every k-ratio is 1 and the
  // intensity is the linear interpolation in atomic number.
  VirtualRecord stored;
  // These six fields identify the stored row: element, line, spectrometer, crystal, kilovolts and
  // standard. DataVirtualGet looks the row up by them and fills in the intensities, k-ratios and
  // fit elements checked below.
  stored.VirElement = 18;
  stored.VirXray = 1;
  stored.VirMotor = 2;
  stored.VirCrystal = 2;  // PET, spectrometer 2's second crystal
  stored.VirKilovolts = 15;
  stored.VirStandard = 18;
  DataVirtualGet(stored);
  // The tolerance grows with the value: for 120 it is 0.0012.
  EXPECT_NEAR(stored.VirIntensity, c.intensity, 1e-5 * c.intensity);
  EXPECT_NEAR(stored.VirKRatio, 1.0f, 1e-6f);
  EXPECT_NEAR(stored.VirFitKRatio1, 1.0f, 1e-6f);
  EXPECT_NEAR(stored.VirFitKRatio2, 1.0f, 1e-6f);
  EXPECT_EQ(stored.VirFitElement1, 17);
  EXPECT_EQ(stored.VirFitStandard2, c.entry.standard2);

  // The list shows the stored row.
  ASSERT_EQ(form->ListVirtual()->count(), 1);
  // The line gives element, x-ray, spectrometer, crystal, standard and kilovolts, then the fits.
  // Only the beginning and the unit at the end are compared, which leaves the number format free.
  const std::string head = "Ar ka 2 PET 18 15   Fit1: Cl 17 ";
  EXPECT_EQ(form->ListVirtual()->item(0)->text().toStdString().substr(0, head.size()), head);
  EXPECT_TRUE(form->ListVirtual()->item(0)->text().endsWith(" cps/nA"));
}

// 100 + (140 - 100) x (18 - 17) / (19 - 17) = 120;
// 100 + (190 - 100) x (18 - 17) / (20 - 17) = 130.
const AddCase kAddCases[] = {
    {"BetweenClAndK", kArgon, 120.0f},
    {"BetweenClAndCa", {"Ar", " 2", "PET", "15", 18, "Cl", "100", 17, "Ca", "190", 20}, 130.0f},
};
INSTANTIATE_TEST_SUITE_P(Cases, AddButton, ::testing::ValuesIn(kAddCases),
                         NameBy([](const AddCase& c) { return c.name; }));

TEST_F(FormVIRTUALTest, AddRefusesAndKeepsTheDialogAsItWas) {
  Open();
  Entry same = kArgon;
  // Both fit elements are now chlorine, number 17. The interpolation divides by the difference of
  // the two atomic numbers, which would be 0.
  same.fit2 = "Cl";
  Add(same);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "VirtualCreate");
  EXPECT_EQ(ui.boxes[0].text, "Fit elements are the same");
  // The refusal comes before anything is stored, so the list stays empty as well.
  EXPECT_EQ(form->ListVirtual()->count(), 0);
  EXPECT_EQ(form->ComboFitElement2()->currentText(), "Cl") << "the controls stay as typed";
  EXPECT_TRUE(form->isVisible());
}

// The user's answer to the question and the number of lines it should leave out of two.
struct DeleteCase {
  const char* name;
  Answer answer;
  int left;  // stored lines afterwards
};
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteButton : public FormVIRTUALTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteButton, DeletesTheSelectedLineWhenTheUserAgrees) {
  const DeleteCase& c = GetParam();
  Open();
  Add(kArgon);
  // Differs from argon in element, spectrometer and standards, so it is stored as a second row and
  // does not replace the first.
  Entry potassium = {"K", " 3", "PET", "15", 19, "Ar", "50", 18, "Ca", "70", 20};
  Add(potassium);
  ASSERT_TRUE(ui.boxes.empty()) << Boxes();
  ASSERT_EQ(form->ListVirtual()->count(), 2);

  // A click on the first line shows it in the boxes.
  Type(form->ComboElement(), "Fe");
  Type(form->TextFitIntensity1(), "1");
  Click(form->ListVirtual(), 0);
  EXPECT_EQ(form->ComboElement()->currentText(), "Ar");
  EXPECT_EQ(ParseNumber(form->TextFitIntensity1()->text().toStdString()), 100.0);
  EXPECT_EQ(ParseNumber(form->TextFitIntensity2()->text().toStdString()), 140.0);
  EXPECT_EQ(form->ComboMotor()->currentText(), " 2");
  EXPECT_EQ(Selected(form->ListFitStandard2()), 19);
  Linger();

  // The answer is queued before the click, because the recorder has to reply while the question is
  // being asked.
  ui.answers.push_back(c.answer);
  QTest::mouseClick(form->CommandDelete(), Qt::LeftButton);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].title, "VirtualDelete");
  EXPECT_EQ(ui.questions[0].text,
            "Are you sure you want to delete the selected virtual standard intensity "
            "calculation?");
  EXPECT_EQ(ui.questions[0].kind, MsgKind::Question);
  EXPECT_EQ(ui.questionButtons[0], Buttons::OKCancel);
  ASSERT_EQ(ui.defaultButtons.size(), 1u);
  EXPECT_EQ(ui.defaultButtons[0], Answer::Cancel) << "Enter must not delete";
  ASSERT_EQ(form->ListVirtual()->count(), c.left);
  // Argon's was the first line, so after OK the potassium line moves up; after Cancel argon is
  // still first.
  EXPECT_TRUE(form->ListVirtual()->item(0)->text().startsWith(c.left == 1 ? "K ka" : "Ar ka"));
  EXPECT_TRUE(form->ListVirtual()->selectedItems().empty()) << "the list was filled again";
  EXPECT_TRUE(ui.boxes.empty()) << Boxes();
}

const DeleteCase kDeleteCases[] = {
    {"OK", Answer::OK, 1},
    {"Cancel", Answer::Cancel, 2},
};
INSTANTIATE_TEST_SUITE_P(Cases, DeleteButton, ::testing::ValuesIn(kDeleteCases),
                         NameBy([](const DeleteCase& c) { return c.name; }));

TEST_F(FormVIRTUALTest, DeleteWithoutASelectionAsksNothing) {
  Open();
  Add(kArgon);
  ASSERT_EQ(form->ListVirtual()->count(), 1);
  // The list may still have a current row after this; Delete must go by the selection, or it would
  // ask about a line that is not highlighted.
  form->ListVirtual()->clearSelection();
  QTest::mouseClick(form->CommandDelete(), Qt::LeftButton);
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_EQ(form->ListVirtual()->count(), 1);
}

// A stored row of argon's condition (Ar ka, spectrometer 2, PET, 15 kV)
// for the element, between Cl (standard 17) and Ca (standard 20). A fit
// intensity of 0 makes a row that cannot be read back from its line.
VirtualRecord StoredRow(int16_t element, int16_t standard, float intensity1) {
  // Builds the record directly, so it can hold what the dialog's own checks might not let through,
  // such as an intensity of 0 or a standard that is not in the index.
  VirtualRecord v;
  v.VirElement = element;
  v.VirXray = 1;
  v.VirMotor = 2;
  v.VirCrystal = 2;
  v.VirKilovolts = 15;
  v.VirStandard = standard;
  v.VirFitElement1 = 17;
  v.VirFitStandard1 = 17;
  v.VirFitIntensity1 = intensity1;
  v.VirFitElement2 = 20;
  v.VirFitStandard2 = 20;
  v.VirFitIntensity2 = 140;
  return v;
}

// Row 0 has a fit intensity of 0 and raises a message whenever it is read; row 1 can be read. The
// number of boxes therefore counts the reads of row 0, and shows that one click does not read it
// twice.
TEST_F(FormVIRTUALTest, AStoredLineIsReadOncePerClickOrKey) {
  DataVirtualSave(StoredRow(18, 18, 0));
  DataVirtualSave(StoredRow(19, 19, 100));
  Open();
  ASSERT_EQ(form->ListVirtual()->count(), 2);
  EXPECT_EQ(form->ListVirtual()->currentRow(), 1) << "the last line selected on loading";
  EXPECT_EQ(form->ComboElement()->currentText(), "K") << "and read into the boxes";
  EXPECT_EQ(Selected(form->ListFitStandard2()), 20);
  EXPECT_TRUE(ui.boxes.empty()) << Boxes();

  Click(form->ListVirtual(), 0);
  ASSERT_EQ(ui.boxes.size(), 1u) << Boxes();
  EXPECT_EQ(ui.boxes[0].title, "VirtualParse");
  EXPECT_EQ(ui.boxes[0].text, "Virtual fit intensity was invalid- unable to load");
  Click(form->ListVirtual(), 0);
  EXPECT_EQ(ui.boxes.size(), 2u) << "a click on the selected line reads it again";
  // Moving down reads the good line, so the count stays at 2; moving back up reads the bad one
  // again and makes it 3.
  QTest::keyClick(form->ListVirtual(), Qt::Key_Down);
  EXPECT_EQ(ui.boxes.size(), 2u) << Boxes();
  EXPECT_EQ(form->ComboElement()->currentText(), "K");
  QTest::keyClick(form->ListVirtual(), Qt::Key_Up);
  EXPECT_EQ(ui.boxes.size(), 3u) << Boxes();
}

TEST_F(FormVIRTUALTest, AnUnreadableLastLineIsShownAndTheDialogOpens) {
  DataVirtualSave(StoredRow(18, 18, 0));
  bool shown = false;
  // Queued ahead of ShowVirtualDialog, which returns only when the dialog is closed; the zero
  // timer runs as soon as the dialog's event loop does.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<FormVIRTUAL*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = true;
    EXPECT_EQ(dialog->ListVirtual()->count(), 1);
    EXPECT_EQ(dialog->ComboElement()->currentText(), "Ar") << "the presets";
    // Ends the dialog directly. The Close button would refuse, because the presets leave the
    // crystal box empty on spectrometer 1.
    dialog->accept();
  });
  ShowVirtualDialog(nullptr, engine);
  EXPECT_TRUE(shown);
  ASSERT_EQ(ui.boxes.size(), 1u) << Boxes();
  EXPECT_EQ(ui.boxes[0].title, "VirtualParse");
}

TEST_F(FormVIRTUALTest, AStandardTheIndexLacksLeavesItsListAsItWas) {
  DataVirtualSave(StoredRow(19, 99, 100));
  Open();
  EXPECT_EQ(form->ComboElement()->currentText(), "K");
  // On opening, the stored line is read into the boxes, but its standard 99 is not in the list, so
  // nothing there gets selected. The fit standard 17 is in the index and is.
  EXPECT_EQ(Selected(form->ListStandard()), 0) << "nothing selected yet";
  EXPECT_EQ(Selected(form->ListFitStandard1()), 17);
  // Selects other standards in both lists, so that the click shows which of them the line
  // replaces: 19 gives way to 17, while 18 stays because 99 cannot be found.
  PickStandard(form->ListStandard(), 18);
  PickStandard(form->ListFitStandard1(), 19);
  Click(form->ListVirtual(), 0);
  EXPECT_EQ(Selected(form->ListStandard()), 18) << "standard 99 is not in the index";
  EXPECT_EQ(Selected(form->ListFitStandard1()), 17) << "the line's fit standard";
  EXPECT_TRUE(ui.boxes.empty()) << Boxes();
}

TEST_F(FormVIRTUALTest, CloseOnlyWhenTheControlsPass) {
  Open();
  // The presets leave the crystal box empty on spectrometer 1.
  QTest::mouseClick(form->CommandClose(), Qt::LeftButton);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "VirtualSave");
  EXPECT_EQ(ui.boxes[0].text, "Invalid crystal or crystal not available for this spectrometer");
  EXPECT_TRUE(form->isVisible());

  // Fills in everything needed, PET included, so that the kilovolts are the only thing left to
  // refuse.
  Fill(kArgon);
  Type(form->TextKilovolts(), "60");
  QTest::mouseClick(form->CommandClose(), Qt::LeftButton);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].text, "Invalid kilovolts");
  // A dialog normally closes on Escape. Here that would get round the checks that Close makes.
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_TRUE(form->isVisible()) << "Escape does not close it";

  // 60 was refused above and 1 is accepted, so 1 still belongs to the valid range.
  Type(form->TextKilovolts(), "1");
  // In a dialog Return normally presses the default button, which could add a row or close the
  // window while the user is still typing.
  QTest::keyClick(form->TextKilovolts(), Qt::Key_Return);
  EXPECT_TRUE(form->isVisible()) << "Enter presses no button";
  QTest::mouseClick(form->CommandClose(), Qt::LeftButton);
  EXPECT_EQ(ui.boxes.size(), 2u) << Boxes();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Accepted);
  // The record keeps what Close stored, for the next opening.
  EXPECT_EQ(Virtual().CurrentVirtual.VirKilovolts, 1.0f);
  // The whole entry was stored, not only the corrected kilovolts: the spectrometer went from the
  // preset 1 to 2.
  EXPECT_EQ(Virtual().CurrentVirtual.VirMotor, 2);
  EXPECT_EQ(ui.questions.size(), 0u);
}

TEST_F(FormVIRTUALTest, ANumberBoxSelectsItsTextOnEntry) {
  Open();
  form->activateWindow();
  // Without an active window no focus event would arrive and the text would stay unselected.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  for (QLineEdit* box :
       {form->TextKilovolts(), form->TextFitIntensity1(), form->TextFitIntensity2()}) {
    box->setText("123");
    // Each box starts unselected and without focus, so the selection found afterwards comes from
    // the click that enters it.
    box->deselect();
    form->CommandClose()->setFocus();
    QTest::mouseClick(box, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(box->selectedText(), "123") << box->objectName().toStdString();
  }
}

TEST_F(FormVIRTUALTest, ShowVirtualDialogIsModalUntilClose) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* shown = qobject_cast<FormVIRTUAL*>(QApplication::activeModalWidget());
    ASSERT_NE(shown, nullptr);
    seen = true;
    // Typing the spectrometer also fills the crystal box with PET, and with that Close accepts the
    // presets.
    Type(shown->ComboMotor(), " 2");  // argon's PET
    QTest::mouseClick(shown->CommandClose(), Qt::LeftButton);
  });
  ShowVirtualDialog(nullptr, engine);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(ui.boxes.empty()) << Boxes();
  // PET is the second crystal of spectrometer 2, and crystals are stored by their position counted
  // from 1.
  EXPECT_EQ(Virtual().CurrentVirtual.VirCrystal, 2);
}

// A run the dialog must not open for, with the message that says why.
struct RefusalCase {
  const char* name;
  float version;  // of the run's file
  int16_t tunable;
  const char* refusal;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusedRun : public FormVIRTUALTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedRun, ShowsNoDialog) {
  const RefusalCase& c = GetParam();
  {
    // Written and closed in a scope of its own, so the file is complete and released before
    // OpenRun opens it again.
    FixtureRun run(folder.Path("old.MDB"), c.version);
    run.Close();
  }
  OpenRun(folder.Path("old.MDB"));
  DataRun(1);
  // Set after DataRun, which would otherwise put the run's own count back. In the version case it
  // is 5, so the old file alone causes the refusal.
  RunState().NumberOfTunableSpecs = c.tunable;
  bool shown = false;
  // Does nothing when the refusal works. Should a dialog appear after all, hiding it ends its
  // event loop, and the test fails instead of hanging.
  QTimer::singleShot(0, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      shown = true;
      w->hide();
    }
  });
  ShowVirtualDialog(nullptr, engine);
  // With no dialog there was no event loop to run the timer, so it is run here while shown still
  // exists.
  QApplication::processEvents();
  EXPECT_FALSE(shown);
  ASSERT_EQ(ui.boxes.size(), 1u) << Boxes();
  EXPECT_EQ(ui.boxes[0].title, "VirtualLoad");
  EXPECT_EQ(ui.boxes[0].text, c.refusal);
}

// The versions lie on either side of the limit: 5.36 is too old, while 5.37 passes that check and
// is refused for its 0 spectrometers.
const RefusalCase kRefusalCases[] = {
    {"Version536", 5.36f, 5,
     "Data file version number is too old for this feature. Create a new file and try again."},
    {"NoTunableSpectrometers", 5.37f, 0, "No tunable spectrometers present"},
};
INSTANTIATE_TEST_SUITE_P(Cases, RefusedRun, ::testing::ValuesIn(kRefusalCases),
                         NameBy([](const RefusalCase& c) { return c.name; }));

}  // namespace
}  // namespace orvane::test
