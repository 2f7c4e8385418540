/*
 * Builds a dialog that edits one text per table column in its own list, m_fields; the table is
 * only read here, and the owner takes the result from fieldTexts(). The constructor sets the
 * captions and loads the fields before it connects the signals. After that, setFieldText stores
 * the text box and steps to the next column, while chooseColumn moves to a column without storing
 * anything. Column k is position k in m_fields, in the rows of m_fieldList and in m_columns, and
 * the code relies on that match.
 */
#include "entrydialog.h"

#include "settings/stringtable.h"
#include "table/table.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

// The constants below fill these members by position, and all share one type: two keys in the
// wrong order would still compile and would put captions on the wrong widgets.
struct CaptionKeys {
    QStringView window, columnLabel, textLabel, set, cancel, confirm;
};

constexpr CaptionKeys newEntryKeys{key::newentrycaption_frm,   key::newentrycolumnlabel_frm,
                                   key::newentrytextlabel_frm, key::newentryset_frm,
                                   key::newentrycancel_frm,    key::newentryedit_frm};
constexpr CaptionKeys editEntryKeys{key::editentrycaption_frm,   key::editentrycolumnlabel_frm,
                                    key::editentrytextlabel_frm, key::editentryset_frm,
                                    key::editentrycancel_frm,    key::editentryedit_frm};

QLabel *framedLabel(const QString &name, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

EntryDialog::EntryDialog(const Table &table, const StringTable &strings, Mode mode, qsizetype entry,
                         QWidget *parent)
    : ToolDialog(parent), m_mode(mode), m_entry(entry) {
    setObjectName(mode == Mode::New ? u"newentry"_s : u"editentry"_s);

    m_columnLabel = framedLabel(u"Label1"_s, this);
    m_columnLabel->setMinimumSize(pixels(1455), pixels(315));
    m_columns = columnChoice(table, 1575, 315);
    m_textLabel = framedLabel(u"Label2"_s, this);
    m_textLabel->setMinimumSize(pixels(1455), pixels(315));
    m_text = new QLineEdit(this);
    m_text->setObjectName(u"Text1"_s);
    m_text->setMinimumSize(pixels(1575), pixels(315));
    m_set = pushButton(u"Command3"_s, 1695, 735);
    // Enter in the text box presses this button, not the confirm button, so a user can fill column
    // after column from the keyboard.
    m_set->setDefault(true);
    m_fieldList = new QTreeWidget(this);
    m_fieldList->setObjectName(u"ListView1"_s);
    m_fieldList->setColumnCount(2);
    m_fieldList->setRootIsDecorated(false);
    m_fieldList->setItemsExpandable(false);
    m_fieldList->setUniformRowHeights(true);
    m_fieldList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fieldList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fieldList->setMinimumSize(pixels(5055), pixels(2655));
    m_fieldList->header()->setStretchLastSection(true);
    m_fieldList->header()->resizeSection(0, pixels(5055) / 2);
    m_cancel = pushButton(u"Command2"_s, 1695, 735);
    m_confirm = pushButton(u"Command1"_s, 1695, 735);
    // The labels name the list and the box beside them, for screen readers too.
    m_columnLabel->setBuddy(m_columns);
    m_textLabel->setBuddy(m_text);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(pixels(120), pixels(120), pixels(120), pixels(120));
    grid->addWidget(m_columnLabel, 0, 0);
    grid->addWidget(m_columns, 0, 1);
    grid->addWidget(m_set, 0, 2, 2, 1);
    grid->addWidget(m_textLabel, 1, 0);
    grid->addWidget(m_text, 1, 1);
    grid->addWidget(m_fieldList, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);

    // Both calls need the widgets created above. They run before the connections below, so loading
    // does not set off the handlers.
    applyCaptions(strings);
    loadFields(table);
    fixSize(5295, 4575);

    connect(m_set, &QPushButton::clicked, this, &EntryDialog::setFieldText);
    // A row of the field list chooses its column, ready to edit: a user who clicks
    // "City" and types means the city, not the column the list box still shows.
    connect(m_fieldList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // Rows are added in column order, so the row's index is the column's index. Clicking the
        // row that is already current changes no current item, so this signal is needed beside the
        // next one.
        chooseColumn(m_fieldList->indexOfTopLevelItem(item));
        m_text->setFocus(Qt::MouseFocusReason);
    });
    connect(m_fieldList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // Follows the arrow keys, which move the current row without a click; the focus stays in
        // the list so that they keep working. Without the focus test, a change of row made from
        // elsewhere would replace the text being typed. The item is null when no row is current.
        if (item && m_fieldList->hasFocus())
            chooseColumn(m_fieldList->indexOfTopLevelItem(item));
    });
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The two modes use exactly opposite orders. Within a mode both calls take the same list, so a
    // change to one belongs in the other too.
    if (m_mode == Mode::New) {
        chainTabOrder({m_confirm, m_fieldList, m_cancel, m_columns, m_text, m_set});
        focusFirst({m_confirm, m_fieldList, m_cancel, m_columns, m_text, m_set});
    } else {
        chainTabOrder({m_set, m_text, m_columns, m_cancel, m_fieldList, m_confirm});
        focusFirst({m_set, m_text, m_columns, m_cancel, m_fieldList, m_confirm});
    }
}

