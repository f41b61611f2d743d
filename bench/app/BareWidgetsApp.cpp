#include <QApplication>
#include <QTimer>

// The yardstick of the console face's start-up: a Qt Widgets application that starts (on
// whatever platform the environment names, offscreen in the benchmark) and ends with its
// first event loop turn.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
