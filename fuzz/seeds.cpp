// Seeds of every fuzz target from the shipped machines, so that mutations start from whole
// machines, real firmware and real driver replies:
//   fuzz_seeds MACHINES CORPUS
// MACHINES is the build's machines folder (profiles and compiled AML); a seed of each machine
// is written to CORPUS/TARGET/MACHINE for each target the machine has input for.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ProfileInput.h"
#include "base/LittleEndian.h"
#include "sim/driver/Catalogue.h"
#include "sim/platform/SimPlatform.h"
#include "sim/profile/ProfileLoader.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using base::loadLittle;
using base::storeLittle;

// The files a profile reads from its folder, in the order it reads them.
class RecordedFiles : public sim::ProfileFiles {
public:
    explicit RecordedFiles(fs::path folder) : folder_(std::move(folder)) {}
    std::optional<Bytes> read(const std::string& name, std::string& why) const override
    {
        auto bytes = folder_.read(name, why);
        if (bytes) read_.push_back(*bytes);
        return bytes;
    }
    const std::vector<Bytes>& files() const { return read_; }

private:
    sim::FolderFiles folder_;
    mutable std::vector<Bytes> read_;
};

void write(const fs::path& corpus, const char* target, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(corpus / target);
    std::ofstream(corpus / target / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes memoryAt(const sim::Machine& machine, std::uint64_t address, std::size_t length)
{
    Bytes bytes(length);
    machine.memory.read(address, bytes.data(), length);
    return bytes;
}

// The checksum byte at `at` makes the first `length` bytes sum to zero.
void fixChecksum(Bytes& bytes, std::size_t from, std::size_t length, std::size_t at)
{
    bytes[at] = 0;
    unsigned sum = 0;
    for (std::size_t i = from; i < from + length; ++i) sum += bytes[i];
    bytes[at] = static_cast<std::uint8_t>(0x100 - sum % 0x100);
}

// fuzz/acpi_tables.cpp: the root pointer's fields after its signature first, the tables after
// them, every pointer the offset of its table in the input (the input lies at address 0).
Bytes acpiImage(const sim::Machine& machine, const sim::FirmwareLayout& firmware)
{
    constexpr std::size_t kRootFields = 28;  // the 36-byte root pointer without "RSD PTR "
    constexpr std::size_t kMaxInput = 0x10000 - 8;
    if (firmware.acpiTables.empty()) return {};
    const sim::PlacedTable& root = firmware.acpiTables.front();
    Bytes rsdp = memoryAt(machine, root.address, std::max<std::uint32_t>(root.length, 36));

    Bytes image(0x40, 0);
    std::map<std::uint64_t, std::uint64_t> moved;  // old address to offset in the image
    std::vector<std::pair<std::uint64_t, std::string>> tables;
    for (auto it = firmware.acpiTables.begin() + 1; it != firmware.acpiTables.end(); ++it) {
        image.resize((image.size() + 15) & ~std::size_t{15}, 0);
        moved[it->address] = image.size();
        tables.emplace_back(image.size(), it->signature);
        const Bytes bytes = memoryAt(machine, it->address, it->length);
        image.insert(image.end(), bytes.begin(), bytes.end());
    }
    if (image.size() > kMaxInput) return {};
    auto relocate32 = [&](std::size_t at) {
        if (const auto it = moved.find(loadLittle<std::uint32_t>(image.data(), at)); it != moved.end())
            storeLittle(image.data(), at, static_cast<std::uint32_t>(it->second));
    };
    auto relocate64 = [&](std::size_t at) {
        if (const auto it = moved.find(loadLittle<std::uint64_t>(image.data(), at)); it != moved.end())
            storeLittle(image.data(), at, it->second);
    };
    for (const auto& [offset, signature] : tables) {
        const std::uint32_t length = loadLittle<std::uint32_t>(image.data(), offset + 4);
        if (signature == "RSDT")
            for (std::size_t at = 36; at + 4 <= length; at += 4) relocate32(offset + at);
        if (signature == "XSDT")
            for (std::size_t at = 36; at + 8 <= length; at += 8) relocate64(offset + at);
        if (signature == "FACP") {
            for (std::size_t at : {36, 40})
                if (at + 4 <= length) relocate32(offset + at);
            for (std::size_t at : {132, 140})
                if (at + 8 <= length) relocate64(offset + at);
        }
        if (signature != "FACS") fixChecksum(image, offset, length, offset + 9);
    }
    if (const auto it = moved.find(loadLittle<std::uint32_t>(rsdp.data(), 16)); it != moved.end())
        storeLittle(rsdp.data(), 16, static_cast<std::uint32_t>(it->second));
    if (const auto it = moved.find(loadLittle<std::uint64_t>(rsdp.data(), 24)); it != moved.end())
        storeLittle(rsdp.data(), 24, it->second);
    fixChecksum(rsdp, 0, 20, 8);
    fixChecksum(rsdp, 0, 36, 32);
    std::copy(rsdp.begin() + 8, rsdp.begin() + 8 + kRootFields, image.begin());
    return image;
}

// fuzz/aml_packages.cpp: the DSDT, then the SSDTs, each as long as its header says.
Bytes definitionBlocks(const sim::Machine& machine, const sim::FirmwareLayout& firmware)
{
    Bytes blocks;
    for (const char* signature : {"DSDT", "SSDT"})
        for (const sim::PlacedTable& table : firmware.acpiTables)
            if (table.signature == signature) {
                const Bytes bytes = memoryAt(machine, table.address, table.length);
                blocks.insert(blocks.end(), bytes.begin(), bytes.end());
            }
    return blocks;
}

// The entry point and the structure table of a machine's SMBIOS.
std::pair<Bytes, Bytes> smbios(const sim::Machine& machine, const sim::FirmwareLayout& firmware)
{
    constexpr std::size_t kEntryPoint = 32;
    if (!firmware.smbiosEntryPoint) return {};
    return {memoryAt(machine, *firmware.smbiosEntryPoint, kEntryPoint),
            memoryAt(machine, firmware.smbiosTable, firmware.smbiosTableLength)};
}

// A "dmidecode --dump-bin" file: the entry point, its table address set to 20h, then the table.
Bytes smbiosDump(const Bytes& entryPoint, const Bytes& table)
{
    constexpr std::size_t kTableAddress = 0x18, kIntermediate = 0x10, kIntermediateChecksum = 0x15;
    Bytes dump = entryPoint;
    storeLittle(dump.data(), kTableAddress, static_cast<std::uint32_t>(dump.size()));
    fixChecksum(dump, kIntermediate, 15, kIntermediateChecksum);
    fixChecksum(dump, 0, dump[5], 4);
    dump.insert(dump.end(), table.begin(), table.end());
    return dump;
}

// fuzz/smbios_reader.cpp: an options byte (checksum fixed, no failing block), the entry point
// after its anchor, the table.
Bytes smbiosReaderInput(const Bytes& entryPoint, const Bytes& table)
{
    Bytes input{0xFF};
    input.insert(input.end(), entryPoint.begin() + 4, entryPoint.end());
    input.insert(input.end(), table.begin(), table.end());
    return input;
}

// fuzz/native_reply.cpp: the caller's output size, then the reply as the native transport carries
// it (success flag, error, bytes returned, the bytes), for requests the tool sends at start-up.
std::vector<Bytes> driverReplies(sim::Machine machine)
{
    std::vector<std::pair<std::uint32_t, Bytes>> requests;
    const sim::Processor& first = machine.processors.front();
    for (const auto& [msr, value] : first.msrs) {
        Bytes in(20, 0);
        storeLittle(in.data(), 0, msr);
        requests.emplace_back(sim::code::kMsrRead, in);
        if (requests.size() == 4) break;
    }
    Bytes absent(20, 0);
    storeLittle(absent.data(), 0, std::uint32_t{0xC0011234});
    requests.emplace_back(sim::code::kMsrRead, absent);
    for (const auto& [address, space] : machine.pci) {
        Bytes in{address.bus, address.device, address.function, 4, 0, 0, 0, 0, 0, 0};
        requests.emplace_back(sim::code::kConfigRead, in);
        if (requests.size() == 9) break;
    }
    Bytes memory(268, 0);
    storeLittle(memory.data(), 0, std::uint64_t{0xF0000});
    storeLittle(memory.data(), 8, std::uint16_t{256});
    requests.emplace_back(sim::code::kMemoryRead, memory);

    sim::SimPlatform platform(std::move(machine));
    const platform::Handle handle = platform.driver().openHandle();
    std::vector<Bytes> replies;
    for (auto& [code, buffer] : requests) {
        const auto size = static_cast<std::uint32_t>(buffer.size());
        const auto outcome =
            platform.driver().requestThrough(handle, 0, code, buffer.data(), size, buffer.data(), size);
        Bytes reply(2 + 12, 0);
        storeLittle(reply.data(), 0, static_cast<std::uint16_t>(size));
        storeLittle(reply.data(), 2, std::uint32_t{outcome.ok});
        storeLittle(reply.data(), 6, outcome.error);
        storeLittle(reply.data(), 10, outcome.bytesReturned);
        reply.insert(reply.end(), buffer.begin(), buffer.begin() + outcome.bytesReturned);
        replies.push_back(std::move(reply));
    }
    return replies;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds MACHINES CORPUS\n");
        return 2;
    }
    const fs::path machines = argv[1], corpus = argv[2];
    int seeds = 0;
    std::vector<fs::path> profiles;
    for (const auto& entry : fs::directory_iterator(machines))
        if (entry.path().extension() == ".json") profiles.push_back(entry.path());
    std::sort(profiles.begin(), profiles.end());

    for (const fs::path& path : profiles) {
        const std::string name = path.stem().string();
        std::ifstream file(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const RecordedFiles files(machines);
        sim::Profile profile;
        try {
            profile = sim::ProfileLoader::load(path.filename().string(), text, files);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "fuzz_seeds: %s\n", error.what());
            return 1;
        }
        auto put = [&](const char* target, const std::string& seed, const Bytes& bytes) {
            if (bytes.empty()) return;
            write(corpus, target, seed, bytes);
            ++seeds;
        };
        put("profile_loader", name, fuzzinput::encodeProfile(text, files.files()));
        put("acpi_tables", name, acpiImage(profile.machine, profile.firmware));
        put("aml_packages", name, definitionBlocks(profile.machine, profile.firmware));
        const auto [entryPoint, table] = smbios(profile.machine, profile.firmware);
        if (!entryPoint.empty()) {
            put("smbios_dump", name, smbiosDump(entryPoint, table));
            put("smbios_reader", name, smbiosReaderInput(entryPoint, table));
        }
        if (!profile.machine.processors.empty()) {
            const auto replies = driverReplies(std::move(profile.machine));
            for (std::size_t i = 0; i < replies.size(); ++i)
                put("native_reply", name + "-" + std::to_string(i), replies[i]);
        }
    }
    std::printf("fuzz_seeds: %d seeds from %zu machines\n", seeds, profiles.size());
    return 0;
}
