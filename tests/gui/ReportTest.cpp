#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "gui/TelquinLogger.h"
#include "info/Catalogued.h"

// The text report written from the report lines the information rows filed, on the offscreen
// platform. The expected report of the default machine is worked out by hand from its registers
// (machines/README.md).
namespace {

const std::string kSeparator = std::string(78, '=') + "\r\n";

// The default machine's report: four sections, each core's lines in build order; cores 0 to 3
// run P0, P1, P0 and P2.
std::string defaultMachineReport()
{
    const std::string items =
        "Family.Model.Step               :\t0x 10.4.2\r\n"
        "Extended Family                 :\t0x 1\r\n"
        "64-bit support                  :\tyes\r\n"
        "DXG Support                     :\tyes\r\n"
        "DXG Enable                      :\tyes\r\n"
        "VecBurst!(tm) support           :\tyes\r\n"
        "VecBurst!(tm) Extensions support:\tyes\r\n"
        "MMX(tm) support                 :\tyes\r\n"
        "MMX(tm) Extensions support      :\tyes\r\n"
        "SSE support                     :\tyes\r\n"
        "SSE2 support                    :\tyes\r\n"
        "SSE3 support                    :\tyes\r\n"
        "SSE4A support                   :\tyes\r\n"
        "THERMTRIP support               :\tyes\r\n"
        "TSC Invariant                   :\tyes\r\n"
        "CMPXCHG16B support              :\tyes\r\n"
        "RDTSCP support                  :\tyes\r\n"
        "Secure Virtual Mode support     :\tyes\r\n"
        "Secure Virtual Mode Enable      :\tno\r\n"
        "Running Virtualized environment :\tno\r\n"
        "Nested Paging Support           :\tyes\r\n"
        "Extended APIC Space             :\tyes\r\n"
        "LOCK MOV CR0                    :\tyes\r\n"
        "L1 Data Cache Size              :\t64 KBytes\r\n"
        "L1 Instruction Cache Size       :\t64 KBytes\r\n"
        "L2 Cache Size                   :\t512 KBytes\r\n"
        "L3 Cache Size                   :\t2 MBytes\r\n"
        "DIMM ECC Enable                 :\tno\r\n"
        "Memory Bus Speed                :\t400 MHz\r\n";
    const char* speeds[] = {"2300", "1800", "2300", "1400"};
    std::string report;
    for (int core = 0; core < 4; ++core) {
        report += kSeparator;
        report += "Processor0 Core" + std::to_string(core) + " Information:\r\n";
        report += kSeparator;
        report += "Processor Name                  :\tQVR Quintar(tm) X4 8450 Processor\r\n";
        report += std::string("Current Processor Speed         :\t") + speeds[core] +
                  " MHz (Current Processor Speed) \r\n";
        report += items;
        report += "\r\n\r\n";
    }
    return report;
}

std::string contents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "(unreadable)";
    return file.readAll().toStdString();
}

void put(const QString& path, const std::string& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

// The titles of the sections, in order.
std::vector<std::string> titles(const std::string& report)
{
    std::vector<std::string> out;
    const std::string marker = " Information:\r\n";
    for (std::size_t end = report.find(marker); end != std::string::npos;
         end = report.find(marker, end + 1)) {
        const std::size_t start = report.rfind(kSeparator, end) + kSeparator.size();
        out.push_back(report.substr(start, end - start));
    }
    return out;
}

// The section titled `title`, from its title to the next separator's start.
std::string section(const std::string& report, const std::string& title)
{
    const std::size_t start = report.find(kSeparator + title + " Information:\r\n");
    if (start == std::string::npos) return {};
    const std::size_t body = start + 2 * kSeparator.size() + title.size() + 15;
    return report.substr(body, report.find(kSeparator, body) - body);
}

struct Report {
    explicit Report(sim::Machine machine) : catalogued(std::move(machine)) {}
    explicit Report(const std::string& name) : catalogued(name) {}
    TelquinLogger logger() const { return TelquinLogger(catalogued.rig.topology(), catalogued.report); }
    QString path() const { return QDir(dir.path()).filePath("System_Information.txt"); }

    mutable Catalogued catalogued;
    QTemporaryDir dir;
};

TEST(TextReport, DefaultMachineByteForByte)
{
    Report r("default");
    ASSERT_TRUE(r.logger().write(r.dir.path()));
    EXPECT_EQ(contents(r.path()), defaultMachineReport());
    // Nothing else is left in the directory.
    EXPECT_EQ(QDir(r.dir.path()).entryList(QDir::Files), QStringList{"System_Information.txt"});
}

TEST(TextReport, WrittenIntoTheWorkingDirectoryByDefault)
{
    Report r("default");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(r.dir.path()));
    const bool written = r.logger().write();
    QDir::setCurrent(before);
    EXPECT_TRUE(written);
    EXPECT_EQ(contents(r.path()), defaultMachineReport());
}

