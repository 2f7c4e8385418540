#pragma once

#include "search/tablesearch.h"
#include "settings/stringtable.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmora {

// The find bar (`findbar`) docked under the table: the text to find, its scope and
// options, the replacement, and the filter. It only carries the user's choices and
// shows what its owner tells it; the owner searches and changes the table.
class FindBar : public QWidget {
    Q_OBJECT

public:
    explicit FindBar(QWidget *parent = nullptr);

    void applyTexts(const StringTable &strings);
    // The column titles the scope offers after "All columns"; the choice stays on
    // the same position where it can.
    void setColumns(const QStringList &titles);

    // Shows the bar with the text to find selected; `replacing` shows the
    // replacement row too.
    void open(bool replacing);

    FindQuery query() const;
    QString replacement() const;
    bool filterOn() const;
    void setFilterOn(bool on);

    // The note at the end of the bar: counts, wraps, errors and progress.
    void setStatus(const QString &text, bool error = false);
    QString status() const;

Q_SIGNALS:
    void queryChanged();
    void nextRequested();
    void previousRequested();
    void replaceRequested();
    void replaceAllRequested();
    void filterToggled(bool on);
    // Escape or the close button: the bar is hidden and the table should take the focus.
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void close();

    QLabel *m_findLabel;
    QLineEdit *m_findText;
    QComboBox *m_scope;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeField;
    QCheckBox *m_expression;
    QPushButton *m_previous;
    QPushButton *m_next;
    QCheckBox *m_filter;
    QToolButton *m_close;
    QWidget *m_replaceRow;
    QLabel *m_replaceLabel;
    QLineEdit *m_replaceText;
    QPushButton *m_replace;
    QPushButton *m_replaceAll;
    QLabel *m_status;
};

} // namespace velmora
