/*
 * Checks the machine profiles from outside by starting the launcher as a separate process. One
 * table holds the expected processor count and exit code of each shipped machine; the listing must
 * agree with it in both directions, and each row is then described and started. A last test starts
 * profiles with damaged data, given by path instead of by name, and expects an ordinary successful
 * end.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <map>

#include "support/ToolProcess.h"

// The shipped machines as users meet them: listed, described and started through telquin-sim.
namespace {

using support::ToolProcess;
using support::ToolRun;

// An exit status keeps only the low eight bits: -1 & 0xFF is 255.
constexpr int kCheckFailedExitCode = 255;  // -1 as the shell sees it

// The two values are checked by separate runs: processors against the --describe text, exitCode
// against a start with -all.
struct Expectation {
    int processors;  // listed in the profile
    int exitCode;    // of the console face, -all
};

// Every shipped machine: the machines built to run end with 0, the refusals with their code.
const std::map<QString, Expectation> kShipped = {
    {QStringLiteral("default"), {4, 0}},
    {QStringLiteral("family-0fh-rev-e"), {2, 0}},
    {QStringLiteral("family-0fh-rev-f"), {2, 0}},
    {QStringLiteral("family-11h"), {2, 0}},
    {QStringLiteral("family-10h-two-socket"), {8, 0}},
    {QStringLiteral("family-10h-three-socket"), {18, 0}},
    {QStringLiteral("family-10h-multi-node"), {24, 0}},
    {QStringLiteral("family-10h-eight-node"), {32, 0}},
    {QStringLiteral("family-10h-numbering"), {4, 0}},
    {QStringLiteral("family-10h-no-l3"), {2, 0}},
    // The default machine's processors on each SMBus south bridge.
    {QStringLiteral("family-10h-vask"), {4, 0}},
    {QStringLiteral("family-10h-vask20"), {4, 0}},
    {QStringLiteral("family-10h-hx40"), {4, 0}},
    {QStringLiteral("family-10h-mcp55"), {4, 0}},
    {QStringLiteral("family-13h"), {2, kCheckFailedExitCode}},
    {QStringLiteral("other-vendor"), {1, kCheckFailedExitCode}},
    {QStringLiteral("no-driver"), {4, 1}},
};

QStringList onMachine(const QString& machine, const QStringList& arguments)
{
    // No "--" is added here, because --describe is meant for the launcher itself. The machine may
    // be a shipped name or the path of a profile file.
    return QStringList{QStringLiteral("--machine"), machine} + arguments;
}

TEST(ShippedMachines, ListedWithADescriptionEach)
{
    const ToolRun run = ToolProcess().run({QStringLiteral("--list-machines")});
    ASSERT_EQ(run.exitCode, 0);
    std::map<QString, QString> listed;
    for (const QString& line : QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The name ends at the first white space and the description must begin with a visible
        // character, so a name followed by nothing but blanks does not match.
        const auto match = QRegularExpression(QStringLiteral("^(\\S+)\\s+(\\S.*)$")).match(line);
        ASSERT_TRUE(match.hasMatch()) << qPrintable(line) << ": a name and a description";
        listed[match.captured(1)] = match.captured(2);
    }
    // The first loop finds a machine that vanished from the listing, the second one that was added
    // without a row in kShipped.
    for (const auto& [name, expectation] : kShipped) EXPECT_TRUE(listed.contains(name)) << qPrintable(name);
    for (const auto& [name, description] : listed)
        EXPECT_TRUE(kShipped.contains(name)) << qPrintable(name) << " needs a row";
}

TEST(ShippedMachines, EachIsDescribedAndStartsWithItsExitCode)
{
    for (const auto& [name, expectation] : kShipped) {
        SCOPED_TRACE(qPrintable(name));
        const ToolRun described = ToolProcess().run(onMachine(name, {QStringLiteral("--describe")}));
        EXPECT_FALSE(described.crashed);
        EXPECT_EQ(described.exitCode, 0);
        EXPECT_TRUE(described.out.startsWith("Machine: ")) << described.out.left(200).constData();
        // The text on both sides pins the whole number: "\nProcessors: 2 listed" is not found in a
        // line saying "Processors: 24 listed".
        EXPECT_TRUE(described.out.contains("\nProcessors: " + QByteArray::number(expectation.processors) +
                                           " listed"));

        const ToolRun started = ToolProcess().run(onMachine(name, {QStringLiteral("-all")}));
        // A refusal is still an ordinary end: the machines expected to return 255 or 1 must exit
        // by themselves too.
        EXPECT_FALSE(started.crashed);
        EXPECT_EQ(started.exitCode, expectation.exitCode) << started.err.constData();
    }
}

// Firmware and registers a user could hand the tool broken: it must neither hang nor crash.
TEST(DamagedMachines, StartAndEndNormally)
{
    for (const char* file : {"ht-capability-loop.json", "pss-cut-short.json", "smbios-overrun.json",
                             "pstate-msr-missing.json"}) {
        SCOPED_TRACE(file);
        // The macro must expand to a string literal, since the "/" is joined to it at compile
        // time.
        const QString profile = QStringLiteral(TELQUIN_DAMAGED_PROFILES "/") + QLatin1String(file);
        const ToolRun run = ToolProcess().run(onMachine(profile, {QStringLiteral("-all")}));
        EXPECT_FALSE(run.crashed);
        // Damaged data must not turn into a refusal either: the full listing has to end with 0.
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    }
}

}  // namespace
