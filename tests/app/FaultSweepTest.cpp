#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "support/ToolProcess.h"
#include "support/Trace.h"

namespace {

using support::ToolProcess;
using support::ToolRun;
using support::TraceLine;

// What the launcher's --fail-request and --fail-code make a request fail with.
constexpr std::uint32_t kInjectedError = EIO;
// One run of the tool under the sanitizers; more means it hangs.
constexpr int kTimeLimitMs = 60000;
constexpr std::uint32_t kConfigRead = 0xFFF0282C;
// The bus scan reads every function of every bus; of the reads that find nothing, these stand
// for the rest: the first, the last and one in this many.
constexpr std::size_t kAbsentReadSample = 4096;

constexpr char kSuffix[] = " Exiting QVR Telquin.\n";
const QByteArray kDriverFailed = QByteArray("QVR Tools Driver failed to load.") + kSuffix;
// What the hardware layer throws once the driver is open: the topology cannot be made sense
// of, or no route reaches the northbridge's configuration space.
const QList<QByteArray> kHardwareFailures = {
    QByteArray("Topology creation is failed.") + kSuffix,
    QByteArray("PCI_gen: Could not access processor PCI config space.") + kSuffix,
};

std::vector<TraceLine> readTrace(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return support::parseTrace(file.readAll().toStdString());
}

// The listing's labels, values left out: what a fallback value must not change. (A value may
// run over several lines, as the TLB workaround's does, one per core found.)
QList<QByteArray> labels(const QByteArray& out)
{
    QList<QByteArray> labels;
    for (const QByteArray& line : out.split('\n'))
        if (const auto arrow = line.indexOf("==>"); arrow >= 0) labels.append(line.left(arrow));
    return labels;
}

// A configuration read of the bus scan that found no function there (all ones). Failing it tells
// the scan the same: nothing is there.
bool readsAnAbsentFunction(const TraceLine& line)
{
    constexpr std::size_t kValue = 6;  // the 32-bit value of the 10-byte configuration request
    return line.code == support::codeText(kConfigRead) && line.ok && line.out.size() == kValue + 4 &&
           std::all_of(line.out.begin() + kValue, line.out.end(), [](std::uint8_t b) { return b == 0xFF; });
}

bool sameRequest(const TraceLine& a, const TraceLine& b)
{
    return a.number == b.number && a.cpu == b.cpu && a.code == b.code && a.in == b.in;
}

// A run stopped by a fault says so in one of the tool's own messages; what it printed before is
// what the run without the fault printed.
void expectFatal(const ToolRun& run, const ToolRun& baseline, const QList<QByteArray>& messages)
{
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(messages.contains(run.err)) << run.err.constData();
    EXPECT_TRUE(baseline.out.startsWith(run.out)) << run.out.constData();
}

// A request whose failure the tool reads as a value: either the listing is whole, with the
// fallback value in place, or the hardware layer ended the run with its message.
void expectFallbackOrHardwareFailure(const ToolRun& run, const ToolRun& baseline)
{
    if (run.exitCode == 0) {
        EXPECT_EQ(run.err, QByteArray());
        EXPECT_EQ(labels(run.out), labels(baseline.out)) << run.out.constData();
    } else {
        expectFatal(run, baseline, kHardwareFailures);
    }
}

void expectNoSanitizerReport(const ToolRun& run)
{
    EXPECT_FALSE(run.crashed) << "killed at the time limit or by a signal";
    EXPECT_FALSE(run.err.contains("Sanitizer")) << run.err.constData();
    EXPECT_FALSE(run.err.contains("runtime error:")) << run.err.constData();
}

class FaultSweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        baseline_ = run({QStringLiteral("-all")}, baselineTrace_);
        ASSERT_FALSE(baselineTrace_.empty());
        ASSERT_EQ(baseline_.exitCode, 0);
        ASSERT_EQ(baseline_.err, QByteArray());
    }

    // Runs the tool with the launcher options given and the run's trace read back.
    ToolRun run(QStringList arguments, std::vector<TraceLine>& trace) const
    {
        const QString path = dir_.filePath(QStringLiteral("trace.txt"));
        QFile::remove(path);
        arguments.prepend(path);
        arguments.prepend(QStringLiteral("--trace"));
        const ToolRun result = ToolProcess().run(arguments, kTimeLimitMs);
        trace = readTrace(path);
        return result;
    }

    QTemporaryDir dir_;
    ToolRun baseline_;
    std::vector<TraceLine> baselineTrace_;
};

