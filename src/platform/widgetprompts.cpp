/*
 * Shows the program's questions as Qt dialogs and translates both ways between Qt's terms and the
 * callers' numbers. Message box flags are split into an icon and a button set, and the button
 * pressed is turned back into a classic result. Filters and custom buttons are reported by
 * position in the caller's list. Each call blocks until its dialog closes. The parent is a guarded
 * pointer, so once that window is destroyed the dialogs open without a parent.
 */
#include "widgetprompts.h"

#include "settings/fixedtexts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace velmora {

namespace {

// The classic flags: buttons in the low nibble, the icon in the next one.
constexpr int buttonsMask = 0x0F;
constexpr int iconMask = 0xF0;
constexpr int okCancel = 1;
constexpr int abortRetryIgnore = 2;
constexpr int yesNoCancel = 3;
constexpr int retryCancel = 5;
constexpr int questionIcon = 32;

// The icon values are not separate bits: 48 is 16 and 32 together. The masked value is therefore
// compared whole, as a test of single bits would take an exclamation for a stop.
QMessageBox::Icon iconOf(int flags) {
    switch (flags & iconMask) {
    case msgbox::stopIcon:
        return QMessageBox::Critical;
    case questionIcon:
        return QMessageBox::Question;
    case msgbox::exclamationIcon:
        return QMessageBox::Warning;
    case msgbox::informationIcon:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton first; // the default button
};

// Flags of 52 leave 4 under the mask, which gives Yes and No with Yes as the default. An unknown
// button number falls back to a lone OK.
ButtonSet buttonsOf(int flags) {
    using B = QMessageBox;
    switch (flags & buttonsMask) {
    case okCancel:
        return {B::Ok | B::Cancel, B::Ok};
    case abortRetryIgnore:
        return {B::Abort | B::Retry | B::Ignore, B::Abort};
    case yesNoCancel:
        return {B::Yes | B::No | B::Cancel, B::Yes};
    case msgbox::yesNo:
        return {B::Yes | B::No, B::Yes};
    case retryCancel:
        return {B::Retry | B::Cancel, B::Retry};
    default:
        return {B::Ok, B::Ok};
    }
}

int resultOf(int button) {
    switch (button) {
    case QMessageBox::Ok:
        return msgbox::resultOk;
    case QMessageBox::Cancel:
        return 2;
    case QMessageBox::Abort:
        return 3;
    case QMessageBox::Retry:
        return 4;
    case QMessageBox::Ignore:
        return 5;
    case QMessageBox::Yes:
        return msgbox::resultYes;
    case QMessageBox::No:
        return msgbox::resultNo;
    default:
        return 2; // closed some other way: a cancel
    }
}

} // namespace

int WidgetPrompts::messageBox(const QString &text, int flags, const QString &title) {
    const ButtonSet set = buttonsOf(flags);
    QMessageBox box(iconOf(flags), title.isEmpty() ? fixedtexts::programTitle.toString() : title,
                    text, set.buttons, m_window);
    box.setDefaultButton(set.first);
    return resultOf(box.exec());
}

QString WidgetPrompts::inputBox(const QString &prompt, const QString &title) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_window, title, prompt, QLineEdit::Normal, QString(), &ok);
    // An empty text accepted with OK looks the same to the caller as Cancel.
    return ok ? text : QString();
}

QString WidgetPrompts::openFileName(const QString &title, const QString &folder,
                                    const QStringList &filters) {
    QString selected = filters.value(0);
    return QFileDialog::getOpenFileName(m_window, title, folder, filters.join(QStringLiteral(";;")),
                                        &selected);
}

QString WidgetPrompts::saveFileName(const QString &title, const QString &folder,
                                    const QStringList &filters, int *chosenFilter) {
    // A position outside the list yields an empty text instead of an invalid access, and no filter
    // is then preselected.
    QString selected = filters.value(chosenFilter ? *chosenFilter : 0);
    const QString path = QFileDialog::getSaveFileName(
        m_window, title, folder, filters.join(QStringLiteral(";;")), &selected);
    // The dialog reports the filter's text, so the position is searched for. Of two equal filters
    // the first is reported, and a text not in the list leaves the caller's number as it was.
    if (chosenFilter && filters.contains(selected))
        *chosenFilter = int(filters.indexOf(selected));
    return path;
}

int WidgetPrompts::choose(const QString &text, const QString &title, const QStringList &buttons) {
    QMessageBox box(QMessageBox::Warning,
                    title.isEmpty() ? fixedtexts::programTitle.toString() : title, text,
                    QMessageBox::NoButton, m_window);
    // Kept in caption order, because the box arranges its buttons by role and platform; an index
    // here is the position to return.
    QList<QAbstractButton *> made;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const bool last = i + 1 == buttons.size();
        // The first test wins for a single caption, so that button gets the accepting role and
        // still serves as the Escape button below.
        made.append(box.addButton(buttons[i], i == 0 ? QMessageBox::AcceptRole
                                              : last ? QMessageBox::RejectRole
                                                     : QMessageBox::DestructiveRole));
    }
    if (made.isEmpty())
        return -1;
    box.setDefaultButton(qobject_cast<QPushButton *>(made.first()));
    box.setEscapeButton(made.last());
    box.exec();
    const qsizetype chosen = made.indexOf(box.clickedButton());
    // Closing without a click finds no button and gives -1, which becomes the last position: 2 for
    // three buttons.
    return int(chosen < 0 ? made.size() - 1 : chosen);
}

} // namespace velmora
