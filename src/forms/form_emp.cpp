/*
 * Presents the shared state in EmpDialog() as two lists, a factor field and four buttons. Show
 * copies the state into the controls and Collect copies selections and factor back; the buttons
 * hand their operations to Run, inherited from PresenterDialog. The state must be loaded before
 * the dialog is made, because the constructor already reads the help key and calls Show. The
 * outcome is left in DialogCancelFlag: cleared at construction, set by reject.
 */
#include "forms/form_emp.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/error.h"
#include "common/ui.h"
#include "forms/window_helpers.h"

namespace orvane {

namespace {

// The lists show their lines in columns: a fixed-pitch font (the lines are
// laid out by character), wide enough for the longest line of either file.
QFont ListFont() {
  QFont font("Courier New");
  // Asking for a missing family would let Qt substitute some other font, perhaps a proportional
  // one, and the columns would no longer line up. So the name is looked up first.
  if (!QFontDatabase::families().contains(font.family()))
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  return font;
}

// A list line holds a tab between the combination and its value; the
// combination has a fixed width, so two blanks keep the values in a column.
QString DisplayText(const std::string& line) {
  QString text = Q(line);
  // Only this copy for display changes; the line in the dialog state keeps its tab.
  text.replace('\t', "  ");
  return text;
}

// Rebuilds the list from nothing, so the selection has to be given anew. With three lines, 0 to 2
// select a row, while -1 or 3 leaves none selected.
void Fill(QListWidget* list, const std::vector<EmpListItem>& items, int selected) {
  list->clear();
  for (const EmpListItem& item : items) {
    // Made with the list as its parent, the item appends itself and is owned by the list, so
    // clear() deletes it.
    auto* row = new QListWidgetItem(DisplayText(item.text), list);
    row->setData(Qt::UserRole, item.itemData);
  }
  if (selected >= 0 && selected < list->count()) list->setCurrentRow(selected);
}

// A list's current item need not be selected, so both are checked; -1 means no selection, as it
// does for Fill.
int SelectedRow(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  return item && item->isSelected() ? list->row(item) : -1;
}

}  // namespace

// The flags are kept in m_flags because they are used only when OK is clicked, after the
// constructor has returned.
FormEMP::FormEMP(const EmpSaveFlags& flags, QWidget* parent) : PresenterDialog(parent), m_flags(flags) {
  setObjectName("FormEMP");
  // A fixed dialog without a control box: it closes by OK or Cancel.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);

  // Load: the cancel flag cleared, the program's icon, the help context of
  // the list it edits.
  DialogCancelFlag() = kFalse;
  MiscLoadIcon(this);
  const std::string& key = EmpDialog().HelpContextKey;
  InstallHelpContext(this, key.empty() ? "FormEMPMAC" : key);

  const QFont listFont = ListFont();
  // The width of 40 characters in the list's font, which both lists take as their minimum.
  const int listWidth = QFontMetrics(listFont).horizontalAdvance(QString(40, 'M'));

  // A caption over a list of empirical values, which the caption names.
  auto captionedList = [&](const char* labelName, const char* listName, QLabel*& label,
                           QListWidget*& list) {
    // label and list refer to the members passed in, so these assignments are what set
    // m_labelAvailable, m_listAvailable and their counterparts.
    label = new QLabel(this);
    label->setObjectName(labelName);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    list = new QListWidget(this);
    list->setObjectName(listName);
    list->setFont(listFont);
    list->setMinimumSize(listWidth, 260);
    label->setBuddy(list);
  };
  captionedList("LabelAvailable", "ListAvailableEmp", m_labelAvailable, m_listAvailable);
  captionedList("LabelCurrent", "ListCurrentEmp", m_labelCurrent, m_listCurrent);
  // An empty file says so inside its list.
  m_labelAvailableNone = new QLabel(m_listAvailable->viewport());
  m_labelAvailableNone->setObjectName("LabelAvailableNone");
  m_labelAvailableNone->setWordWrap(true);
  m_labelAvailableNone->setAlignment(Qt::AlignCenter);
  m_labelAvailableNone->setMargin(12);
  m_labelAvailableNone->setForegroundRole(QPalette::PlaceholderText);
  // A layout on the viewport lets the note fill the list's area and follow its size.
  auto* noneLayout = new QVBoxLayout(m_listAvailable->viewport());
  noneLayout->addWidget(m_labelAvailableNone);

  m_add = new QPushButton("Add To Run >>", this);
  m_add->setObjectName("Command3");
  m_delete = new QPushButton("Delete From Run", this);
  m_delete->setObjectName("Command4");
  m_ok = new QPushButton("OK", this);
  m_ok->setObjectName("Command2");
  m_cancel = new QPushButton("Cancel", this);
  m_cancel->setObjectName("Command1");
  // Without this, a focused button would take over as the default, and Enter would press it
  // instead of OK.
  for (QPushButton* b : {m_add, m_delete, m_ok, m_cancel}) b->setAutoDefault(false);
  m_ok->setDefault(true);
  // The wider of the two list buttons sets the minimum for all four, so OK and Cancel match them.
  const int buttonWidth = std::max(m_add->sizeHint().width(), m_delete->sizeHint().width());
  for (QPushButton* b : {m_add, m_delete, m_ok, m_cancel}) b->setMinimumWidth(buttonWidth);

  m_labelFactor = new QLabel("Re-Normalization Factor", this);
  m_labelFactor->setObjectName("LabelReNormalizeFactor");
  m_textFactor = new QLineEdit(this);
  m_textFactor->setObjectName("TextReNormalizeFactor");
  // Room for about twelve digits; it limits the box's width, not the length of what can be typed.
  m_textFactor->setMaximumWidth(QFontMetrics(m_textFactor->font()).horizontalAdvance("0") * 12);
  m_textFactor->installEventFilter(this);
  m_labelFactor->setBuddy(m_textFactor);
  m_labelReNormalize = new QLabel(
      "If using a different primary standard for calculating empirical APF factors than the "
      "reference standard indicated above (usually B, Fe3C, AlN or MgO), enter the APF for the "
      "primary standard here before clicking the \"Add To Run\" button.",
      this);
  m_labelReNormalize->setObjectName("LabelReNormalize");
  m_labelReNormalize->setWordWrap(true);

  auto* middle = new QVBoxLayout;
  // With the stretch at the end of this column, it centres the two buttons vertically beside the
  // lists.
  middle->addStretch();
  middle->addWidget(m_add);
  middle->addSpacing(8);
  middle->addWidget(m_delete);
  middle->addStretch();

  auto* lists = new QGridLayout;
  lists->setHorizontalSpacing(12);
  lists->setVerticalSpacing(4);
  lists->addWidget(m_labelAvailable, 0, 0);
  lists->addWidget(m_labelCurrent, 0, 2);
  lists->addWidget(m_listAvailable, 1, 0);
  lists->addLayout(middle, 1, 1);
  lists->addWidget(m_listCurrent, 1, 2);
  lists->setColumnStretch(0, 1);
  lists->setColumnStretch(2, 1);

  // The factor's caption sits level with its box; the explanation beside
  // them starts at their top.
  auto* factorBox = new QHBoxLayout;
  factorBox->setSpacing(8);
  factorBox->addWidget(m_labelFactor);
  factorBox->addWidget(m_textFactor);
  auto* factor = new QHBoxLayout;
  factor->addLayout(factorBox);
  factor->setAlignment(factorBox, Qt::AlignTop);
  factor->addSpacing(12);
  factor->addWidget(m_labelReNormalize, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSpacing(12);
  layout->addLayout(lists);
  layout->addLayout(factor);
  layout->addLayout(buttons);
  // The window follows the layout's size hint and cannot be resized by hand. When Show hides the
  // factor's controls, it shrinks to fit.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(m_add, &QPushButton::clicked, this, [this] { Run(EmpAddEmp); });
  connect(m_delete, &QPushButton::clicked, this, [this] { Run(EmpDeleteEmp); });
  connect(m_ok, &QPushButton::clicked, this, [this] {
    // The dialog closes only when Run reports success; after a failed save it stays open with its
    // contents.
    if (Run([this] { EmpSave(m_flags); })) accept();
  });
  connect(m_cancel, &QPushButton::clicked, this, &FormEMP::reject);

  // Needs every control to exist already, and comes before adjustSize because captions and hidden
  // controls change the size. Called from this constructor, it reaches FormEMP's own Show.
  Show();
  adjustSize();
  MiscCenterForm(this);
}

void FormEMP::Show() {
  const EmpDialogState& state = EmpDialog();
  setWindowTitle(Q(state.Caption));
  m_labelAvailable->setText(Q(state.LabelAvailable));
  m_labelCurrent->setText(Q(state.LabelCurrent));
  Fill(m_listAvailable, state.ListAvailableEmp, state.ListAvailableIndex);
  m_labelAvailableNone->setText(Q(state.AvailableNone));
  // Tested after Fill, since the count must be that of the new contents. An empty list without a
  // note text shows nothing.
  m_labelAvailableNone->setVisible(m_listAvailable->count() == 0 && !state.AvailableNone.empty());
  Fill(m_listCurrent, state.ListCurrentEmp, state.ListCurrentIndex);
  // The caption, field and explanation appear or vanish together. The casts give the braced list a
  // single element type.
  for (QWidget* w : {static_cast<QWidget*>(m_labelFactor), static_cast<QWidget*>(m_textFactor),
                     static_cast<QWidget*>(m_labelReNormalize)})
    w->setVisible(state.ReNormalizeVisible);
  // Blanks around the factor are dropped for display, so the next Collect writes it back without
  // them.
  m_textFactor->setText(Q(state.TextReNormalizeFactor).trimmed());
}

// A list without a selection stores -1. The factor is stored as typed, with no check that it is a
// number.
void FormEMP::Collect() {
  EmpDialogState& state = EmpDialog();
  state.ListAvailableIndex = SelectedRow(m_listAvailable);
  state.ListCurrentIndex = SelectedRow(m_listCurrent);
  state.TextReNormalizeFactor = m_textFactor->text().toStdString();
}

void FormEMP::reject() {
  // Set before the base class closes the dialog, so that code reacting to the closing already
  // finds it.
  DialogCancelFlag() = kTrue;
  QDialog::reject();
}

}  // namespace orvane
