/*
 * Shows the window for virtual standards and passes values between its controls and a
 * VirtualPresenter, which holds the data and does the work. The constructor builds three frames,
 * connects the signals to presenter calls wrapped in Run, and fills the window through Show. Show
 * copies the presenter's lists, texts and selections into the controls with signals blocked;
 * Collect copies them back, so the two must cover the same fields. A standard list keeps each
 * standard's number as item data, with 0 standing for no selection, while the list of stored lines
 * is addressed by row, with -1 for none.
 */
#include "forms/form_virtual.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "common/error.h"
#include "common/ui.h"
#include "forms/dialog_helpers.h"
#include "forms/window_helpers.h"

namespace orvane {

namespace {

// toStdString gives UTF-8, so a character outside ASCII takes more than one byte in the result.
std::string S(const QString& s) { return s.toStdString(); }

QStringList Strings(const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& item : items) list << Q(item);
  return list;
}

// An editable combo box: it takes what is typed as it stands (no entry
// added, nothing completed) and reports every change of its text.
QComboBox* Combo(const char* name, int characters, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);
  combo->setMaxVisibleItems(16);
  // The width is measured in zeros of the box's own font, so it follows the font size: 3
  // characters give three zeros plus 40 pixels.
  combo->setMinimumWidth(QFontMetrics(combo->font()).horizontalAdvance(QString(characters, '0')) +
                         40);
  return combo;
}

QLineEdit* TextBox(const char* name, QWidget* parent) {
  auto* text = new QLineEdit(parent);
  text->setObjectName(name);
  text->setMinimumWidth(QFontMetrics(text->font()).horizontalAdvance(QString(9, '0')));
  return text;
}

// The buddy link lets a shortcut marked with & in the caption move the focus to the box.
QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

// Word wrap keeps a long sentence from forcing its frame as wide as the whole text.
QLabel* Note(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

// The lists show numbers right-aligned in their texts: a fixed-pitch font
// keeps them in a column.
QListWidget* List(const char* name, int characters, int lines, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The metrics must be taken after setFont, or the minimum size would be worked out for the
  // proportional font. ListStandard, for example, asks for 36 characters by 8 lines.
  const QFontMetrics metrics(list->font());
  list->setMinimumSize(metrics.horizontalAdvance(QString(characters, '0')) + 24,
                       metrics.height() * lines + 8);
  return list;
}

// The items only when they changed (refilling would lose the scroll
// position), then the text.
void ShowCombo(QComboBox* combo, const std::vector<std::string>& items, const std::string& text) {
  const QStringList wanted = Strings(items);
  QStringList held;
  for (int i = 0; i < combo->count(); ++i) held << combo->itemText(i);
  // The comparison covers order as well as content, so the same entries in another order also
  // refill the box.
  if (held != wanted) {
    combo->clear();
    combo->addItems(wanted);
  }
  // The index goes first because setting it replaces the edit text. A text that is not among the
  // entries gives index -1, which empties the box, and setEditText then puts the text back; done
  // the other way round, a typed value outside the list would be lost.
  combo->setCurrentIndex(static_cast<int>(wanted.indexOf(Q(text))));
  combo->setEditText(Q(text));
}

// The entries with their item data, again only when they changed.
void ShowItems(QListWidget* list, const std::vector<VirtualStandardItem>& items) {
  // The counts are compared first, so the loop never reads past the end of items. It stops at the
  // first entry whose text or number differs, and a changed number alone is enough to refill the
  // list.
  bool same = list->count() == static_cast<int>(items.size());
  for (int i = 0; same && i < list->count(); ++i)
    same = list->item(i)->text() == Q(items[static_cast<std::size_t>(i)].first) &&
           list->item(i)->data(Qt::UserRole).toInt() == items[static_cast<std::size_t>(i)].second;
  if (same) return;
  list->clear();
  for (const auto& [text, n] : items) {
    // Passing the list to the constructor appends the item and makes the list its owner, so
    // nothing here deletes it.
    auto* item = new QListWidgetItem(Q(text), list);
    item->setData(Qt::UserRole, n);
  }
}

// Selects row, nothing for -1.
void Select(QListWidget* list, int row) {
  // The current row and the selection are separate in Qt, so both are cleared; otherwise a row
  // outside the list would leave the old entry in force.
  list->setCurrentRow(-1);
  list->clearSelection();
  if (row < 0 || row >= list->count()) return;
  list->setCurrentRow(row);
  list->scrollToItem(list->item(row));
}

// A standard list: the first entry of the number selected, nothing for 0.
void ShowStandards(QListWidget* list, const std::vector<VirtualStandardItem>& items,
                   int16_t number) {
  ShowItems(list, items);
  int row = -1;
  // The test on row ends the search at the first match: for entries numbered 12, 40, 40 and number
  // 40, row becomes 1. Number 0 skips the loop, so row stays -1 and Select clears the list.
  for (int i = 0; row < 0 && number != 0 && i < list->count(); ++i)
    if (list->item(i)->data(Qt::UserRole).toInt() == number) row = i;
  Select(list, row);
}

// An item can be current, holding the keyboard focus, without being selected. Such an item counts
// as no choice and gives -1.
int SelectedRow(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  return item && item->isSelected() ? list->row(item) : -1;
}

// The reverse of ShowStandards: the number stored with the selected entry, or 0 when none is
// selected.
int16_t SelectedStandard(const QListWidget* list) {
  const int row = SelectedRow(list);
  return row < 0 ? int16_t{0} : static_cast<int16_t>(list->item(row)->data(Qt::UserRole).toInt());
}

}  // namespace

