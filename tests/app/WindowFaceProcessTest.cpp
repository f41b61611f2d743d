/*
 * Starts the window face with --screenshot and judges it from outside, by exit code, standard
 * error and the files it leaves. WindowRun prepares the folder, environment and launcher; a test
 * may then adjust the environment before it calls run, and reads the results through file(). The
 * tool works inside that folder, so relative names on its command line land where file() looks.
 * The parameterised test covers both displays, the others only the offscreen platform.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/ToolProcess.h"

// The window face as users start it, through telquin-sim's --screenshot, on the offscreen
// platform and on a real X server (xvfb-run).
namespace {

using support::ToolProcess;
using support::ToolRun;

enum class Display { Offscreen, XServer };

// The tool set to run in a folder of its own, on the chosen display.
struct WindowRun {
    // Uses EXPECT because the ASSERT macros return from the function and cannot be used in a
    // constructor; a failed set-up is recorded and the test goes on.
    explicit WindowRun(Display display)
    {
        EXPECT_TRUE(folder.isValid());
        tool.setWorkingDirectory(folder.path());
        if (display == Display::XServer) {
            EXPECT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
                << "xvfb-run is missing: scripts/setup installs it";
            // ToolProcess presets the offscreen platform, which would keep Qt away from the X
            // server that xvfb-run provides.
            tool.environment().remove(QStringLiteral("QT_QPA_PLATFORM"));
            tool.environment().insert(QStringLiteral("LSAN_OPTIONS"),
                                      QStringLiteral("suppressions=" TELQUIN_DESKTOP_LEAKS));
            // With -a xvfb-run looks for a free server number, so runs side by side do not
            // collide; -s hands the screen's size and depth to the server.
            tool.runThrough(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"),
                                                         QStringLiteral("-screen 0 1280x1024x24")});
        }
    }

    QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }

    QTemporaryDir folder;
    ToolProcess tool;
};

// A picture with the skin and the content in it, not one filled with a colour or two.
bool looksDrawn(const QImage& picture)
{
    // Samples every seventh pixel both ways: 143 by 100 points for a 1000 by 700 picture. At least
    // 17 different colours must turn up; a null picture has none and fails.
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7) colours.insert(picture.pixel(x, y));
    return colours.size() > 16;
}

class WindowFace : public ::testing::TestWithParam<Display> {};

TEST_P(WindowFace, ScreenshotIsTheWholeWindowAtTheScreensScale)
{
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        // A new folder for each scale, so the picture read at scale 2 cannot be the one left by
        // scale 1.
        WindowRun run(GetParam());
        run.tool.environment().insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        const ToolRun result = run.tool.run({QStringLiteral("--screenshot"), QStringLiteral("window.png")});
        ASSERT_FALSE(result.crashed) << result.err.toStdString();
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QImage picture(run.file(QStringLiteral("window.png")));
        ASSERT_FALSE(picture.isNull());
        // The window's size is fixed in logical units, so scale 2 must give 2000 by 1400 pixels.
        // That is more than the X server's 1280 by 1024 screen, and the picture must still be
        // whole.
        EXPECT_EQ(picture.size(), QSize(1000, 700) * scale);
        EXPECT_TRUE(looksDrawn(picture));
        // As in every start of the window face, the report in the working directory.
        QFile report(run.file(QStringLiteral("System_Information.txt")));
        // Opened without text mode, so the carriage returns stay in the data and the comparison
        // covers the line ends.
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        EXPECT_TRUE(
            report.readAll().startsWith(QByteArray(78, '=') + "\r\nProcessor0 Core0 Information:\r\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, WindowFace, ::testing::Values(Display::Offscreen, Display::XServer),
                         [](const auto& info) {
                             // Gives the test names a readable ending in place of an index;
                             // googletest accepts only letters, digits and underscores here.
                             return info.param == Display::Offscreen ? std::string("Offscreen")
                                                                     : std::string("XServer");
                         });

TEST(WindowCapture, ViewIsChosenBeforeThePicture)
{
    // Both runs share this folder, so the two pictures are there together for the comparison.
    WindowRun run(Display::Offscreen);
    for (const QString& view : {QStringLiteral("linear"), QStringLiteral("tab")}) {
        const ToolRun result = run.tool.run(
            {QStringLiteral("--machine"), QStringLiteral("family-10h-multi-node"), QStringLiteral("--view"),
             view, QStringLiteral("--screenshot"), view + QStringLiteral(".png")});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    }
    const QImage linear(run.file(QStringLiteral("linear.png")));
    const QImage tab(run.file(QStringLiteral("tab.png")));
    // One missing picture would differ from the other and satisfy the inequality below, so both
    // must have loaded first.
    ASSERT_FALSE(linear.isNull() || tab.isNull());
    EXPECT_NE(linear, tab);
}

TEST(WindowCapture, FileThatCannotBeWrittenEndsWithTwoAndSaysWhy)
{
    WindowRun run(Display::Offscreen);
    // The folder in this path is never created, so the file cannot be opened. Code 2 keeps this
    // failure apart from the 1 and 255 of a failed start.
    const ToolRun result =
        run.tool.run({QStringLiteral("--screenshot"), run.file(QStringLiteral("no-such-folder/window.png"))});
    ASSERT_FALSE(result.crashed);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains("cannot write the screenshot")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("no-such-folder/window.png")) << result.err.toStdString();
}

TEST(WindowCapture, StartThatFailsKeepsItsMessageAndExitCode)
{
    WindowRun run(Display::Offscreen);
    const ToolRun result = run.tool.run({QStringLiteral("--machine"), QStringLiteral("other-vendor"),
                                         QStringLiteral("--screenshot"), QStringLiteral("window.png")});
    ASSERT_FALSE(result.crashed);
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_TRUE(result.err.contains("Non QVR processor detected.")) << result.err.toStdString();
    // A refused start must not leave a picture behind that could be taken for a result.
    EXPECT_FALSE(QFile::exists(run.file(QStringLiteral("window.png"))));
}

}  // namespace
