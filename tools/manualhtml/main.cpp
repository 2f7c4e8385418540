// Turns the manual's Markdown into one HTML page for the browser, with Qt's own
// Markdown reader, so that the program and the package need nothing more.
//   velmora-manualhtml MANUAL.md OUTPUT.html

#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fputs("usage: velmora-manualhtml MANUAL.md OUTPUT.html\n", stderr);
        return 2;
    }
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QTextDocument document;
    document.setMarkdown(QString::fromUtf8(in.readAll()));
    // The first heading names the page.
    document.setMetaInformation(QTextDocument::DocumentTitle, u"Velmora manual"_s);
    QSaveFile out(args[2]);
    const QByteArray html = document.toHtml().toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(html) != html.size() || !out.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
