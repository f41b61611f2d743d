#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/ToolProcess.h"

// What the window shows, as telquin-sim --window-text writes it, on every shipped machine the
// tool starts on, against golden files worked out from the machines' registers
// (tests/app/window-text/compose lays out the hand-worked values).
namespace {

using support::ToolProcess;
using support::ToolRun;

const QDir kGoldens(QStringLiteral(TELQUIN_WINDOW_TEXT_GOLDENS));
// The shipped machines that refuse to start have no window.
const QStringList kRefused = {QStringLiteral("family-13h"), QStringLiteral("other-vendor"),
                              QStringLiteral("no-driver")};
// The SMBus machines are the default machine with a south bridge's SMBus controller, which the
// window does not show: they show the default machine's window.
const QStringList kShowTheDefaultMachine = {
    QStringLiteral("family-10h-vask"), QStringLiteral("family-10h-vask20"), QStringLiteral("family-10h-hx40"),
    QStringLiteral("family-10h-mcp55")};

QString goldenOf(const QString& machine)
{
    const QString shown = kShowTheDefaultMachine.contains(machine) ? QStringLiteral("default") : machine;
    return kGoldens.filePath(shown + QStringLiteral(".txt"));
}

QStringList startingMachines()
{
    QStringList names;
    const ToolRun list = ToolProcess().run({QStringLiteral("--list-machines")});
    for (const QByteArray& line : list.out.split('\n')) {
        const QString name = QString::fromUtf8(line.left(line.indexOf(' ')));
        if (!name.isEmpty() && !kRefused.contains(name)) names << name;
    }
    return names;
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Empty when the texts are equal, otherwise the first line where they part.
std::string firstDifference(const QByteArray& actual, const QByteArray& expected)
{
    if (actual == expected) return {};
    const QList<QByteArray> got = actual.split('\n');
    const QList<QByteArray> want = expected.split('\n');
    for (qsizetype i = 0;; ++i) {
        const QByteArray a = i < got.size() ? got[i] : QByteArray("(end)");
        const QByteArray w = i < want.size() ? want[i] : QByteArray("(end)");
        if (a != w)
            return "line " + std::to_string(i + 1) + ": \"" + a.toStdString() + "\", golden \"" +
                   w.toStdString() + "\"";
    }
}

TEST(WindowText, EveryShippedMachineShowsWhatItsRegistersSay)
{
    const QStringList machines = startingMachines();
    ASSERT_GE(machines.size(), 10);
    for (const QString& machine : machines) {
        SCOPED_TRACE(machine.toStdString());
        const QString golden = goldenOf(machine);
        ASSERT_TRUE(QFileInfo::exists(golden)) << "every machine the tool starts on needs its golden file";

        QTemporaryDir work;
        ToolProcess tool;
        tool.setWorkingDirectory(work.path());
        const ToolRun run = tool.run({QStringLiteral("--machine"), machine, QStringLiteral("--window-text"),
                                      QStringLiteral("window.txt")});
        ASSERT_FALSE(run.crashed) << run.err.toStdString();
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(
            firstDifference(read(QDir(work.path()).filePath(QStringLiteral("window.txt"))), read(golden)),
            "");
    }
}

TEST(WindowText, WrittenBesideTheScreenshotTheSame)
{
    QTemporaryDir work;
    ToolProcess tool;
    tool.setWorkingDirectory(work.path());
    const ToolRun run = tool.run({QStringLiteral("--window-text"), QStringLiteral("window.txt"),
                                  QStringLiteral("--screenshot"), QStringLiteral("window.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(work.path()).filePath(QStringLiteral("window.png"))));
    EXPECT_EQ(firstDifference(read(QDir(work.path()).filePath(QStringLiteral("window.txt"))),
                              read(goldenOf(QStringLiteral("default")))),
              "");
}

}  // namespace
