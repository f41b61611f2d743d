#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hw/CPU.h"
#include "base/LittleEndian.h"
#include "platform/Platform.h"
#include "sim/model/Machine.h"
#include "sim/platform/SimPlatform.h"

namespace hwtest {

using Bytes = std::vector<std::uint8_t>;

// Four processors, numbers 0 to 3, each with its own MSR C001_0015h, CPUID leaf 1 and APIC ID
// register so that a test sees which processor answered.
inline sim::Machine fourProcessors()
{
    sim::Machine machine;
    machine.description = "four processors";
    for (int n = 0; n < 4; ++n) {
        sim::Processor processor;
        processor.number = n;
        processor.apicId = static_cast<std::uint32_t>(n);
        processor.cpuid[1] = {0x00100F42, static_cast<std::uint32_t>(n) << 24, 0x00802009, 0x178BFBFF};
        processor.msrs[0xC0010015] = 0x1111'0000'0000'0000ull * static_cast<std::uint64_t>(n + 1) + 0x2222u * (n + 1);
        processor.apic[0x20] = static_cast<std::uint32_t>(n) << 24;
        machine.processors.push_back(processor);
    }
    machine.reportedCount = 4;
    machine.affinityMask = 0xF;
    return machine;
}

// One parsed trace line.
struct TraceLine {
    int cpu = -1;
    std::string code;  // "0xFFF02804", "open" or "close"
    Bytes in;
    Bytes out;
    bool ok = false;
    std::uint32_t error = 0;
};

inline Bytes fromHex(const std::string& hex)
{
    Bytes bytes;
    if (hex == "-") return bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::vector<TraceLine> parseTrace(const std::string& text)
{
    std::vector<TraceLine> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        std::istringstream fields(line);
        std::string field;
        TraceLine parsed;
        fields >> field;  // running number
        while (fields >> field) {
            const auto eq = field.find('=');
            const std::string key = field.substr(0, eq), value = field.substr(eq + 1);
            if (key == "cpu") parsed.cpu = std::stoi(value);
            if (key == "code") parsed.code = value;
            if (key == "in") parsed.in = fromHex(value);
            if (key == "out") parsed.out = fromHex(value);
            if (key == "ok") parsed.ok = value == "1";
            if (key == "error") parsed.error = static_cast<std::uint32_t>(std::stoul(value));
        }
        lines.push_back(parsed);
    }
    return lines;
}

inline std::string codeText(std::uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
}

// Passes everything to the simulated machine and records the affinity changes and CPUID
// executions asked of it; a test may also rewrite driver replies.
class RecordingPlatform : public platform::Platform {
public:
    explicit RecordingPlatform(platform::Platform& inner) : inner_(inner) {}

    std::vector<std::uint64_t> affinityCalls;
    unsigned cpuidCalls = 0;
    // Called after the machine answered, with the code and the output buffer.
    std::function<void(std::uint32_t code, void* out, std::uint32_t outSize)> rewriteReply;

    unsigned processorCount() override { return inner_.processorCount(); }
    std::uint64_t processAffinityMask() override { return inner_.processAffinityMask(); }
    bool setThreadAffinityMask(std::uint64_t mask) override
    {
        affinityCalls.push_back(mask);
        return inner_.setThreadAffinityMask(mask);
    }
    platform::CpuidRegisters cpuid(std::uint32_t leaf) override
    {
        ++cpuidCalls;
        return inner_.cpuid(leaf);
    }
    bool deviceInterfaces(const platform::InterfaceClass& c, std::vector<std::string>& paths,
                          std::uint32_t& error) override
    {
        return inner_.deviceInterfaces(c, paths, error);
    }
    bool openDevice(const std::string& path, platform::Handle& handle, std::uint32_t& error) override
    {
        return inner_.openDevice(path, handle, error);
    }
    platform::IoControlOutcome deviceIoControl(platform::Handle handle, std::uint32_t code, const void* in,
                                               std::uint32_t inSize, void* out, std::uint32_t outSize) override
    {
        const auto outcome = inner_.deviceIoControl(handle, code, in, inSize, out, outSize);
        if (rewriteReply && outcome.ok) rewriteReply(code, out, outSize);
        return outcome;
    }
    void closeHandle(platform::Handle handle) override { inner_.closeHandle(handle); }
    bool isWow64Process() override { return inner_.isWow64Process(); }
    void freeConsole() override { inner_.freeConsole(); }
    platform::ProductVersion productVersion() override { return inner_.productVersion(); }

private:
    platform::Platform& inner_;
};

// Runs a test on a simulated machine seen through a RecordingPlatform, with the driver
// requests traced. The thread starts every test free on the whole process mask.
class SimTest : public ::testing::Test {
protected:
    explicit SimTest(sim::Machine machine = fourProcessors())
        : sim_(std::move(machine)), recording_(sim_), previous_(platform::install(&recording_))
    {
        sim_.trace().writeTo(&traceText_);
        sim_.setThreadAffinityMask(sim_.processAffinityMask());
        for (int n = 0; n < 70; ++n) {
            cpus_[n].number = n;
            cpus_[n].apicId = n;
        }
    }
    ~SimTest() override
    {
        sim_.trace().writeTo(nullptr);
        platform::install(previous_);
    }

    const CPU* cpu(int number) const { return &cpus_[number]; }
    std::vector<TraceLine> trace() const { return parseTrace(traceText_.str()); }
    // Driver requests only, without the open and close lines.
    std::vector<TraceLine> requests() const
    {
        std::vector<TraceLine> lines;
        for (auto& line : trace())
            if (line.code != "open" && line.code != "close") lines.push_back(line);
        return lines;
    }
    void clearRecords()
    {
        traceText_.str("");
        recording_.affinityCalls.clear();
        recording_.cpuidCalls = 0;
    }

    sim::SimPlatform sim_;
    RecordingPlatform recording_;
    std::ostringstream traceText_;

private:
    platform::Platform* previous_;
    CPU cpus_[70];
};

}  // namespace hwtest
