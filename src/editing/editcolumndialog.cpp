/*
 * Asks for a column and a new title, and renames nothing itself. The button is enabled or disabled
 * once, when the dialog is built, and its click accepts the dialog. The caller then reads the
 * column and the title from the widgets.
 */
#include "editcolumndialog.h"

#include "settings/stringtable.h"
#include "table/table.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace velmora {

EditColumnDialog::EditColumnDialog(const Table &table, const StringTable &strings, QWidget *parent)
    : ToolDialog(parent) {
    setObjectName(u"editcolumn"_s);

    m_columns = columnChoice(table, 1695, 315);
    m_title = new QLineEdit(this);
    m_title->setObjectName(u"Text1"_s);
    m_title->setMinimumSize(pixels(1695), pixels(285));
    m_edit = pushButton(u"Command1"_s, 1815, 615);
    m_edit->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(pixels(120), pixels(120), pixels(120), pixels(120));
    grid->setHorizontalSpacing(pixels(105));
    grid->setVerticalSpacing(pixels(45));
    grid->addWidget(m_columns, 0, 0);
    grid->addWidget(m_title, 1, 0);
    grid->addWidget(m_edit, 0, 1, 2, 1);
    grid->setColumnStretch(0, 1);

    setWindowTitle(strings.text(key::editcolumncaption_frm));
    m_edit->setText(strings.text(key::editcolumnedit_frm));
    // Neither the list nor the box has a caption: the entry dialog's word for a
    // column names the one, and the dialog's title, what is typed, the other.
    labelForScreenReaders(m_columns, strings.text(key::newentrycolumnlabel_frm));
    // Reads the window title back, so it has to come after setWindowTitle.
    labelForScreenReaders(m_title, windowTitle());

    // A table without columns gives an empty list: the index is then -1 and the button stays
    // disabled.
    m_columns->setCurrentIndex(m_columns->count() > 0 ? 0 : -1);
    m_edit->setEnabled(m_columns->count() > 0);

    fixSize(3855, 855);
    connect(m_edit, &QPushButton::clicked, this, &QDialog::accept);
    // Tab goes from the list to the button and then to the title box, although the box sits under
    // the list.
    chainTabOrder({m_columns, m_edit, m_title});
    focusFirst({m_columns, m_edit, m_title});
}

int EditColumnDialog::column() const {
    return m_columns->currentIndex();
}

QString EditColumnDialog::title() const {
    // Returns what is typed even if the dialog was closed without Edit, so the caller checks the
    // result first.
    return m_title->text();
}

} // namespace velmora
