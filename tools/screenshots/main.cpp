// Draws the manual's screenshots from the program's own windows: the main window
// with a table open, its Edit menu, the entry and column dialogs, the Options pages,
// the About dialog, and the printed pages as a PDF file. scripts/screenshots runs it
// under Xvfb and turns the PDF into a picture.

#include "about/aboutdialog.h"
#include "about/programicon.h"
#include "app/mainwindow.h"
#include "editing/deletecolumndialog.h"
#include "editing/editcolumndialog.h"
#include "editing/entrydialog.h"
#include "platform/prompts.h"
#include "printing/printtable.h"
#include "settings/fontsubstitutions.h"
#include "settings/optionsdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QTabBar>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace velmora;

namespace {

// Nobody is there to answer: any question means the run went wrong.
class NoPrompts : public Prompts {
public:
    int messageBox(const QString &text, int, const QString &) override { fail(text); }
    QString inputBox(const QString &prompt, const QString &) override { fail(prompt); }
    QString openFileName(const QString &title, const QString &, const QStringList &) override {
        fail(title);
    }
    QString saveFileName(const QString &title, const QString &, const QStringList &,
                         int *) override {
        fail(title);
    }
    int choose(const QString &text, const QString &, const QStringList &) override { fail(text); }

private:
    [[noreturn]] static void fail(const QString &text) {
        std::fprintf(stderr, "velmora-screenshots: the program asked: %s\n", qPrintable(text));
        std::exit(1);
    }
};

// Lets the windows lay out and paint.
void settle() {
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
}

class Camera {
public:
    explicit Camera(const QString &folder) : m_folder(folder) {}

    void take(QWidget &widget, const QString &name) {
        settle();
        const QString path = m_folder.filePath(name + u".png"_s);
        // Quality 0 is the strongest PNG compression.
        if (!widget.grab().toImage().save(path, "PNG", 0)) {
            std::fprintf(stderr, "velmora-screenshots: cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        std::printf("%s\n", qPrintable(path));
    }

    // Shows a dialog without its modal loop, takes it and closes it.
    void takeDialog(QDialog &dialog, const QString &name) {
        dialog.show();
        take(dialog, name);
        dialog.hide();
    }

    QString path(const QString &name) const { return m_folder.filePath(name); }

private:
    QDir m_folder;
};

template <typename T> T *child(const QWidget &parent, const QString &name) {
    T *found = parent.findChild<T *>(name);
    if (!found) {
        std::fprintf(stderr, "velmora-screenshots: no control %s\n", qPrintable(name));
        std::exit(1);
    }
    return found;
}

void takeMainWindow(MainWindow &window, Camera &camera) {
    window.resize(720, 440);
    TableView *view = window.listView();
    // As a user would widen the columns to their texts, with a little room to spare.
    view->resizeColumnsToContents();
    for (int column = 0; column < view->model()->columnCount(); ++column)
        view->horizontalHeader()->resizeSection(column,
                                                view->horizontalHeader()->sectionSize(column) + 12);
    view->selectEntry(2);
    camera.take(window, u"main-window"_s);

    auto *edit = child<QMenu>(window, u"edit"_s);
    edit->popup(window.mapToGlobal(QPoint(40, 20)));
    camera.take(*edit, u"edit-menu"_s);
    edit->hide();
}

void takeDialogs(MainWindow &window, Camera &camera) {
    WindowContext &context = window.context();
    {
        EntryDialog dialog(context.model->table(), context.strings(), EntryDialog::Mode::Edit,
                           window.listView()->selectedEntry());
        child<QComboBox>(dialog, u"Combo1"_s)->setCurrentIndex(4);
        child<QLineEdit>(dialog, u"Text1"_s)->setText(u"Reading chair"_s);
        camera.takeDialog(dialog, u"entry-dialog"_s);
    }
    {
        EditColumnDialog dialog(context.model->table(), context.strings());
        child<QComboBox>(dialog, u"Combo1"_s)->setCurrentIndex(4);
        child<QLineEdit>(dialog, u"Text1"_s)->setText(u"Room"_s);
        camera.takeDialog(dialog, u"edit-column"_s);
    }
    {
        DeleteColumnDialog dialog(context.model->table(), context.strings());
        child<QComboBox>(dialog, u"Combo1"_s)->setCurrentIndex(3);
        camera.takeDialog(dialog, u"delete-column"_s);
    }
    {
        // The dialog deletes itself when closed; it is only hidden here.
        auto *options = new OptionsDialog(context, &window);
        auto *tabs = child<QTabBar>(*options, u"TabStrip1"_s);
        options->show();
        const char *pages[] = {"options-background", "options-font", "options-language"};
        for (int page = 0; page < 3; ++page) {
            tabs->setCurrentIndex(page);
            camera.take(*options, QString::fromLatin1(pages[page]));
        }
        options->hide();
        delete options;
    }
    {
        AboutDialog dialog(context.strings(), *context.prompts);
        camera.takeDialog(dialog, u"about"_s);
    }
}

void printPages(MainWindow &window, Camera &camera) {
    // The pages Print table makes, on A4 with half-inch margins, as its PDF fallback does.
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                             QMarginsF(36, 36, 36, 36));
    const QString path = camera.path(u"printed-page.pdf"_s);
    const FileResult saved = saveTablePdf(window.context().model->table(), path, layout);
    if (!saved) {
        std::fprintf(stderr, "velmora-screenshots: %s\n", qPrintable(saved.error));
        std::exit(1);
    }
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"velmora"_s);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Draws the manual's screenshots."_s);
    parser.addHelpOption();
    parser.addPositionalArgument(u"program-folder"_s,
                                 u"Where config.ini and Languages are (a scratch copy)."_s);
    parser.addPositionalArgument(u"table"_s, u"The table file to show."_s);
    parser.addPositionalArgument(u"output"_s, u"The folder the pictures go to."_s);
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 3)
        parser.showHelp(2);

    QApplication::setWindowIcon(programIcon());
    registerFontSubstitutions();
    QDir().mkpath(args[2]);
    Camera camera(args[2]);

    NoPrompts prompts;
    MainWindow window(args[0], prompts);
    window.showAtStart();
    window.openTableFile(args[1]);
    if (window.context().model->table().entryCount() == 0) {
        std::fprintf(stderr, "velmora-screenshots: %s holds no entries\n", qPrintable(args[1]));
        return 1;
    }
    takeMainWindow(window, camera);
    takeDialogs(window, camera);
    printPages(window, camera);
    return 0;
}
