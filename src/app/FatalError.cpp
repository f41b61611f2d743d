/*
 * Joins the translated text and suffix into one message, then prints it to standard error or
 * blocks in a modal box until it is closed; ending the process is left to the caller.
 */
#include "app/FatalError.h"

#include <QGuiApplication>
#include <QObject>
#include <QString>
#include <cstdio>

namespace {
constexpr char kTitle[] = "QVR Telquin Error";
constexpr char kSuffix[] = " Exiting QVR Telquin.";
constexpr char kOffscreenPlatform[] = "offscreen";
}  // namespace

void ShowFatalError(const char* text, QWidget* parent, QMessageBox::Icon icon)
{
    const QString message = QObject::tr(text) + QObject::tr(kSuffix);

    // Needs the application object to exist, since the platform name is empty before; offscreen,
    // exec() would wait for a click nobody can make.
    if (QGuiApplication::platformName() == QLatin1String(kOffscreenPlatform)) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        std::fflush(stderr);
        return;
    }

    QMessageBox box(icon, QObject::tr(kTitle),
                    QStringLiteral("<p align=\"center\">") + message + QStringLiteral("</p>"),
                    QMessageBox::Ok, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}