void EntryDialog::applyCaptions(const StringTable &strings) {
    const CaptionKeys &keys = m_mode == Mode::New ? newEntryKeys : editEntryKeys;
    // Set before the field list is named below, since that name is read back from the window
    // title.
    setWindowTitle(strings.text(keys.window));
    const QString columnLabel = strings.text(keys.columnLabel);
    m_columnLabel->setText(columnLabel);
    const QString textLabel = strings.text(keys.textLabel);
    m_textLabel->setText(textLabel);
    m_fieldList->setHeaderLabels({columnLabel, textLabel});
    // The field list has no caption of its own: it is the entry the dialog is named for.
    m_fieldList->setAccessibleName(windowTitle());
    m_set->setText(strings.text(keys.set));
    m_cancel->setText(strings.text(keys.cancel));
    m_confirm->setText(strings.text(keys.confirm));
}

// Appends one row and one m_fields entry per column and clears neither, so it must run only once
// per dialog.
void EntryDialog::loadFields(const Table &table) {
    // An Edit dialog whose position is -1 or past the last entry gets blank fields instead of
    // reading outside the table.
    const bool haveEntry = m_mode == Mode::Edit && m_entry >= 0 && m_entry < table.entryCount();
    const int n = table.columnCount();
    for (int k = 0; k < n; ++k) {
        const QString title = table.columnTitle(k);
        // A column the entry holds no text for loads as an empty field.
        const QString text = haveEntry ? table.text(m_entry, k) : QString();
        m_fieldList->addTopLevelItem(new QTreeWidgetItem(QStringList{title, text}));
        m_fields.append(text);
    }
    // With no columns nothing is chosen, and both buttons are disabled, as there is no field to
    // set and nothing to confirm.
    m_columns->setCurrentIndex(n > 0 ? 0 : -1);
    m_set->setEnabled(n > 0);
    m_confirm->setEnabled(n > 0);
    // The first column is already chosen, so its text has to be shown with it. A New dialog has
    // only empty texts, and its box is empty already.
    if (m_mode == Mode::Edit && n > 0)
        m_text->setText(m_fields.first());
}

// Stores the typed text for the chosen column, then moves on. With three columns, setting column 0
// shows column 1; setting column 2 gives 3 >= 3 and returns to column 0. With a single column the
// box is reloaded with the text as stored.
void EntryDialog::setFieldText() {
    const int i = m_columns->currentIndex();
    const int n = int(m_fields.size());
    // The index is -1 when no column is chosen; the typed text is then not stored.
    if (i < 0 || i >= n) {
        chooseFirstColumn();
        return;
    }
    // What the field list shows is what the table will hold.
    m_fields[i] = Table::storableText(m_text->text());
    // Column 1 of the row holds the text; column 0 keeps the title.
    m_fieldList->topLevelItem(i)->setText(1, m_fields[i]);
    if (i + 1 >= n) {
        chooseFirstColumn();
        return;
    }
    m_columns->setCurrentIndex(i + 1);
    m_text->setText(m_fields[i + 1]);
    m_text->selectAll();
}

void EntryDialog::chooseFirstColumn() {
    chooseColumn(0);
}

// Text typed but not yet set is replaced here, and m_fields stays unchanged. An index outside the
// fields does nothing, which covers the -1 of a row not found and column 0 of a table without
// columns.
void EntryDialog::chooseColumn(int index) {
    if (index < 0 || index >= m_fields.size())
        return;
    m_columns->setCurrentIndex(index);
    m_text->setText(m_fields[index]);
    // Selected, so that typing replaces the old text.
    m_text->selectAll();
}

} // namespace velmora
