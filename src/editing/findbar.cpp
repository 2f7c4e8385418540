/*
 * Lays out the find and replace controls and turns the user's actions into signals; the owner
 * answers them by reading query(), replacement() and filterOn(), and reports back through
 * setStatus. Item 0 of the scope box stands for all columns and the column titles follow it. Since
 * applyTexts creates that item and setColumns only adds after it, applyTexts must run first. The
 * bar starts hidden, open shows it, and close hides it and tells the owner.
 */
#include "findbar.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression.
template <typename T> T *named(T *widget, const QString &name) {
    widget->setObjectName(name);
    return widget;
}

} // namespace

FindBar::FindBar(QWidget *parent) : QWidget(parent) {
    setObjectName(u"findbar"_s);
    m_findLabel = named(new QLabel(this), u"findLabel"_s);
    m_findText = named(new QLineEdit(this), u"findText"_s);
    m_findText->setClearButtonEnabled(true);
    m_findLabel->setBuddy(m_findText);
    m_scope = named(new QComboBox(this), u"findScope"_s);
    // Lets the box resize when setColumns brings longer or shorter titles.
    m_scope->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_matchCase = named(new QCheckBox(this), u"matchCase"_s);
    m_wholeField = named(new QCheckBox(this), u"wholeField"_s);
    m_expression = named(new QCheckBox(this), u"regularExpression"_s);
    m_previous = named(new QPushButton(this), u"findPrevious"_s);
    m_next = named(new QPushButton(this), u"findNext"_s);
    m_filter = named(new QCheckBox(this), u"filterMatches"_s);
    m_close = named(new QToolButton(this), u"closeFind"_s);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    m_status = named(new QLabel(this), u"findStatus"_s);
    // A status with characters such as < is shown as written, not taken for markup.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setMinimumWidth(120);

    // A widget of its own, not just a layout, so that open can show or hide the whole row with one
    // call.
    m_replaceRow = new QWidget(this);
    m_replaceLabel = named(new QLabel(m_replaceRow), u"replaceLabel"_s);
    m_replaceText = named(new QLineEdit(m_replaceRow), u"replaceText"_s);
    m_replaceLabel->setBuddy(m_replaceText);
    m_replace = named(new QPushButton(m_replaceRow), u"replaceOne"_s);
    m_replaceAll = named(new QPushButton(m_replaceRow), u"replaceAll"_s);
    // Inside a dialog, an auto-default button could also be pressed by Enter in a text box, on top
    // of the returnPressed connections below.
    for (QPushButton *button : {m_previous, m_next, m_replace, m_replaceAll})
        button->setAutoDefault(false);

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(m_findLabel);
    findRow->addWidget(m_findText, 1);
    findRow->addWidget(m_scope);
    findRow->addWidget(m_matchCase);
    findRow->addWidget(m_wholeField);
    findRow->addWidget(m_expression);
    findRow->addWidget(m_previous);
    findRow->addWidget(m_next);
    findRow->addWidget(m_filter);
    findRow->addWidget(m_status);
    findRow->addWidget(m_close);
    auto *replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    replaceRow->addWidget(m_replaceLabel);
    replaceRow->addWidget(m_replaceText, 1);
    replaceRow->addWidget(m_replace);
    replaceRow->addWidget(m_replaceAll);
    replaceRow->addStretch(1);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    rows->addLayout(findRow);
    rows->addWidget(m_replaceRow);

    // Every change of what to find is a new search; the owner restarts it.
    connect(m_findText, &QLineEdit::textChanged, this, &FindBar::queryChanged);
    connect(m_scope, &QComboBox::currentIndexChanged, this, &FindBar::queryChanged);
    for (QCheckBox *box : {m_matchCase, m_wholeField, m_expression})
        connect(box, &QCheckBox::toggled, this, &FindBar::queryChanged);
    // Plain Enter arrives here; Shift+Enter is caught earlier, in eventFilter.
    connect(m_findText, &QLineEdit::returnPressed, this, &FindBar::nextRequested);
    connect(m_next, &QPushButton::clicked, this, &FindBar::nextRequested);
    connect(m_previous, &QPushButton::clicked, this, &FindBar::previousRequested);
    connect(m_replace, &QPushButton::clicked, this, &FindBar::replaceRequested);
    connect(m_replaceAll, &QPushButton::clicked, this, &FindBar::replaceAllRequested);
    connect(m_replaceText, &QLineEdit::returnPressed, this, &FindBar::replaceRequested);
    // Kept apart from queryChanged, because the filter is not part of what query() returns.
    connect(m_filter, &QCheckBox::toggled, this, &FindBar::filterToggled);
    connect(m_close, &QToolButton::clicked, this, &FindBar::close);
    m_findText->installEventFilter(this);
    // An explicit hide keeps the bar out of sight when its parent is shown, until open is called.
    hide();
}

