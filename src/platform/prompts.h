#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// Message-box flags and results in the classic numeric form the commands use.
namespace msgbox {
inline constexpr int okOnly = 0;
inline constexpr int yesNo = 4;
inline constexpr int stopIcon = 16;
inline constexpr int exclamationIcon = 48;
inline constexpr int informationIcon = 64;
inline constexpr int warning = exclamationIcon | okOnly;     // 48
inline constexpr int confirmation = exclamationIcon | yesNo; // 52
inline constexpr int failure = stopIcon | okOnly;            // 16
inline constexpr int information = informationIcon | okOnly; // 64
inline constexpr int resultOk = 1;
inline constexpr int resultYes = 6;
inline constexpr int resultNo = 7;
} // namespace msgbox

// Every question the program puts to the user goes through here, so tests can
// answer without a modal loop.
class Prompts {
public:
    virtual ~Prompts() = default;

    // Shows a message box; an empty title shows the program's title. Returns a msgbox result.
    virtual int messageBox(const QString &text, int flags, const QString &title = QString()) = 0;
    // Asks for a line of text; returns the empty text on Cancel.
    virtual QString inputBox(const QString &prompt, const QString &title) = 0;
    // File dialogs; `filters` are Qt name filters in order, the first one chosen.
    // Return the chosen full path, or the empty text when cancelled.
    virtual QString openFileName(const QString &title, const QString &folder,
                                 const QStringList &filters) = 0;
    // A save dialog's filters are the file types offered: `chosenFilter`, when given,
    // starts as the position of the one shown first and is set to the one chosen.
    virtual QString saveFileName(const QString &title, const QString &folder,
                                 const QStringList &filters, int *chosenFilter = nullptr) = 0;
    // Asks with buttons of the given captions: the first is the default, the last the
    // one Escape presses. Returns the chosen button's position, or the last one's when
    // the box is closed some other way.
    virtual int choose(const QString &text, const QString &title, const QStringList &buttons) = 0;
};

} // namespace velmora
