#include "sim/launcher/WindowCaptureRunner.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QImageWriter>
#include <QPixmap>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QWindow>
#include <string>

#include "gui/AppEngine.h"
#include "gui/WindowText.h"

namespace sim {

namespace {

constexpr int kCaptureFailed = 2;
constexpr int kExposeTimeoutMs = 20000;

// The capture of one run of the tool: what was asked and how it went.
struct CaptureState {
    WindowCapture request;
    bool captured = false;
    std::string failure;
};

// The run being captured; the application's start-up routine looks for it.
CaptureState* armed = nullptr;

QString path(const std::string& file)
{
    return QString::fromLocal8Bit(file.data(), qsizetype(file.size()));
}

std::string failure(const char* what, const std::string& file, const QString& why)
{
    return std::string("cannot write the ") + what + " \"" + file + "\": " + why.toLocal8Bit().toStdString();
}

// Watches the application for the main window being shown, waits until the screen shows it,
// captures it and ends the event loop.
class CaptureWatcher : public QObject {
public:
    CaptureWatcher(CaptureState& state, QObject* parent) : QObject(parent), state_(state) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !window_) {
            if (auto* window = qobject_cast<AppEngine*>(watched)) {
                window_ = window;
                QTimer::singleShot(0, this, [this] { captureIfExposed(); });
                QTimer::singleShot(kExposeTimeoutMs, this, [this] { giveUp(); });
            }
        } else if (event->type() == QEvent::Expose && window_ && watched == window_->windowHandle()) {
            // The screen shows the window now; it paints on this event, and the capture follows.
            QTimer::singleShot(0, this, [this] { captureIfExposed(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void captureIfExposed()
    {
        if (!window_ || state_.captured) return;
        const QWindow* handle = window_->windowHandle();
        if (!handle || !handle->isExposed()) return;
        capture();
        QCoreApplication::exit(state_.failure.empty() ? 0 : kCaptureFailed);
    }

    void giveUp()
    {
        if (state_.captured) return;
        state_.failure = "the window was shown but never appeared on the screen";
        QCoreApplication::exit(kCaptureFailed);
    }

    void capture()
    {
        state_.captured = true;
        if (state_.request.view) {
            // As the user would choose it in the View menu.
            const QString action =
                *state_.request.view == "tab" ? QStringLiteral("m_tabView") : QStringLiteral("m_linearView");
            if (auto* choice = window_->findChild<QAction*>(action)) choice->trigger();
            QCoreApplication::processEvents();
        }
        if (state_.request.screenshot) writeScreenshot(*state_.request.screenshot);
        if (state_.request.windowText && state_.failure.empty()) writeText(*state_.request.windowText);
    }

    void writeScreenshot(const std::string& file)
    {
        // At the screen's resolution: twice the size on a screen scaled by two.
        const QImage picture = window_->grab().toImage();
        QSaveFile out(path(file));
        if (!out.open(QIODevice::WriteOnly)) {
            state_.failure = failure("screenshot", file, out.errorString());
            return;
        }
        QImageWriter writer(&out, "png");
        if (!writer.write(picture)) {
            state_.failure = failure("screenshot", file, writer.errorString());
            out.cancelWriting();
            return;
        }
        if (!out.commit()) state_.failure = failure("screenshot", file, out.errorString());
    }

    void writeText(const std::string& file)
    {
        QSaveFile out(path(file));
        const QByteArray text = windowText(window_->textSections()).toUtf8();
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
            state_.failure = failure("window text", file, out.errorString());
    }

    CaptureState& state_;
    QPointer<AppEngine> window_;
};

// Runs whenever an application object is made: watches it when a capture is armed.
void watchApplication()
{
    if (armed && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(
            new CaptureWatcher(*armed, QCoreApplication::instance()));
}

}  // namespace

int runCapturingWindow(const ToolEntryPoint& tool, int argc, char* argv[], const WindowCapture& capture,
                       std::ostream& err)
{
    // Qt keeps its start-up routines for good; this one does nothing unless a capture is armed.
    static const bool registered = [] {
        qAddPreRoutine(watchApplication);
        return true;
    }();
    (void)registered;

    CaptureState state;
    state.request = capture;
    armed = &state;
    const int code = tool(argc, argv);
    armed = nullptr;

    if (!state.failure.empty()) {
        err << "telquin-sim: " << state.failure << "\n";
        return kCaptureFailed;
    }
    if (!state.captured) {
        // A start that failed keeps its own message and exit code.
        if (code != 0) return code;
        err << "telquin-sim: the tool ended without showing its window\n";
        return kCaptureFailed;
    }
    return code;
}

}  // namespace sim
