#include "app/EntryPoint.h"

#include <QObject>
#include <QString>
#include <cstdio>
#include <exception>
#include <memory>

#include "app/CommandLine.h"
#include "app/FatalError.h"
#include "app/Headless.h"
#include "app/QtSingleApplication.h"
#include "app/RuntimeDirectory.h"
#include "app/Startup.h"
#include "app/StartupChecks.h"
#include "gui/AppEngine.h"
#include "info/SystemInfoProvider.h"
#include "platform/Platform.h"

namespace {

constexpr char kApplicationId[] = "QVR Telquin Tool";
constexpr char kSingleInstanceMessage[] = "SingleInstance";
constexpr int kSingleInstanceTimeoutMs = 5000;
constexpr char kWidgetStyle[] = "windowsxp";
constexpr char kFallbackStyle[] = "Fusion";
constexpr char kDesktopFileName[] = "telquin";
constexpr char kInternalErrorMessage[] = "Unable to initialize QVR Telquin due to an internal error.";
constexpr int kFatalErrorExitCode = 1;
constexpr char kNoDisplayMessage[] =
    "QVR Telquin: the main window needs a display; none is set (DISPLAY, WAYLAND_DISPLAY) and no Qt "
    "platform was chosen (QT_QPA_PLATFORM).\n";

// The window face: the set-up's title plus one blank, shown until the last window closes.
int runWindowFace(QtSingleApplication& app, AppEngine& window)
{
    window.setup();
    window.setWindowTitle(window.windowTitle() + QObject::tr(" "));
    window.show();
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    return app.exec();
}

// The console face: the command-line utility answers the arguments.
int runConsoleFace(int argc, char* argv[])
{
    CommandLine commandLine;
    return commandLine.run(argc, argv);
}

}  // namespace

int telquinMain(int argc, char* argv[])
{
    return telquinMainWithConsoleFace(argc, argv, runConsoleFace);
}

int telquinMainWithConsoleFace(int argc, char* argv[], const ConsoleFace& consoleFace)
{
    const bool windowFace = argc <= 1;

    if (!hasDisplayOrChosenPlatform()) {
        if (windowFace) {
            std::fputs(kNoDisplayMessage, stderr);
            return kFatalErrorExitCode;
        }
        chooseOffscreenPlatform();
    }

    provideRuntimeDirectory();

    // A console exists because the executable is a console program; the window face has no use for it.
    if (argc == 1) platform::current().freeConsole();

    // Every argument belongs to the tool: Qt gets the program name only, so that it neither takes
    // options such as -platform or -style for itself nor removes them from what the console
    // utility sees. Its platform comes from its environment (QT_QPA_PLATFORM, the headless rule).
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    auto app =
        std::make_unique<QtSingleApplication>(QString::fromLatin1(kApplicationId), qtArgc, qtArgv, true);
    // Where Qt cannot make the tool's style, Fusion, so that the skinned window looks the same on
    // every desktop.
    if (!QApplication::setStyle(QString::fromLatin1(kWidgetStyle)))
        QApplication::setStyle(QString::fromLatin1(kFallbackStyle));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));

    if (app->sendMessage(QString::fromLatin1(kSingleInstanceMessage), kSingleInstanceTimeoutMs)) return 0;
    app->initialize(true);

    auto window = std::make_unique<AppEngine>();
    app->setActivationWindow(window.get());
    if (windowFace) window->prepareSetup();

    int exitCode = 0;
    try {
        InitializeSystem();
        if (const char* failure = failedStartupCheck(systemInfoProvider())) {
            // The process ends right here; the hardware objects go with it.
            ShowFatalError(failure, window.get(), QMessageBox::Critical);
            return kUnsupportedProcessorExitCode;
        }
        exitCode = windowFace ? runWindowFace(*app, *window) : consoleFace(argc, argv);
    } catch (const std::exception& error) {
        ShowFatalError(error.what(), window.get(), QMessageBox::Critical);
        exitCode = kFatalErrorExitCode;
    } catch (...) {
        ShowFatalError(kInternalErrorMessage, window.get(), QMessageBox::Critical);
        exitCode = kFatalErrorExitCode;
    }
    ReleaseSystem();
    return exitCode;
}