FormVIRTUAL::FormVIRTUAL(VirtualPresenter& presenter, QWidget* parent)
    : PresenterDialog(parent), m_presenter(presenter) {
  LoadFixedDialog(this, "FormVIRTUAL", "Virtual Standards", "FormVIRTUAL");

  // The virtual element's condition and standard.
  m_frameVirtual = new QGroupBox("Virtual Element/Spectrometer Parameters", this);
  m_element = Combo("ComboElement", 3, m_frameVirtual);
  m_xray = Combo("ComboXRay", 3, m_frameVirtual);
  m_motor = Combo("ComboMotor", 3, m_frameVirtual);
  m_crystal = Combo("ComboCrystal", 6, m_frameVirtual);
  m_kilovolts = TextBox("TextKilovolts", m_frameVirtual);
  m_standard = List("ListStandard", 36, 8, m_frameVirtual);
  auto* virtualGrid = new QGridLayout(m_frameVirtual);
  virtualGrid->setHorizontalSpacing(10);
  virtualGrid->setVerticalSpacing(4);
  const std::pair<const char*, QWidget*> virtualBoxes[] = {{"Element", m_element},
                                                           {"X-Ray Line", m_xray},
                                                           {"Spectrometer", m_motor},
                                                           {"Crystal", m_crystal},
                                                           {"Kilovolts", m_kilovolts}};
  // The loop leaves column at 5, the number of boxes, and the note, the caption and the list below
  // use it as their span. A box added to the table widens them with it.
  int column = 0;
  for (const auto& [caption, box] : virtualBoxes) {
    virtualGrid->addWidget(Caption(caption, box, m_frameVirtual), 0, column);
    virtualGrid->addWidget(box, 1, column++);
  }
  virtualGrid->addWidget(Note("Enter the virtual element, x-ray, spectrometer, crystal and "
                              "standard that you would like to create an interpolated intensity "
                              "for.",
                              m_frameVirtual),
                         2, 0, 1, column);
  // Row 3 holds no widget; its minimum height is the gap between the note and the list caption.
  virtualGrid->setRowMinimumHeight(3, 4);
  virtualGrid->addWidget(Caption("Virtual Standard", m_standard, m_frameVirtual), 4, 0, 1, column);
  virtualGrid->addWidget(m_standard, 5, 0, 1, column);
  virtualGrid->setRowStretch(5, 1);

  // The two fit elements around it.
  m_frameFit = new QGroupBox("Fit Elements, Intensities and Standards", this);
  m_fitElement1 = Combo("ComboFitElement1", 3, m_frameFit);
  m_fitIntensity1 = TextBox("TextFitIntensity1", m_frameFit);
  m_fitElement2 = Combo("ComboFitElement2", 3, m_frameFit);
  m_fitIntensity2 = TextBox("TextFitIntensity2", m_frameFit);
  m_fitStandard1 = List("ListFitStandard1", 28, 8, m_frameFit);
  m_fitStandard2 = List("ListFitStandard2", 28, 8, m_frameFit);
  m_add = CommandButton("Add", "CommandAdd", m_frameFit);
  auto* fitGrid = new QGridLayout(m_frameFit);
  fitGrid->setHorizontalSpacing(10);
  fitGrid->setVerticalSpacing(4);
  const std::pair<const char*, QWidget*> fitBoxes[] = {{"Element 1", m_fitElement1},
                                                       {"Intensity 1 (cps/nA)", m_fitIntensity1},
                                                       {"Element 2", m_fitElement2},
                                                       {"Intensity 2 (cps/nA)", m_fitIntensity2}};
  // Starts again at 0 for the second grid. The spans below are written out as 2 and 4, so they
  // must be changed by hand if fitBoxes gets another entry.
  column = 0;
  for (const auto& [caption, box] : fitBoxes) {
    fitGrid->addWidget(Caption(caption, box, m_frameFit), 0, column);
    fitGrid->addWidget(box, 1, column++);
  }
  fitGrid->setRowMinimumHeight(2, 4);
  // Each list spans two columns, which puts Standard 1 under Element 1 and Intensity 1, and
  // Standard 2 under the second pair.
  fitGrid->addWidget(Caption("Standard 1", m_fitStandard1, m_frameFit), 3, 0, 1, 2);
  fitGrid->addWidget(Caption("Standard 2", m_fitStandard2, m_frameFit), 3, 2, 1, 2);
  fitGrid->addWidget(m_fitStandard1, 4, 0, 1, 2);
  fitGrid->addWidget(m_fitStandard2, 4, 2, 1, 2);
  fitGrid->setRowStretch(4, 1);
  fitGrid->addWidget(
      Note("Enter element symbols and intensities (in cps/nA) for fit calculations that are on "
           "both sides (in spectrometer unit space) of the virtual element. The intensities "
           "should be measured on the same spectrometer and crystal (and keV) combination as the "
           "unknown measurements for best interpolation results.",
           m_frameFit),
      5, 0, 1, 4);
  fitGrid->addLayout(ButtonRow({m_add}), 6, 0, 1, 4);

  // The virtual standards stored in the run.
  m_frameCurrent = new QGroupBox("Current Virtual Standards", this);
  m_list = List("ListVirtual", 96, 6, m_frameCurrent);
  m_delete = CommandButton("Delete", "CommandDelete", m_frameCurrent);
  auto* currentRow = new QHBoxLayout(m_frameCurrent);
  currentRow->setSpacing(10);
  currentRow->addWidget(m_list, 1);
  currentRow->addLayout(ButtonColumn({m_delete}));

  m_close = CommandButton("Close", "CommandClose", this);

  auto* frames = new QHBoxLayout;
  frames->setSpacing(10);
  frames->addWidget(m_frameVirtual);
  frames->addWidget(m_frameFit);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(10);
  layout->addLayout(frames);
  layout->addWidget(m_frameCurrent);
  layout->addLayout(ButtonRow({m_close}));
  // No default button: Enter in a box presses none of them.
  for (QPushButton* b : {m_add, m_delete, m_close}) b->setDefault(false);

  // The boxes' change events.
  connect(m_element, &QComboBox::editTextChanged, this,
          [this] { Run([this] { m_presenter.ElementChanged(); }); });
  connect(m_motor, &QComboBox::editTextChanged, this,
          [this] { Run([this] { m_presenter.MotorChanged(); }); });
  // A click on a stored line, also on the line already selected; a new
  // line chosen by the keyboard counts as a click.
  connect(m_list, &QListWidget::itemClicked, this,
          [this] { Run([this] { m_presenter.VirtualClicked(); }); });
  // A mouse press changes the current row while the button is still down, and itemClicked follows
  // on release; the button test leaves that case to itemClicked, so one click does not run
  // VirtualClicked twice. Row -1, sent when the list loses its current row, is not a choice.
  connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && QApplication::mouseButtons() == Qt::NoButton)
      Run([this] { m_presenter.VirtualClicked(); });
  });
  connect(m_add, &QPushButton::clicked, this, [this] { Run([this] { m_presenter.Add(); }); });
  connect(m_delete, &QPushButton::clicked, this, [this] { Run([this] { m_presenter.Delete(); }); });
  connect(m_close, &QPushButton::clicked, this, [this] {
    // The dialog ends only if Run returns true for the presenter's Close; otherwise it stays open
    // with its entries.
    if (Run([this] { m_presenter.Close(); })) accept();
  });
  for (QLineEdit* text : {m_kilovolts, m_fitIntensity1, m_fitIntensity2})
    text->installEventFilter(this);

  // The signals are already connected here, so the first filling relies on the blockers in Show to
  // keep the handlers quiet.
  Show();
  FinishFixedDialog(this, layout);
}