// Can be called again with other texts: item 0 is then renamed in place, so the chosen scope and
// the titles after it stay.
void FindBar::applyTexts(const StringTable &strings) {
    m_findLabel->setText(strings.text(key::findlabel));
    m_replaceLabel->setText(strings.text(key::replacelabel));
    m_matchCase->setText(strings.text(key::findmatchcase));
    m_wholeField->setText(strings.text(key::findwholefield));
    m_expression->setText(strings.text(key::findregex));
    m_previous->setText(strings.text(key::findprevious));
    m_next->setText(strings.text(key::findnext));
    m_filter->setText(strings.text(key::findfilter));
    m_replace->setText(strings.text(key::replaceone));
    m_replaceAll->setText(strings.text(key::replaceall));
    m_close->setAccessibleName(strings.text(key::findclose));
    m_close->setToolTip(m_close->accessibleName());
    m_scope->setAccessibleName(strings.text(key::findscope));
    // The first item added to an empty box becomes the current one, so the first call also emits
    // queryChanged.
    if (m_scope->count() == 0)
        m_scope->addItem(QString());
    m_scope->setItemText(0, strings.text(key::findallcolumns));
}

// Rebuilds the titles after item 0. With position 3 chosen and two new titles, the count is 3, so
// the choice falls back to 0 and queryChanged goes out once. Position 2 would stay, without a
// signal, even if its title is now another.
void FindBar::setColumns(const QStringList &titles) {
    const int chosen = m_scope->currentIndex();
    // Blocks only the box: removing and adding items would otherwise report passing choices as new
    // searches. The bar's own signal below still gets out.
    const QSignalBlocker quiet(m_scope);
    while (m_scope->count() > 1)
        m_scope->removeItem(1);
    m_scope->addItems(titles);
    m_scope->setCurrentIndex(chosen > 0 && chosen < m_scope->count() ? chosen : 0);
    if (m_scope->currentIndex() != chosen)
        Q_EMIT queryChanged();
}

// Called again without `replacing`, it hides the replacement row but keeps its text. The bar is
// shown before the focus is set, so the text box can take it at once.
void FindBar::open(bool replacing) {
    m_replaceRow->setVisible(replacing);
    show();
    m_findText->setFocus(Qt::ShortcutFocusReason);
    m_findText->selectAll();
}

FindQuery FindBar::query() const {
    // Filled by position, so the order must match FindQuery, above all for the three flags, which
    // could be swapped unnoticed. The scope index less one is the column: item 0 gives -1 for all
    // columns, item 3 gives column 2.
    return FindQuery{m_findText->text(), m_scope->currentIndex() - 1, m_matchCase->isChecked(),
                     m_wholeField->isChecked(), m_expression->isChecked()};
}

QString FindBar::replacement() const {
    return m_replaceText->text();
}

bool FindBar::filterOn() const {
    return m_filter->isChecked();
}

// A real change also emits filterToggled, just as a click does; setting the present state emits
// nothing.
void FindBar::setFilterOn(bool on) {
    m_filter->setChecked(on);
}

void FindBar::setStatus(const QString &text, bool error) {
    m_status->setText(text);
    QPalette palette = m_status->palette();
    // The normal colour is read from the application's default palette, not from the label, which
    // may still be red from an earlier error.
    palette.setColor(QPalette::WindowText,
                     error ? QColor(Qt::red) : QPalette().color(QPalette::WindowText));
    m_status->setPalette(palette);
}

QString FindBar::status() const {
    return m_status->text();
}

// Takes the place of QWidget::close, which is not virtual: a call through a QWidget pointer would
// not emit closed. The bar is hidden before the signal, so the owner can move the focus
// afterwards.
void FindBar::close() {
    hide();
    Q_EMIT closed();
}

// Keys that a child widget leaves unhandled travel up to the bar, so Escape also works while the
// user is typing. Escape with a modifier goes on to the base class.
void FindBar::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event) {
    // Shift+Enter in the text goes to the match before.
    if (watched == m_findText && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Key_Enter is the keypad's key. Shift is tested as one bit, since keypad keys carry a
        // modifier of their own and an exact comparison would miss them.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ShiftModifier)) {
            Q_EMIT previousRequested();
            // The event stops here; otherwise the line edit would emit returnPressed as well and
            // the search would also go forward.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora
