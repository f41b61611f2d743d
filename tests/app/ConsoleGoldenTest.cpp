/*
 * Compares the tool's console output with stored text, machine by machine. Folder names drive the
 * run: each is both a test parameter and the value given to --machine, and each file name in it
 * selects the tool's arguments from a table. Gaps are caught from two sides: a folder lacking a
 * required case fails, and so does a machine that the tool lists, and is not known to refuse, when
 * it has no folder. A new machine therefore needs only files, while a new case needs a table row
 * as well.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <map>
#include <string>
#include <vector>

#include "support/ToolProcess.h"

namespace {

using support::ToolProcess;
using support::ToolRun;

// Console output of every shipped machine, worked out from its registers: one folder per
// machine holding one file per case below; "@VERSION@" stands for the build's product version.
const QString kGoldens = QStringLiteral(TELQUIN_CONSOLE_GOLDENS);
// Joined as major.minor.patch, so 1, 2 and 3 would give "1.2.3". Goldens carry a placeholder
// instead, and a version bump leaves them unchanged.
const QByteArray kVersion = QByteArray::number(TELQUIN_VERSION_MAJOR) + '.' +
                            QByteArray::number(TELQUIN_VERSION_MINOR) + '.' +
                            QByteArray::number(TELQUIN_VERSION_PATCH);

// The tool's arguments of each case.
const std::map<QString, QStringList> kCases = {
    // Every machine.
    {QStringLiteral("all"), {QStringLiteral("-all")}},
    {QStringLiteral("all-brief"), {QStringLiteral("-ALL"), QStringLiteral("-b")}},
    {QStringLiteral("help"), {QStringLiteral("-help")}},
    {QStringLiteral("help-brief"), {QStringLiteral("-b"), QStringLiteral("-HeLp")}},
    {QStringLiteral("h"), {QStringLiteral("-h")}},
    {QStringLiteral("h-options"),
     {QStringLiteral("-h"), QStringLiteral("-FMS"), QStringLiteral("-tlbworkaround"),
      QStringLiteral("-nosuch"), QStringLiteral("-?")}},
    {QStringLiteral("items"),
     {QStringLiteral("-procname"), QStringLiteral("-FMS"), QStringLiteral("-extfamily"),
      QStringLiteral("-l1datacachesize"), QStringLiteral("-l2cachesize"), QStringLiteral("-L3CacheSize"),
      QStringLiteral("-sse4asupp"), QStringLiteral("-issvmsupp"), QStringLiteral("-rdtscpsupp"),
      QStringLiteral("-isguestmode"), QStringLiteral("-tlbworkaround"), QStringLiteral("-B"),
      QStringLiteral("-nosuch")}},
    {QStringLiteral("items-brief"),
     {QStringLiteral("-procname"), QStringLiteral("-FMS"), QStringLiteral("-extfamily"),
      QStringLiteral("-l1datacachesize"), QStringLiteral("-l2cachesize"), QStringLiteral("-L3CacheSize"),
      QStringLiteral("-sse4asupp"), QStringLiteral("-issvmsupp"), QStringLiteral("-rdtscpsupp"),
      QStringLiteral("-isguestmode"), QStringLiteral("-tlbworkaround"), QStringLiteral("-B"),
      QStringLiteral("-nosuch"), QStringLiteral("-b")}},
    // Which switch wins (the default machine).
    {QStringLiteral("all-wins"),
     {QStringLiteral("-help"), QStringLiteral("-h"), QStringLiteral("-fms"), QStringLiteral("-All"),
      QStringLiteral("-b")}},
    {QStringLiteral("help-wins"), {QStringLiteral("-fms"), QStringLiteral("-h"), QStringLiteral("-HELP")}},
    {QStringLiteral("h-wins"), {QStringLiteral("-fms"), QStringLiteral("-?"), QStringLiteral("-b")}},
    {QStringLiteral("no-valid-item"),
     {QStringLiteral("-H"), QStringLiteral("-all-"), QStringLiteral("--fms")}},
};
// Cases that each machine's folder must hold. The other four in kCases, such as all-wins, run only
// in folders that have a file for them.
const QStringList kEveryMachine = {QStringLiteral("all"),   QStringLiteral("all-brief"),
                                   QStringLiteral("help"),  QStringLiteral("help-brief"),
                                   QStringLiteral("h"),     QStringLiteral("h-options"),
                                   QStringLiteral("items"), QStringLiteral("items-brief")};

// Shipped machines the tool refuses at start-up; the start-up tests cover their messages.
const QStringList kRefusals = {QStringLiteral("other-vendor"), QStringLiteral("family-13h"),
                               QStringLiteral("no-driver")};

std::vector<std::string> machinesWithGoldens()
{
    // Stray files beside the folders are ignored, and sorting by name keeps the test order stable.
    std::vector<std::string> machines;
    for (const QString& name : QDir(kGoldens).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        machines.push_back(name.toStdString());
    return machines;
}

QStringList onMachine(const QString& machine, const QStringList& toolArguments)
{
    // The "--" keeps switches such as -h or --fms on the tool's side instead of being read as
    // launcher options.
    return QStringList{QStringLiteral("--machine"), machine, QStringLiteral("--")} + toolArguments;
}

class ConsoleGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(ConsoleGolden, EveryCaseMatchesItsGoldenByteForByte)
{
    const QString machine = QString::fromStdString(GetParam());
    const QDir folder(QDir(kGoldens).filePath(machine));
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    // A missing golden is reported without stopping, so one run names all the gaps and still
    // compares the files that exist.
    for (const QString& required : kEveryMachine)
        EXPECT_TRUE(files.contains(required + QStringLiteral(".out")))
            << "no golden " << required.toStdString();

    for (const QString& file : files) {
        // Dropping the four characters of ".out" leaves the case name: "help-brief.out" gives
        // "help-brief".
        const QString name = file.chopped(4);
        SCOPED_TRACE(qPrintable(machine + QLatin1Char('/') + file));
        // Must come before kCases.at, which throws for an unknown name. A file without a table row
        // ends this machine's test instead of being skipped unnoticed.
        ASSERT_TRUE(file.endsWith(QStringLiteral(".out")) && kCases.contains(name)) << "unknown case";
        QFile golden(folder.filePath(file));
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
        const QByteArray expected = golden.readAll().replace("@VERSION@", kVersion);

        const ToolRun run = ToolProcess().run(onMachine(machine, kCases.at(name)));
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 0);
        // Holds for unknown switches too: h-options and items pass -nosuch, and still nothing may
        // reach stderr and the exit code must be 0.
        EXPECT_EQ(run.err.toStdString(), "");
        EXPECT_EQ(run.out.toStdString(), expected.toStdString());
    }
}

// The folders are read while the tests are being registered, before any of them runs.
INSTANTIATE_TEST_SUITE_P(ShippedMachines, ConsoleGolden, ::testing::ValuesIn(machinesWithGoldens()),
                         [](const auto& info) {
                             // GoogleTest does not accept hyphens in parameter names, so
                             // "family-10h-no-l3" becomes "family_10h_no_l3". Names must stay
                             // unique after this, so two folders may not differ in punctuation
                             // alone.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Every shipped machine the tool starts on has its goldens.
TEST(ConsoleGoldens, CoverEveryShippedMachine)
{
    const ToolRun list = ToolProcess().run({QStringLiteral("--list-machines")});
    ASSERT_EQ(list.exitCode, 0);
    const std::vector<std::string> covered = machinesWithGoldens();
    int machines = 0;
    for (const QByteArray& line : list.out.split('\n')) {
        // The machine's name is the first word of its line. The empty piece after the final
        // newline gives an empty name and is skipped below.
        const QString name = QString::fromUtf8(line.split(' ').front()).trimmed();
        if (name.isEmpty() || kRefusals.contains(name)) continue;
        ++machines;
        EXPECT_NE(std::find(covered.begin(), covered.end(), name.toStdString()), covered.end())
            << name.toStdString();
    }
    // Without this, an empty listing would pass, since the loop would have checked nothing.
    EXPECT_GT(machines, 0);
}

}  // namespace
