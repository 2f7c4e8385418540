#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Catches what the program asks the desktop to open (QDesktopServices::setUrlHandler
// with the slot "open").
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};