TEST(TextReport, SectionsInPackageNodeAndCoreOrderOnTheShippedMachines)
{
    struct Case {
        std::string machine;
        std::vector<std::string> titles;
        std::vector<std::pair<std::string, std::string>> keyLines;  // title, a line of its section
    };
    std::vector<std::string> multiNode;
    for (int package = 0; package < 2; ++package)
        for (int node = 0; node < 2; ++node)
            for (int core = 0; core < 6; ++core)
                multiNode.push_back("Package" + std::to_string(package) + " Processor" +
                                    std::to_string(node) + " Core" + std::to_string(core));
    const Case cases[] = {
        {"family-0fh-rev-e",
         {"Processor0 Core0", "Processor0 Core1"},
         {{"Processor0 Core1", "Current Processor Speed         :\t2000 MHz (Current Processor Speed) \r\n"},
          {"Processor0 Core1", "Memory Bus Speed                :\t200 MHz\r\n"}}},
        {"family-10h-two-socket",
         {"Processor0 Core0", "Processor0 Core1", "Processor0 Core2", "Processor0 Core3", "Processor1 Core0",
          "Processor1 Core1", "Processor1 Core2", "Processor1 Core3"},
         {{"Processor0 Core2", "Current Processor Speed         :\t1000 MHz (Current Processor Speed) \r\n"},
          {"Processor1 Core0", "Current Processor Speed         :\t1400 MHz (Current Processor Speed) \r\n"},
          {"Processor1 Core3", "DIMM ECC Enable                 :\tyes\r\n"}}},
        // Package 1's cores in P0 run 2400 MHz: the overclock remark stays out of the report.
        {"family-10h-multi-node",
         multiNode,
         {{"Package1 Processor0 Core0",
           "Current Processor Speed         :\t2400 MHz (Current Processor Speed) \r\n"},
          {"Package1 Processor1 Core5", "Memory Bus Speed                :\t667 MHz\r\n"}}},
        // Package 1, node 1 (internal 0): processors 1 to 3 at positions 0 to 2.
        {"family-10h-numbering",
         {"Processor1 Core0", "Processor1 Core1", "Processor1 Core2"},
         {{"Processor1 Core0", "Current Processor Speed         :\t800 MHz (Current Processor Speed) \r\n"},
          {"Processor1 Core2",
           "Current Processor Speed         :\t3000 MHz (Current Processor Speed) \r\n"}}},
        {"family-11h",
         {"Processor0 Core0", "Processor0 Core1"},
         {{"Processor0 Core1", "Current Processor Speed         :\t550 MHz (Current Processor Speed) \r\n"},
          {"Processor0 Core0", "Memory Bus Speed                :\t314 MHz\r\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        Report r(c.machine);
        ASSERT_TRUE(r.logger().write(r.dir.path()));
        const std::string report = contents(r.path());
        EXPECT_EQ(titles(report), c.titles);
        for (const auto& [title, line] : c.keyLines)
            EXPECT_NE(section(report, title).find(line), std::string::npos) << title << ": " << line;
        // Every section starts with the processor's name and ends with an empty line.
        for (const std::string& title : c.titles) {
            const std::string body = section(report, title);
            EXPECT_EQ(body.rfind("Processor Name                  :\t", 0), 0u) << title;
            EXPECT_TRUE(body.ends_with("\r\n\r\n\r\n")) << title;
        }
        EXPECT_EQ(report.find("overclocked"), std::string::npos);
    }
}

TEST(TextReport, EachSectionHoldsItsOwnProcessorsText)
{
    // The two-socket machine with operating-system numbers alternating between the sockets:
    // APIC IDs 0 to 3 are processors 0, 2, 4, 6 and APIC IDs 4 to 7 processors 1, 3, 5, 7. A
    // section taken by processor number would show another core's current speed.
    sim::Machine machine = shipped("family-10h-two-socket");
    for (sim::Processor& p : machine.processors)
        p.number = p.apicId < 4 ? static_cast<int>(2 * p.apicId) : static_cast<int>(2 * (p.apicId - 4) + 1);
    Report r(std::move(machine));
    ASSERT_TRUE(r.logger().write(r.dir.path()));
    const std::string report = contents(r.path());
    // By APIC ID: P0, P1, P3, P0; P2, P0, P0, P1.
    const std::pair<const char*, const char*> speeds[] = {
        {"Processor0 Core0", "2000"}, {"Processor0 Core1", "1700"}, {"Processor0 Core2", "1000"},
        {"Processor0 Core3", "2000"}, {"Processor1 Core0", "1400"}, {"Processor1 Core1", "2000"},
        {"Processor1 Core2", "2000"}, {"Processor1 Core3", "1700"},
    };
    for (const auto& [title, speed] : speeds)
        EXPECT_NE(section(report, title).find(std::string(":\t") + speed + " MHz (Current"),
                  std::string::npos)
            << title;
}

TEST(TextReport, ASecondRunReplacesTheFile)
{
    Report r("default");
    put(r.path(), std::string(20000, 'x'));  // longer than the report
    ASSERT_TRUE(r.logger().write(r.dir.path()));
    ASSERT_TRUE(r.logger().write(r.dir.path()));
    EXPECT_EQ(contents(r.path()), defaultMachineReport());
}

// How many warnings `text` holds.
int warningsIn(const std::string& text)
{
    int count = 0;
    for (std::size_t at = text.find("Cannot Write to the log file"); at != std::string::npos;
         at = text.find("Cannot Write to the log file", at + 1))
        ++count;
    return count;
}

// Runs `write` with standard error captured; gives how many warnings it printed.
int warningsWhile(const std::function<void()>& write)
{
    testing::internal::CaptureStderr();
    write();
    return warningsIn(testing::internal::GetCapturedStderr());
}

TEST(TextReport, AFailedWriteKeepsTheOldReportAndWarnsOnce)
{
    // Files may grow to 4 KiB only: the report (about 6.5 KiB) cannot be written whole. Writes
    // past the limit fail with EFBIG instead of raising SIGXFSZ.
    Report r("default");
    put(r.path(), "the old report\r\n");
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool written = true;
    const int warnings = warningsWhile([&] { written = r.logger().write(r.dir.path()); });
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(contents(r.path()), "the old report\r\n");
    EXPECT_EQ(QDir(r.dir.path()).entryList(QDir::Files), QStringList{"System_Information.txt"});
}

TEST(TextReport, AReadOnlyWorkingDirectoryKeepsTheOldReportAndWarnsOnce)
{
    Report r("default");
    put(r.path(), "the old report\r\n");
    const QString errors = QDir(r.dir.path()).filePath("errors");
    put(errors, "");
    // Read-only rights do not stop the superuser: the report is then written by a child process
    // that has become an ordinary user, to whom the directory belongs.
    constexpr uid_t kOrdinaryUser = 65534;
    const bool superuser = geteuid() == 0;
    const QByteArray directory = r.dir.path().toLocal8Bit();
    if (superuser) {
        ASSERT_EQ(chown(directory.constData(), kOrdinaryUser, kOrdinaryUser), 0);
        ASSERT_EQ(chown(errors.toLocal8Bit().constData(), kOrdinaryUser, kOrdinaryUser), 0);
    }
    ASSERT_EQ(chmod(directory.constData(), 0555), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int err = open(errors.toLocal8Bit().constData(), O_WRONLY);
        if (err < 0 || dup2(err, STDERR_FILENO) < 0) _exit(3);
        if (superuser && (setgid(kOrdinaryUser) != 0 || setuid(kOrdinaryUser) != 0)) _exit(4);
        if (chdir(directory.constData()) != 0) _exit(5);
        _exit(r.logger().write() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(directory.constData(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "0: not written, 1: written, more: the child could not start";
    EXPECT_EQ(warningsIn(contents(errors)), 1) << contents(errors);
    EXPECT_EQ(contents(r.path()), "the old report\r\n");
}

TEST(TextReport, NoPlaceForTheFileWarnsOnce)
{
    Report r("default");
    // A directory that does not exist, and the name in use by a directory (which stays).
    bool written = true;
    EXPECT_EQ(warningsWhile([&] { written = r.logger().write(r.dir.path() + "/missing"); }), 1);
    EXPECT_FALSE(written);
    ASSERT_TRUE(QDir(r.dir.path()).mkdir("System_Information.txt"));
    EXPECT_EQ(warningsWhile([&] { written = r.logger().write(r.dir.path()); }), 1);
    EXPECT_FALSE(written);
    EXPECT_TRUE(QFileInfo(r.path()).isDir());
}

}  // namespace
