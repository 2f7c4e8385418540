// A program that stands in for Velmora in the crash test: "change FOLDER" opens
// FOLDER/t.vmd in the main window, changes it as a user would, says "written" once
// the recovery copy is on disk and waits to be killed; "restore FOLDER" starts again,
// answers Restore and prints what it asked and the table it holds.

#include "filebytes.h"
#include "scriptedprompts.h"

#include "app/mainwindow.h"
#include "table/recoverycopy.h"
#include "table/tablefile.h"
#include "table/tablemodel.h"
#include "table/tableview.h"

#include <QAction>
#include <QApplication>
#include <QDir>

#include <cstdio>

using namespace Qt::StringLiterals;
using velmora::MainWindow;
using velmora::RecoveryCopy;

int main(int argc, char *argv[]) {
    QApplication::setApplicationName(u"velmora"_s);
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 3)
        return 2;
    const QDir folder(args[2]);
    ScriptedPrompts prompts;
    MainWindow window(folder.path(), prompts);

    if (args[1] == u"change") {
        if (!filebytes::write(folder.filePath(u"t.vmd"_s), "Name\t\r\nAnn\t\r\n"))
            return 3;
        window.keepRecoveryCopies(RecoveryCopy::defaultFolder());
        window.recoveryCopy()->setIntervalMs(100);
        window.openTableFile(folder.filePath(u"t.vmd"_s));
        QObject::connect(window.recoveryCopy(), &RecoveryCopy::written, [](bool ok) {
            std::puts(ok ? "written" : "failed");
            std::fflush(stdout);
        });
        prompts.inputAnswers = {u"City"_s};
        window.findChild<QAction *>(u"newcolumn"_s)->trigger();
        velmora::TableModel &model = *window.listView()->tableModel();
        model.setData(model.index(0, 1), u"Rome"_s);
        return QApplication::exec();
    }

    prompts.choiceAnswers = {0}; // Restore
    window.keepRecoveryCopies(RecoveryCopy::defaultFolder());
    QByteArray bytes = velmora::tablefile::toBytes(window.listView()->tableModel()->table());
    bytes.replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n");
    std::printf("asked %d\nchanged %d\n%s\n%s\n", int(prompts.choices().size()),
                int(window.isWindowModified()), window.panelText(3).toUtf8().constData(),
                bytes.constData());
    return 0;
}