void FormVIRTUAL::Show() {
  const VirtualPresenter& p = m_presenter;
  const VirtualControls& c = p.Controls;
  // The blockers last until Show returns. Without them, setting the element or motor text would
  // call ElementChanged or MotorChanged, and selecting a stored line could call VirtualClicked,
  // all from within the refresh. The three line edits are not blocked, as none of their signals is
  // connected here.
  const QSignalBlocker blocks[] = {QSignalBlocker(m_element),      QSignalBlocker(m_xray),
                                   QSignalBlocker(m_motor),        QSignalBlocker(m_crystal),
                                   QSignalBlocker(m_fitElement1),  QSignalBlocker(m_fitElement2),
                                   QSignalBlocker(m_standard),     QSignalBlocker(m_fitStandard1),
                                   QSignalBlocker(m_fitStandard2), QSignalBlocker(m_list)};
  (void)blocks;
  ShowCombo(m_element, p.Elements, c.Element);
  ShowCombo(m_xray, p.XRays, c.XRay);
  ShowCombo(m_motor, p.Motors, c.Motor);
  ShowCombo(m_crystal, p.Crystals, c.Crystal);
  ShowCombo(m_fitElement1, p.Elements, c.FitElement1);
  ShowCombo(m_fitElement2, p.Elements, c.FitElement2);
  m_kilovolts->setText(Q(c.Kilovolts));
  m_fitIntensity1->setText(Q(c.FitIntensity1));
  m_fitIntensity2->setText(Q(c.FitIntensity2));
  ShowStandards(m_standard, p.Standards, c.Standard);
  ShowStandards(m_fitStandard1, p.Standards, c.FitStandard1);
  ShowStandards(m_fitStandard2, p.Standards, c.FitStandard2);
  // Stored lines have no number of their own, so each is paired with 0 to fit ShowItems. Their
  // selection goes by row through ListVirtualIndex, which also tells apart two lines with the same
  // text.
  std::vector<VirtualStandardItem> lines;
  for (const std::string& line : p.ListVirtual) lines.emplace_back(line, 0);
  ShowItems(m_list, lines);
  Select(m_list, p.ListVirtualIndex);
}

