#pragma once

#include "table/windowcontext.h"

#include <QColor>
#include <QDialog>

#include <functional>

class QVBoxLayout;

namespace velmora {

// The Options dialog (`options`): table colour, text colour, grid lines, font and
// interface language, written at once onto the table view and the hidden fields.
// Accept or the close box closes and destroys it (hold it in a QPointer); Escape
// and Enter do nothing, for it has neither a default nor a cancel button.
class OptionsDialog : public QDialog {
    Q_OBJECT

public:
    explicit OptionsDialog(WindowContext &context, QWidget *parent = nullptr);
    ~OptionsDialog() override;

    // The red "Error on load" mark of the language-file check.
    void markLoadError();
    void clearLoadError();

Q_SIGNALS:
    // The language notice was clicked: the owner offers to restart the program so
    // that a new language shows everywhere.
    void restartRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Ui;
    // How an option button of a colour frame is painted.
    struct Swatch {
        QColor background;
        QColor caption;
    };

    // A colour frame's label, its array of nine option buttons and its rule; returns
    // the frame's layout for what follows.
    QVBoxLayout *colorFrame(const QString &name, int labelIndex, int array,
                            const std::function<Swatch(int)> &swatch);
    void buildBackgroundFrame();
    void buildFontFrame();
    void buildLanguageFrame();
    void applyTexts();
    void showState();
    void chainTabOrder();

    void showTab(int tab);
    void chooseTableColour(int index);
    void chooseTextColour(int index);
    void chooseLanguage();
    // What the grid-lines and font followed: the box and the list, at each change.
    void applyGridlines();
    void applyFont();

    Ui *m_ui;
    WindowContext &m_context;
};

} // namespace velmora
