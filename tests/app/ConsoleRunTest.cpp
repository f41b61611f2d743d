#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>

#include "support/ToolProcess.h"
#include "support/Trace.h"

namespace {

constexpr char kConfigRead[] = "0xFFF0282C";

// A scan of the PCI space probes offset 0 of every device down to bus FFh, device 1Fh; nothing
// else reads that far.
bool isLastProbeOfAScan(const support::TraceLine& line)
{
    return line.code == kConfigRead && line.in.size() >= 5 && line.in[0] == 0xFF && line.in[1] == 0x1F &&
           line.in[2] == 0 && line.in[4] == 0;
}

TEST(ConsoleRun, ScansThePciSpaceOnce)
{
    support::ToolProcess tool;
    const QString tracePath = QDir(tool.tmpDir()).filePath(QStringLiteral("trace.txt"));
    const support::ToolRun run =
        tool.run({QStringLiteral("--trace"), tracePath, QStringLiteral("-all"), QStringLiteral("-b")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    QFile file(tracePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto trace = support::parseTrace(file.readAll().toStdString());

    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), isLastProbeOfAScan), 1);
}

}  // namespace