// Each position of the full listing on the default machine fails in turn, and the tool ends as it
// must for that request. Every position is swept but the reads of the bus scan that find no
// function, of which a sample stands for the rest: they are some 65,000, and a run of the tool
// each would take hours. The first position of each kind is traced, to see that the request of
// that number failed and no other.
TEST_F(FaultSweep, EveryRequestOfTheFullListingFailsInTurn)
{
    const auto lastAbsentRead =
        std::find_if(baselineTrace_.rbegin(), baselineTrace_.rend(), readsAnAbsentFunction);
    const int lastAbsentNumber = lastAbsentRead == baselineTrace_.rend() ? 0 : lastAbsentRead->number;
    std::size_t absentReads = 0;
    std::set<std::string> tracedKinds;
    for (const TraceLine& request : baselineTrace_) {
        const bool absentRead = readsAnAbsentFunction(request);
        if (absentRead && absentReads++ % kAbsentReadSample != 0 && request.number != lastAbsentNumber)
            continue;
        SCOPED_TRACE("request " + std::to_string(request.number) + " " + request.code);
        const std::string kind = absentRead ? "absent" : request.code;
        const bool traced = tracedKinds.insert(kind).second;

        std::vector<TraceLine> trace;
        const QStringList arguments = {QStringLiteral("--fail-request"), QString::number(request.number),
                                       QStringLiteral("-all")};
        const ToolRun faulted = traced ? run(arguments, trace) : ToolProcess().run(arguments, kTimeLimitMs);
        expectNoSanitizerReport(faulted);

        if (traced) {
            // The runs agree up to the failed request, which is the one of that number.
            ASSERT_GE(trace.size(), std::size_t(request.number));
            for (int i = 0; i + 1 < request.number; ++i)
                ASSERT_TRUE(sameRequest(trace[i], baselineTrace_[i]) && trace[i].ok == baselineTrace_[i].ok)
                    << "request " << trace[i].number << " differs before the failure";
            const TraceLine& failed = trace[request.number - 1];
            EXPECT_TRUE(sameRequest(failed, request));
            EXPECT_FALSE(failed.ok);
            EXPECT_EQ(failed.error, kInjectedError);
        }

        if (request.code == "open") {
            expectFatal(faulted, baseline_, {kDriverFailed});
        } else if (request.code == "close" || absentRead) {
            // Nobody looks at a close's result; a function that could not be read is absent.
            EXPECT_EQ(faulted.exitCode, baseline_.exitCode);
            EXPECT_EQ(faulted.out, baseline_.out);
            EXPECT_EQ(faulted.err, baseline_.err);
        } else {
            expectFallbackOrHardwareFailure(faulted, baseline_);
        }
    }
}

// Every request of one control code fails at once, for each code the listing sends.
TEST_F(FaultSweep, EveryCodeOfTheFullListingFailsInTurn)
{
    std::set<std::string> codes;
    for (const TraceLine& request : baselineTrace_)
        if (!request.isDevice()) codes.insert(request.code);
    ASSERT_FALSE(codes.empty());

    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        std::vector<TraceLine> trace;
        const ToolRun faulted =
            run({QStringLiteral("--fail-code"), QString::fromStdString(code), QStringLiteral("-all")}, trace);
        expectNoSanitizerReport(faulted);
        int failures = 0;
        for (const TraceLine& line : trace) {
            if (line.code != code) continue;
            EXPECT_FALSE(line.ok) << "request " << line.number;
            EXPECT_EQ(line.error, kInjectedError) << "request " << line.number;
            ++failures;
        }
        EXPECT_GT(failures, 0);
        expectFallbackOrHardwareFailure(faulted, baseline_);
    }
}

}  // namespace
