#pragma once

#include "prompts.h"

#include <QPointer>
#include <QWidget>

namespace velmora {

// The prompts as the user sees them: message boxes, input boxes and file dialogs,
// each modal over the given window.
class WidgetPrompts : public Prompts {
public:
    explicit WidgetPrompts(QWidget *window = nullptr) : m_window(window) {}
    void setWindow(QWidget *window) { m_window = window; }

    int messageBox(const QString &text, int flags, const QString &title = QString()) override;
    QString inputBox(const QString &prompt, const QString &title) override;
    QString openFileName(const QString &title, const QString &folder,
                         const QStringList &filters) override;
    QString saveFileName(const QString &title, const QString &folder, const QStringList &filters,
                         int *chosenFilter = nullptr) override;
    int choose(const QString &text, const QString &title, const QStringList &buttons) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace velmora
