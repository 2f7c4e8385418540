/*
 * Starts the program: reads the command line, builds the window and its helpers, and hands over to
 * the event loop. A request for help or the version is answered without a display. Otherwise the
 * order matters, as the window's constructor reads the settings that later steps use.
 */
#include "about/programicon.h"
#include "app/mainwindow.h"
#include "platform/widgetprompts.h"
#include "settings/fontsubstitutions.h"
#include "settings/qttranslations.h"
#include "table/recoverycopy.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTranslator>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// True when the arguments only ask for help or the version, which need no display.
bool asksForTextOnly(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i) {
        // Arguments after -- are file names, so "-- --help" names a file and asks for nothing.
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        for (const char *option : {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

void describeArguments(QCommandLineParser &parser) {
    parser.setApplicationDescription(u"Builds simple data tables of named columns and entries, "
                                     u"saved as tab-separated .vmd files."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(u"file"_s, u"A table file to open at start-up."_s, u"[file]"_s);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication::setApplicationName(u"velmora"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));

    QCommandLineParser parser;
    describeArguments(parser);
    if (asksForTextOnly(argc, argv)) {
        QCoreApplication app(argc, argv);
        parser.process(app); // prints and exits
        return 0;
    }

    QApplication app(argc, argv);
    parser.process(app);
    // Drawing the icon's pixmaps needs the QApplication to exist.
    QApplication::setWindowIcon(velmora::programIcon());
    velmora::registerFontSubstitutions();
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        parser.showHelp(1);

    // Declared before the window, which keeps a reference to it and is destroyed first.
    velmora::WidgetPrompts prompts;
    velmora::MainWindow window(QCoreApplication::applicationDirPath(), prompts);
    // Qt's own texts in the start-up language, like the window's kept texts.
    QTranslator qtTexts;
    // The language name is known only once the window has read its settings.
    if (velmora::qttranslations::load(qtTexts, window.hiddenFields().languageName))
        QCoreApplication::installTranslator(&qtTexts);
    prompts.setWindow(&window);
    window.showAtStart();
    // A copy left by an earlier run is offered before the file is opened; opening then asks before
    // replacing a restored table.
    window.keepRecoveryCopies(velmora::RecoveryCopy::defaultFolder());
    if (!files.isEmpty())
        window.openTableFile(files.first());
    return app.exec();
}
