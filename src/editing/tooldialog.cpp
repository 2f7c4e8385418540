/*
 * Builds the common parts of a modal dialog: controls at design sizes, hidden labels, keyboard
 * order and a fixed window size. The methods that create widgets parent them to the dialog, which
 * then owns them, but leave placing them in a layout to the caller. Sizing measures that layout,
 * so it belongs after the controls and their texts are in place.
 */
#include "tooldialog.h"

#include "platform/dialoggeometry.h"
#include "table/table.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace velmora {

ToolDialog::ToolDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setModal(true);
}

void ToolDialog::fixSize(int widthTwips, int heightTwips) {
    if (layout())
        layout()->activate();
    // Translated captions and titles may need more room than the design gave.
    const QSize design(pixels(widthTwips), pixels(heightTwips));
    const QSize title(titleBarWidth(this), 0);
    // The larger value wins per dimension: 3000 by 1500 twips is 200 by 100 pixels, and a hint of
    // 240 by 90 makes it 240 by 100.
    setFixedSize(design.expandedTo(sizeHint()).expandedTo(minimumSizeHint()).expandedTo(title));
}

QComboBox *ToolDialog::columnChoice(const Table &table, int widthTwips, int heightTwips) {
    auto *combo = new QComboBox(this);
    combo->setObjectName(u"Combo1"_s);
    combo->setMinimumSize(pixels(widthTwips), pixels(heightTwips));
    for (int k = 0; k < table.columnCount(); ++k)
        combo->addItem(table.columnTitle(k));
    return combo;
}

QPushButton *ToolDialog::pushButton(const QString &name, int widthTwips, int heightTwips) {
    auto *button = new QPushButton(this);
    button->setObjectName(name);
    button->setMinimumSize(pixels(widthTwips), pixels(heightTwips));
    return button;
}

void ToolDialog::labelForScreenReaders(QWidget *control, const QString &text) {
    auto *label = new QLabel(text, this);
    // Derived from the control's own name, which must be set before: `Combo1` gives `Combo1Name`.
    label->setObjectName(control->objectName() + u"Name"_s);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(control);
    // Without an explicit hide, showing the dialog would show this child too.
    label->setVisible(false);
}

void ToolDialog::chainTabOrder(std::initializer_list<QWidget *> chain) {
    QWidget *previous = nullptr;
    for (QWidget *w : chain) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void ToolDialog::focusFirst(std::initializer_list<QWidget *> chain) {
    for (QWidget *w : chain) {
        // If no control qualifies, the focus stays as it was.
        if (w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void ToolDialog::keyPressEvent(QKeyEvent *event) {
    // QDialog would reject on plain Escape.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace velmora
