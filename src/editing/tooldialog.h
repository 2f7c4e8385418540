#pragma once

#include <QDialog>

#include <initializer_list>

class QComboBox;
class QKeyEvent;
class QPushButton;

namespace velmora {

class Table;

// The frame the editing dialogs share: modal, a title and a close box only, a
// fixed size taken from the design size in twips and grown where translated
// captions need more room. No button is bound to Escape, so Escape does nothing;
// the close box is the way out without a change.
class ToolDialog : public QDialog {
    Q_OBJECT

public:
    explicit ToolDialog(QWidget *parent = nullptr);

    // Twips (1/1440 inch) to pixels at 96 dots per inch.
    static constexpr int pixels(int twips) { return twips / 15; }

protected:
    // Fixes the dialog's size: the design size, or more where the layout needs it.
    void fixSize(int widthTwips, int heightTwips);
    // The drop-down list `Combo1` of the table's column titles in column order, one
    // item per column even where titles repeat.
    QComboBox *columnChoice(const Table &table, int widthTwips, int heightTwips);
    // A push button of the given name and design size.
    QPushButton *pushButton(const QString &name, int widthTwips, int heightTwips);
    // Names a control that has no caption of its own for screen readers: an unseen
    // label bound to it. On Linux a drop-down list is announced by the label bound
    // to it, never by its accessible name, so the name alone would not be heard.
    void labelForScreenReaders(QWidget *control, const QString &text);
    // Links the controls' tab order in the given sequence.
    static void chainTabOrder(std::initializer_list<QWidget *> chain);
    // Gives the focus to the first control in `chain` that can take it.
    static void focusFirst(std::initializer_list<QWidget *> chain);

    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace velmora
