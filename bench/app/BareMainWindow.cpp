#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

// The yardstick of the window face's start-up: a Qt Widgets application that shows an empty
// 1000 x 700 main window and ends as soon as the window is on the screen, as telquin-sim
// --window-text ends the tool.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1000, 700);
    window.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.windowHandle() && window.windowHandle()->isExposed()) app.quit();
    });
    poll.start(0);
    return app.exec();
}
