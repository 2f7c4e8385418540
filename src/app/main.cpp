#include "settings/fixedtexts.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(velmora::fixedtexts::programTitle.toString());
    window.show();
    return app.exec();
}
