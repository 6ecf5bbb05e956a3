#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

#include "platform/Settings.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkway"));
    QApplication::setOrganizationName(QStringLiteral("Larkway"));
    QApplication::setApplicationVersion(QStringLiteral(LARKWAY_VERSION));

    QString error;
    QString help;
    const Settings settings =
        Settings::load(QApplication::arguments(), QProcessEnvironment::systemEnvironment(), &error,
                       &help);
    if (!help.isEmpty()) {
        std::fputs(qUtf8Printable(help), stdout);
        return 0;
    }
    if (!error.isEmpty()) {
        std::fprintf(stderr, "larkway: %s\n", qUtf8Printable(error));
        return 2;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Larkway"));
    window.setFixedSize(320, settings.screenHeight);
    window.show();
    if (settings.selfTest)
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
