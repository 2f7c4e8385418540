/*
 * Asks which column to delete and only reports the answer. The button is enabled while the list
 * has a choice, and its click closes the dialog as accepted. The caller then checks the result and
 * reads the column.
 */
#include "deletecolumndialog.h"

#include "settings/stringtable.h"
#include "table/table.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace velmora {

DeleteColumnDialog::DeleteColumnDialog(const Table &table, const StringTable &strings,
                                       QWidget *parent)
    : ToolDialog(parent) {
    setObjectName(u"deletecolumn"_s);

    m_columns = columnChoice(table, 1575, 315);
    m_delete = pushButton(u"Command1"_s, 1695, 555);
    m_delete->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(pixels(240), pixels(120), pixels(120), pixels(120));
    grid->setHorizontalSpacing(pixels(105));
    grid->addWidget(m_columns, 0, 0, Qt::AlignTop);
    grid->addWidget(m_delete, 0, 1);
    grid->setColumnStretch(0, 1);

    setWindowTitle(strings.text(key::deletecolumncaption_frm));
    m_delete->setText(strings.text(key::deletecolumndelete_frm));
    // The list has no caption: the entry dialog's word for a column names it.
    labelForScreenReaders(m_columns, strings.text(key::newentrycolumnlabel_frm));

    // Nothing is chosen at opening, so Enter cannot delete a column by accident.
    m_columns->setCurrentIndex(-1);
    m_delete->setEnabled(false);
    // Connected after the list was cleared, so the line above sets the opening state and this one
    // follows later choices.
    connect(m_columns, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_delete->setEnabled(index >= 0); });

    fixSize(3855, 855);
    connect(m_delete, &QPushButton::clicked, this, &QDialog::accept);
    chainTabOrder({m_columns, m_delete});
    focusFirst({m_columns, m_delete});
}

int DeleteColumnDialog::column() const {
    // The position in the list serves as the column number, so the list has to keep the table's
    // column order.
    return m_columns->currentIndex();
}

} // namespace velmora