// Texts are handed over as typed, with no check or conversion to numbers here. With nothing
// selected, a standard becomes 0 and ListVirtualIndex becomes -1, the same values that Show takes
// to clear a list.
void FormVIRTUAL::Collect() {
  VirtualControls& c = m_presenter.Controls;
  c.Element = S(m_element->currentText());
  c.XRay = S(m_xray->currentText());
  c.Motor = S(m_motor->currentText());
  c.Crystal = S(m_crystal->currentText());
  c.Kilovolts = S(m_kilovolts->text());
  c.FitElement1 = S(m_fitElement1->currentText());
  c.FitElement2 = S(m_fitElement2->currentText());
  c.FitIntensity1 = S(m_fitIntensity1->text());
  c.FitIntensity2 = S(m_fitIntensity2->text());
  c.Standard = SelectedStandard(m_standard);
  c.FitStandard1 = SelectedStandard(m_fitStandard1);
  c.FitStandard2 = SelectedStandard(m_fitStandard2);
  m_presenter.ListVirtualIndex = SelectedRow(m_list);
}

// Escape ends in reject, so the empty body keeps the dialog open; it is left through the Close
// button, whose handler calls accept.
void FormVIRTUAL::reject() {}

// Loads the presenter first and opens no window when RunHandler returns false. The form keeps a
// reference to the presenter, so the presenter must be declared before it and outlive it; exec
// then blocks until the dialog is closed.
void ShowVirtualDialog(QWidget* parent, ZAFEngine& engine) {
  VirtualPresenter presenter(engine);
  if (!RunHandler([&] { presenter.Load(); })) return;
  FormVIRTUAL form(presenter, parent);
  form.exec();
}

}  // namespace orvane
