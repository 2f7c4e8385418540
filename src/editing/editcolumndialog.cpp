#include "editcolumndialog.h"

#include "table/commands/renamecolumncommand.h"
#include "table/windowcontext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace velmora {

EditColumnDialog::EditColumnDialog(WindowContext &context, QWidget *parent)
    : ToolDialog(parent), m_context(context) {
    setObjectName(u"editcolumn"_s);

    m_columns = columnChoice(m_context.model->table(), 1695, 315);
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

    const StringTable strings = m_context.strings();
    setWindowTitle(strings.text(key::editcolumncaption_frm));
    m_edit->setText(strings.text(key::editcolumnedit_frm));
    // Neither the list nor the box has a caption: the entry dialog's word for a
    // column names the one, and the dialog's title, what is typed, the other.
    labelForScreenReaders(m_columns, strings.text(key::newentrycolumnlabel_frm));
    labelForScreenReaders(m_title, windowTitle());

    m_columns->setCurrentIndex(m_columns->count() > 0 ? 0 : -1);
    m_edit->setEnabled(m_columns->count() > 0);

    fixSize(3855, 855);
    connect(m_edit, &QPushButton::clicked, this, &EditColumnDialog::edit);
    chainTabOrder({m_columns, m_edit, m_title});
    focusFirst({m_columns, m_edit, m_title});
}

void EditColumnDialog::edit() {
    const int i = m_columns->currentIndex();
    const Table &table = m_context.model->table();
    // The same title again changes nothing and is no step.
    if (i >= 0 && i < table.columnCount() &&
        table.columnTitle(i) != Table::storableText(m_title->text()))
        m_context.model->push(new RenameColumnCommand(*m_context.model, i, m_title->text()));
    accept();
}

} // namespace velmora
