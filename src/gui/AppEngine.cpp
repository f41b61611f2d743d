#include "gui/AppEngine.h"

#include <QCoreApplication>

AppEngine::AppEngine(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {}

void AppEngine::setup()
{
    setWindowTitle(QCoreApplication::translate("MainWindow", "QVR Telquin"));
}
