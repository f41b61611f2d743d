/*
 * Turns a profile's JSON text into a built machine and its firmware, or into a ProfileError naming
 * the file, the field and the problem. load refuses oversized text, looks for repeated keys,
 * parses, and hands the root Field to a Reader. The Reader walks the tree section by section,
 * feeding one MachineBuilder, and calls build last. Helpers on the way throw FieldError with a
 * path such as "pci[0].address"; load catches it and adds the file name. Contents kept outside the
 * profile come through a ProfileFiles; FolderFiles serves them from the profile's own folder.
 */
#include "sim/profile/ProfileLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "sim/profile/MachineBuilder.h"

namespace sim {

namespace {

using Json = nlohmann::json;

// Any one file, the profile included, and all the files a profile names together: as much as a
// machine's memory may hold (MachineBuilder::kMaxMemoryPages), far above any firmware image.
constexpr std::uint64_t kMaxFileBytes = 16u << 20;
// The profile's own text. Its parsed form takes several times its size; real profiles are a few
// kilobytes, and large contents belong in files.
constexpr std::size_t kMaxProfileBytes = 4u << 20;

// Thrown while walking; turned into ProfileError once the file name is attached.
struct FieldError {
    // The path from the root, e.g. "acpi.rsdp". It is empty when the root itself is at fault, and
    // load then prints "(top level)" in its place.
    std::string field;
    std::string problem;
};

// A JSON value and its path from the root, for messages.
class Field {
public:
    // Keeps a reference to the value but its own copy of the path, so a Field may be copied and
    // returned freely as long as the parsed tree outlives it. load holds that tree in a local
    // until the Reader is done.
    Field(const Json& value, std::string path) : value_(value), path_(std::move(path)) {}

    const Json& json() const { return value_; }
    const std::string& path() const { return path_; }
    [[noreturn]] void fail(const std::string& problem) const { throw FieldError{path_, problem}; }

    // False for a value that is not an object, so asking needs no type check first. A key whose
    // value is null counts as present and then fails the type check of whatever reads it.
    bool has(const char* key) const { return value_.contains(key); }
    // A missing key is the profile's fault, reported like any other bad field.
    Field operator[](const std::string& key) const
    {
        // Blames the enclosing object, since a missing key has no value to point at: without
        // "present", the message is about "driver".
        if (!value_.is_object() || !value_.contains(key)) fail("\"" + key + "\" is missing");
        return {value_.at(key), path_.empty() ? key : path_ + "." + key};
    }
    Field operator[](std::size_t index) const
    {
        // The index must be below the list's size: at() would throw the JSON library's own
        // exception, which is no FieldError. forEachElement keeps to that range.
        return {value_.at(index), path_ + "[" + std::to_string(index) + "]"};
    }

    // An object holding only the given keys (and "comment", which profiles may use anywhere).
    const Field& object(std::initializer_list<const char*> allowed) const
    {
        // Returns this Field so that the check can be chained in front of a lookup, as in
        // object({"base"})["base"]. Unknown keys are refused by their full path, which catches a
        // misspelt optional key that would otherwise just look absent.
        if (!value_.is_object()) fail("must be an object");
        for (const auto& [key, value] : value_.items()) {
            bool known = key == "comment";
            for (const char* name : allowed) known = known || key == name;
            if (!known) Field(value, path_.empty() ? key : path_ + "." + key).fail("unknown field");
        }
        return *this;
    }
    // An object whose keys are hexadecimal register numbers (and perhaps a "comment").
    void forEachEntry(const std::function<void(const std::string& key, const Field& value)>& visit) const
    {
        if (!value_.is_object()) fail("must be an object");
        // Json stores an object's keys sorted as text, so entries are visited in that order and
        // not in the order they were written.
        for (const auto& [key, value] : value_.items())
            if (key != "comment") visit(key, Field(value, path_ + "." + key));
    }
    // An object whose keys are hexadecimal numbers of `bits` bits (and perhaps a "comment"). A
    // number written twice in different spellings ("C0010063", "0xc0010063") is refused: one
    // of the two values would be lost without a word.
    void forEachNumbered(int bits,
                         const std::function<void(std::uint64_t number, const Field& value)>& visit) const
    {
        // Maps each number to the spelling met first. With "C0010063" and "0xc0010063" the sorted
        // walk meets "0xc0010063" first ('0' sorts before 'C'), so the error falls on the entry
        // "C0010063" and quotes the other.
        std::map<std::uint64_t, std::string> spellings;
        forEachEntry([&](const std::string& key, const Field& value) {
            // The key is parsed with its value's Field as the place to blame: that path ends in
            // the key, so a bad key is still the one named.
            const std::uint64_t number = parseHex(key, bits, value);
            const auto [first, fresh] = spellings.emplace(number, key);
            if (!fresh) value.fail("gives the same number as \"" + first->second + "\"");
            visit(number, value);
        });
    }
    void forEachElement(const std::function<void(const Field& element)>& visit) const
    {
        if (!value_.is_array()) fail("must be a list");
        for (std::size_t i = 0; i < value_.size(); ++i) visit((*this)[i]);
    }

    std::string text() const
    {
        if (!value_.is_string()) fail("must be a string");
        return value_.get<std::string>();
    }
    bool flag() const
    {
        if (!value_.is_boolean()) fail("must be true or false");
        return value_.get<bool>();
    }
    // A decimal whole number written as a JSON number.
    std::uint64_t decimal(std::uint64_t highest) const
    {
        // The parser marks whole numbers without a sign as unsigned, so -1, 1.0 and numbers beyond
        // 64 bits fail the first test, and get is not reached for them.
        if (!value_.is_number_unsigned() || value_.get<std::uint64_t>() > highest)
            fail("must be a decimal whole number from 0 to " + std::to_string(highest));
        return value_.get<std::uint64_t>();
    }
    // Goes through text(), so the profile has to write hexadecimal values as strings; a bare JSON
    // number is refused.
    std::uint64_t hex(int bits) const { return parseHex(text(), bits, *this); }

    // Hexadecimal number, with or without 0x, that fits `bits` bits.
    static std::uint64_t parseHex(std::string digits, int bits, const Field& where)
    {
        const std::string original = digits;
        // The prefix goes only if something follows it. A lone "0x" keeps its 'x' and is refused
        // below as a bad digit, which leaves the empty check for an empty string.
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
            digits.erase(0, 2);
        if (digits.empty()) where.fail("must be a hexadecimal number, not \"" + original + "\"");
        std::uint64_t value = 0;
        for (char c : digits) {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                where.fail("must be a hexadecimal number, not \"" + original + "\"");
            // Tested before the shift, which would push the top four bits out. Sixteen F digits
            // pass, because the value holds 60 bits when the last one arrives; in
            // "10000000000000000" the seventeenth digit finds bit 60 set and is refused. Leading
            // zeros don't count against the limit.
            if (value >> 60)
                where.fail("\"" + original + "\" does not fit in " + std::to_string(bits) + " bits");
            const int digit = std::isdigit(static_cast<unsigned char>(c))
                                  ? c - '0'
                                  : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
            value = value << 4 | static_cast<std::uint64_t>(digit);
        }
        // Shifting a 64-bit value by 64 is undefined, hence the guard; the loop has already
        // enforced that width. For 8 bits, "1FF" leaves 1 after the shift and is refused. Callers
        // rely on this range when they cast the result to a narrower type.
        if (bits < 64 && value >> bits)
            where.fail("\"" + original + "\" does not fit in " + std::to_string(bits) + " bits");
        return value;
    }

    // Bytes written as hexadecimal digit pairs; blanks between them are allowed.
    std::vector<std::uint8_t> hexBytes() const
    {
        std::string digits;
        // Blanks are dropped before pairing, so "4 65F" reads as 46 5F. Pairs are two characters
        // long, too short for parseHex to strip a prefix, so "0x41" fails on its first pair. An
        // empty text gives no bytes.
        for (char c : text())
            if (!std::isspace(static_cast<unsigned char>(c))) digits.push_back(c);
        if (digits.size() % 2 != 0) fail("must be pairs of hexadecimal digits (odd number of digits)");
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < digits.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(parseHex(digits.substr(i, 2), 8, *this)));
        return bytes;
    }

private:
    const Json& value_;
    std::string path_;
};

// Runs a builder call, turning its refusal into a message about this field.
template <typename Call>
void apply(const Field& field, Call&& call)
{
    // Catches MachineError alone. A FieldError thrown while the call works out its arguments, as
    // value.hex() may do, passes through with its own more exact path.
    try {
        call();
    } catch (const MachineError& error) {
        field.fail(error.what());
    }
}

// Walks one parsed profile and fills one builder. The builder, the listed PCI functions and the
// byte count build up during read and are not reset, so each profile needs a Reader of its own, as
// load gives it.
class Reader {
public:
    explicit Reader(const ProfileFiles& files) : files_(files) {}

    Profile read(const Field& root)
    {
        root.object({"description", "processors", "pci", "mmconfig", "io", "memory", "acpi", "smbios",
                     "smbus", "driver"});
        if (root.has("description")) builder_.description(root["description"].text());
        if (!root.has("processors")) root.fail("\"processors\" is missing");
        processors(root["processors"]);
        // Before "pci", so that a profile can change the registers a controller's function got.
        if (root.has("smbus")) root["smbus"].forEachElement([this](const Field& f) { smbusController(f); });
        if (root.has("pci")) root["pci"].forEachElement([this](const Field& f) { pciFunction(f); });
        if (root.has("mmconfig")) {
            // "base" is required once "mmconfig" is there: the lookup fails if it is missing. The
            // same holds for "present" under "driver".
            const Field base = root["mmconfig"].object({"base"})["base"];
            apply(base, [&] { builder_.mmconfig(base.hex(64)); });
        }
        if (root.has("io"))
            root["io"].forEachNumbered(16, [this](std::uint64_t port, const Field& value) {
                // The casts lose nothing: forEachNumbered has held the port to 16 bits and hex the
                // value to 8.
                builder_.io(static_cast<std::uint16_t>(port), static_cast<std::uint8_t>(value.hex(8)));
            });
        if (root.has("memory")) root["memory"].forEachElement([this](const Field& f) { memoryBlock(f); });
        if (root.has("acpi")) acpi(root["acpi"]);
        if (root.has("smbios")) smbios(root["smbios"]);
        if (root.has("driver")) builder_.driverPresent(root["driver"].object({"present"})["present"].flag());

        Profile profile;
        // Rules that need the whole machine are checked here, when no single Field is at hand. The
        // error's own field name is used as the path, and "(machine)" stands in when it has none.
        try {
            profile.machine = builder_.build(&profile.firmware);
        } catch (const MachineError& error) {
            throw FieldError{error.field().empty() ? std::string("(machine)") : error.field(), error.what()};
        }
        return profile;
    }

private:
    void processors(const Field& field)
    {
        field.object({"reported", "affinity", "defaults", "list"});
        if (field.has("reported")) builder_.reported(static_cast<unsigned>(field["reported"].decimal(64)));
        if (field.has("affinity")) builder_.affinity(field["affinity"].hex(64));
        // Allows the same register keys as a processor entry, but not "number" or "apicId", which
        // belong to a single processor.
        if (field.has("defaults")) registers(field["defaults"].object(kRegisterKeys), builder_.defaults());
        if (!field.has("list")) field.fail("\"list\" is missing");
        const Field list = field["list"];
        list.forEachElement([this](const Field& entry) {
            entry.object(kProcessorKeys);
            if (!entry.has("number")) entry.fail("\"number\" is missing");
            if (!entry.has("apicId")) entry.fail("\"apicId\" is missing");
            const Field number = entry["number"];
            const Field apicId = entry["apicId"];
            const auto os = static_cast<int>(number.decimal(MachineBuilder::kMaxProcessors - 1));
            const auto id = static_cast<unsigned>(apicId.decimal(255));
            ProcessorRegisters* own = nullptr;
            // apply can blame just one field, and this call takes two. The builder's error says
            // when "apicId" is at fault; otherwise the number gets the blame. fail does not
            // return, so own is set once this block is passed.
            try {
                own = &builder_.processor(os, id);
            } catch (const MachineError& error) {
                (error.field() == "apicId" ? apicId : number).fail(error.what());
            }
            // Gets the whole entry, "number" and "apicId" included; registers looks up just the
            // keys it knows.
            registers(entry, *own);
        });
        // Comes after the walk, which has refused anything but a list. Asked earlier, a null would
        // count as empty and get this message instead of "must be a list".
        if (list.json().empty()) list.fail("must list at least one processor");
    }

    // Serves both the defaults and the single processors. It doesn't look for unknown keys, so the
    // caller must have run object() with the matching key list. Whatever is absent leaves the
    // target untouched.
    void registers(const Field& field, ProcessorRegisters& target)
    {
        if (field.has("vendor")) apply(field["vendor"], [&] { target.vendor(field["vendor"].text()); });
        if (field.has("brand")) apply(field["brand"], [&] { target.brand(field["brand"].text()); });
        if (field.has("cpuid"))
            field["cpuid"].forEachNumbered(32, [&](std::uint64_t leaf, const Field& value) {
                target.cpuid(static_cast<std::uint32_t>(leaf), cpuidRegisters(value));
            });
        if (field.has("msr"))
            field["msr"].forEachNumbered(32, [&](std::uint64_t msr, const Field& value) {
                target.msr(static_cast<std::uint32_t>(msr), value.hex(64));
            });
        if (field.has("apic"))
            field["apic"].forEachNumbered(16, [&](std::uint64_t offset, const Field& value) {
                target.apic(static_cast<std::uint16_t>(offset), static_cast<std::uint32_t>(value.hex(32)));
            });
    }

    // "EAX-EBX-ECX-EDX", the form CPUID dumps use.
    static platform::CpuidRegisters cpuidRegisters(const Field& value)
    {
        const std::string text = value.text();
        platform::CpuidRegisters registers{};
        std::size_t start = 0;
        for (std::size_t i = 0; i < registers.size(); ++i) {
            const std::size_t dash = text.find('-', start);
            const bool last = i + 1 == registers.size();
            // A dash has to follow each of the first three registers and none the fourth. "1-2-3"
            // fails at i = 2, where the dash is missing, and "1-2-3-4-5" at i = 3, where there is
            // one too many. An empty piece, as in "1--3-4", passes here and is refused by
            // parseHex.
            if (last != (dash == std::string::npos))
                value.fail("must be four hexadecimal registers EAX-EBX-ECX-EDX joined by '-', not \"" + text +
                           "\"");
            // For the last register dash is npos, and the huge length makes substr take the rest
            // of the text.
            registers[i] =
                static_cast<std::uint32_t>(Field::parseHex(text.substr(start, dash - start), 32, value));
            start = dash + 1;
        }
        return registers;
    }

    void pciFunction(const Field& field)
    {
        field.object({"address", "config"});
        if (!field.has("address")) field.fail("\"address\" is missing");
        const PciAddress address = pciAddress(field["address"]);
        // A second entry would quietly merge into the first, its dwords replacing the first's.
        const auto [first, fresh] = pciEntries_.emplace(address, field.path());
        if (!fresh) field["address"].fail("lists the function of " + first->second + " again");
        apply(field["address"], [&] { builder_.pciFunction(address); });
        if (field.has("config"))
            field["config"].forEachNumbered(16, [&](std::uint64_t offset, const Field& value) {
                const auto dword = static_cast<std::uint32_t>(value.hex(32));
                // A refused offset or dword is reported at the entry's own path, e.g.
                // "pci[0].config.40".
                apply(value, [&] { builder_.pciConfig(address, static_cast<std::uint16_t>(offset), dword); });
            });
    }

    // "BB:DD.F": hexadecimal bus and device, decimal function.
    static PciAddress pciAddress(const Field& field)
    {
        const std::string text = field.text();
        const std::size_t colon = text.find(':');
        const std::size_t dot = text.find('.');
        // The tests for npos come first because the sums after them would wrap. In "00:1F.3" the
        // colon is at 2, the dot at 5 and the size is 7, so exactly one character follows the dot.
        // That gives bus 00, device 1F and function 3. Shape and byte width are all that is
        // checked here: "00:FF.9" gets through this step.
        const bool shaped = colon != std::string::npos && dot != std::string::npos && colon < dot &&
                            dot + 2 == text.size() && std::isdigit(static_cast<unsigned char>(text.back()));
        if (!shaped) field.fail("must be a PCI address BB:DD.F, not \"" + text + "\"");
        const auto bus = Field::parseHex(text.substr(0, colon), 8, field);
        const auto device = Field::parseHex(text.substr(colon + 1, dot - colon - 1), 8, field);
        return {static_cast<std::uint8_t>(bus), static_cast<std::uint8_t>(device),
                static_cast<std::uint8_t>(text.back() - '0')};
    }

    std::vector<std::uint8_t> file(const Field& field)
    {
        const std::string name = field.text();
        std::string why;
        auto bytes = files_.read(name, why);
        if (!bytes) field.fail("cannot read \"" + name + "\": " + why);
        // A file named many times is read many times; what they come to together is bounded.
        fileBytes_ += bytes->size();
        // Checked after the read, on the running total: a 10 MiB file named twice passes the first
        // time and fails the second, at 20 MiB.
        if (fileBytes_ > kMaxFileBytes)
            field.fail("the files named so far come to more than " + std::to_string(kMaxFileBytes >> 20) +
                       " MiB");
        return std::move(*bytes);
    }

    // {"hex": ...} or {"file": ...}, exactly one of them.
    std::vector<std::uint8_t> contents(const Field& field)
    {
        // The two are equal when both or neither are given, so one comparison refuses both cases.
        if (field.has("hex") == field.has("file")) field.fail("needs exactly one of \"hex\" and \"file\"");
        return field.has("hex") ? field["hex"].hexBytes() : file(field["file"]);
    }

    void memoryBlock(const Field& field)
    {
        field.object({"address", "hex", "file"});
        if (!field.has("address")) field.fail("\"address\" is missing");
        const std::uint64_t address = field["address"].hex(64);
        // Read outside apply, so that a bad digit or unreadable file is reported at "hex" or
        // "file", while a refusal by the builder is reported at the block, e.g. "memory[1]".
        auto bytes = contents(field);
        apply(field, [&] { builder_.memory(address, std::move(bytes)); });
    }

    void acpi(const Field& field)
    {
        field.object({"rsdp", "revision", "base", "tables", "mcfg"});
        for (const char* key : {"rsdp", "base"})
            if (!field.has(key)) field.fail(std::string("\"") + key + "\" is missing");
        // Optional keys that are absent leave the spec's own defaults in place.
        AcpiSpec spec;
        spec.rsdp = field["rsdp"].hex(64);
        spec.base = field["base"].hex(64);
        if (field.has("revision")) spec.revision = static_cast<int>(field["revision"].decimal(255));
        if (field.has("tables"))
            field["tables"].forEachElement([&](const Field& table) {
                // Tables keep the order of the list, so an index into spec.tables is also the
                // index in the profile; that is what makes a field such as "acpi.tables[2]" point
                // at the right entry.
                spec.tables.push_back(contents(table.object({"hex", "file"})));
            });
        if (field.has("mcfg")) spec.mcfgBase = field["mcfg"].hex(64);
        builder_.acpi(std::move(spec));
    }

    void smbios(const Field& field)
    {
        field.object({"anchor", "table", "structures", "dump"});
        for (const char* key : {"anchor", "table"})
            if (!field.has(key)) field.fail(std::string("\"") + key + "\" is missing");
        if (field.has("structures") == field.has("dump"))
            field.fail("needs exactly one of \"structures\" and \"dump\"");
        SmbiosSpec spec;
        spec.anchor = field["anchor"].hex(64);
        spec.table = field["table"].hex(64);
        // Read through file(), so a dump counts towards the same total as memory blocks and ACPI
        // tables.
        if (field.has("dump")) spec.dump = file(field["dump"]);
        if (field.has("structures"))
            field["structures"].forEachElement(
                [&](const Field& s) { spec.structures.push_back(structure(s)); });
        builder_.smbios(std::move(spec));
    }

    void smbusController(const Field& field)
    {
        field.object({"controller", "address", "revision", "base", "devices", "fault", "second"});
        for (const char* key : {"controller", "address", "base"})
            if (!field.has(key)) field.fail(std::string("\"") + key + "\" is missing");
        SmbusSpec spec;
        spec.chip = field["controller"].text();
        spec.address = pciAddress(field["address"]);
        if (field.has("revision")) spec.revision = static_cast<std::uint8_t>(field["revision"].hex(8));
        // The first register set is written straight into the controller's object and the second
        // into an object of its own under "second". Both use the same keys, so smbusPort reads
        // either.
        spec.main = smbusPort(field);
        if (field.has("second")) {
            const Field second = field["second"].object({"base", "devices", "fault"});
            if (!second.has("base")) second.fail("\"base\" is missing");
            spec.second = smbusPort(second);
        }
        try {
            builder_.smbus(spec);
        } catch (const MachineError& error) {
            // The builder knows the value's name but not which controller it belongs to, so the
            // two are joined: "base" in the first controller becomes "smbus[0].base".
            throw FieldError{field.path() + "." + error.field(), error.what()};
        }
    }

    // The base, the devices and the fault of one register set.
    static SmbusPortSpec smbusPort(const Field& field)
    {
        SmbusPortSpec port;
        port.base = static_cast<std::uint16_t>(field["base"].hex(16));
        if (field.has("devices"))
            field["devices"].forEachElement([&](const Field& device) {
                device.object({"address", "eeprom"});
                for (const char* key : {"address", "eeprom"})
                    if (!device.has(key)) device.fail(std::string("\"") + key + "\" is missing");
                port.eeproms.push_back(
                    {static_cast<std::uint8_t>(device["address"].hex(8)), device["eeprom"].hexBytes()});
            });
        if (field.has("fault")) port.fault = smbusFault(field["fault"]);
        return port;
    }

    static SmbusFault smbusFault(const Field& field)
    {
        // The message below spells these names out by hand, so a new entry has to be added there
        // as well.
        static const std::pair<const char*, SmbusFault> faults[] = {
            {"none", SmbusFault::None},
            {"stuck-busy", SmbusFault::StuckBusy},
            {"collision", SmbusFault::Collision},
            {"device-error", SmbusFault::DeviceError}};
        const std::string name = field.text();
        for (const auto& [text, fault] : faults)
            if (name == text) return fault;
        field.fail("must be \"none\", \"stuck-busy\", \"collision\" or \"device-error\", not \"" + name +
                   "\"");
    }

    // Takes two forms: the formatted bytes in "hex" with a list of strings, or, for type 0, just
    // its named texts, from which biosInformation makes the structure. The presence of "hex"
    // decides, and each form refuses keys or types that would contradict it.
    static SmbiosStructure structure(const Field& field)
    {
        field.object({"type", "hex", "strings", "vendor", "version", "releaseDate"});
        if (!field.has("type")) field.fail("\"type\" is missing");
        const auto type = field["type"].decimal(255);
        if (!field.has("hex")) {
            if (type != 0) field.fail("needs \"hex\" (only type 0 can be given by its strings)");
            auto text = [&](const char* key) -> std::optional<std::string> {
                if (!field.has(key)) return std::nullopt;
                std::string value = field[key].text();
                // SMBIOS ends each string with a NUL and the whole set with one more, so an empty
                // string would read as the end of the set and an embedded NUL would cut a string
                // in two.
                if (value.empty() || value.find('\0') != std::string::npos)
                    field[key].fail(
                        "must be non-empty text without NUL characters (leave it out when absent)");
                return value;
            };
            return SmbiosStructure::biosInformation(text("vendor"), text("version"), text("releaseDate"));
        }
        for (const char* key : {"vendor", "version", "releaseDate"})
            if (field.has(key))
                field[key].fail("belongs to a type 0 structure given by its strings, not with \"hex\"");
        SmbiosStructure structure;
        structure.formatted = field["hex"].hexBytes();
        // The first byte of an SMBIOS structure is its type. "type" is decimal and "hex" is not:
        // bytes that begin with 11 need "type": 17. The empty test comes first because there may
        // be no byte to look at.
        if (!structure.formatted.empty() && structure.formatted[0] != type)
            field["hex"].fail("starts with type " + std::to_string(structure.formatted[0]) +
                              " but \"type\" is " + std::to_string(type));
        if (field.has("strings"))
            field["strings"].forEachElement([&](const Field& s) { structure.strings.push_back(s.text()); });
        return structure;
    }

    static constexpr std::initializer_list<const char*> kRegisterKeys = {"vendor", "brand", "cpuid", "msr",
                                                                         "apic"};
    // Repeats the register keys and adds the two that identify a processor. A new register key has
    // to go into both lists and into registers().
    static constexpr std::initializer_list<const char*> kProcessorKeys = {
        "number", "apicId", "vendor", "brand", "cpuid", "msr", "apic"};

    // Borrowed, so it must outlive the Reader. The FolderFiles temporary in loadFile lasts until
    // load has returned.
    const ProfileFiles& files_;
    MachineBuilder builder_;
    std::map<PciAddress, std::string> pciEntries_;  // where each function was listed
    std::uint64_t fileBytes_ = 0;
};

// Refuses an object that gives a key twice, naming it; the parser would keep the last one
// without a word. A pass of its own over the text, ahead of the parser: the parser's callbacks
// would see the keys too, but make each object's end cost as much as its parent's size so far.
class DuplicateKeys : public nlohmann::json_sax<Json> {
public:
    // Throws FieldError for the first key given twice. Malformed text is left to the parser.
    static void check(std::string_view text)
    {
        DuplicateKeys keys;
        // The result is dropped on purpose: false means malformed text, and Json::parse, run next
        // on the same text, reports that with its position. A key repeated before the malformed
        // spot is reported first.
        Json::sax_parse(text, &keys);
    }

    bool null() override { return element(); }
    bool boolean(bool) override { return element(); }
    bool number_integer(number_integer_t) override { return element(); }
    bool number_unsigned(number_unsigned_t) override { return element(); }
    bool number_float(number_float_t, const string_t&) override { return element(); }
    bool string(string_t&) override { return element(); }
    bool binary(binary_t&) override { return element(); }
    bool start_object(std::size_t) override
    {
        // Counted before the new frame is pushed, so that it adds to the enclosing array. The
        // other way round, an array would count itself and its indexes would come out one too
        // high.
        element();
        frames_.push_back({false, 0, {}, {}});
        return true;
    }
    bool start_array(std::size_t) override
    {
        element();
        frames_.push_back({true, 0, {}, {}});
        return true;
    }
    bool end_object() override { return end(); }
    bool end_array() override { return end(); }
    bool key(string_t& key) override
    {
        Frame& object = frames_.back();
        // Kept as the latest key so that path() can name this member while a nested object or list
        // is being read.
        object.key = key;
        if (!object.keys.insert(key).second) {
            // path() stops at the object holding the key, so the key itself is added here. At the
            // root the outer path is empty and no dot is wanted.
            const std::string outer = path();
            throw FieldError{outer.empty() ? key : outer + "." + key, "is given twice in the same object"};
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    struct Frame {
        bool array;
        std::size_t elements;  // begun so far, in an array
        std::string key;       // the latest, in an object
        std::set<std::string> keys;
    };

    bool element()
    {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().elements;
        return true;
    }
    bool end()
    {
        frames_.pop_back();
        return true;
    }
    // The path to the innermost object, in Field's terms.
    std::string path() const
    {
        std::string text;
        // Leaves out the innermost frame. For a repeat inside the "config" of the second "pci"
        // entry the frames are the root (key "pci"), an array (2 elements begun), an object (key
        // "config") and the config object itself, giving "pci[1].config". An array with a frame
        // above it has counted at least one element, so the subtraction can't wrap.
        for (std::size_t i = 0; i + 1 < frames_.size(); ++i) {
            const Frame& frame = frames_[i];
            if (frame.array)
                text += "[" + std::to_string(frame.elements - 1) + "]";
            else
                text += (text.empty() ? "" : ".") + frame.key;
        }
        return text;
    }

    std::vector<Frame> frames_;
};

std::string position(std::string_view text, std::size_t byte)
{
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

ProfileError::ProfileError(const std::string& file, const std::string& field, const std::string& problem)
    : std::runtime_error(file + ": " + field + ": " + problem), file_(file), field_(field)
{
}

namespace {

// Whether path lies in folder or below it; both canonical.
bool inside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    // Compares whole path components, not characters, so "/a/profiles2" is not inside
    // "/a/profiles". The folder must be used up and path must have something left, which rules out
    // the folder itself.
    const auto [inFolder, inPath] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return inFolder == folder.end() && inPath != path.end();
}

// The bytes of a regular file, opened without blocking (a FIFO put in its place cannot stall the
// loader) and without following a symbolic link swapped in at the last moment.
std::optional<std::vector<std::uint8_t>> readRegularFile(const std::filesystem::path& path, std::string& why)
{
    // O_NOFOLLOW makes open fail if the last component is a link, so callers pass a path that is
    // already resolved.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (file < 0) {
        why = errno == ENOENT ? "no such file" : std::strerror(errno);
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> bytes;
    struct stat status {};
    // Asks the open descriptor and not the path, so type and size belong to the very file that is
    // read below.
    if (::fstat(file, &status) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        why = "not a regular file";
    } else if (static_cast<std::uint64_t>(status.st_size) > kMaxFileBytes) {
        why = "larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    } else {
        // The size is fixed here. Bytes appended later are not read, and a file that shrinks
        // meanwhile ends the loop early and is refused below. An empty file gives an empty vector,
        // which is not the same as no result.
        bytes.emplace(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        while (done < bytes->size()) {
            const ssize_t got = ::read(file, bytes->data() + done, bytes->size() - done);
            // read may return fewer bytes than asked for, or be interrupted by a signal; both just
            // go round again. Zero (an early end) or another error stops the loop.
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        if (done != bytes->size()) {
            why = "could not be read whole";
            bytes.reset();
        }
    }
    ::close(file);
    return bytes;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> FolderFiles::read(const std::string& name, std::string& why) const
{
    const std::filesystem::path relative(name);
    // Joining an absolute path to a folder yields the absolute path alone, and an empty name would
    // mean the folder itself, so both are turned away first.
    if (name.empty() || relative.is_absolute()) {
        why = "a file must be named relative to the profile's folder";
        return std::nullopt;
    }
    std::error_code error;
    // inside() compares components literally, so the folder needs the same resolving as the file;
    // a link in its own path would otherwise make every file look foreign.
    const auto folder = std::filesystem::canonical(folder_, error);
    if (error) {
        why = "the profile's folder: " + error.message();
        return std::nullopt;
    }
    // Resolved as the system would open it, ".." and symbolic links included.
    const auto path = std::filesystem::weakly_canonical(folder / relative, error);
    // A name that doesn't exist is no error to weakly_canonical, so a missing file goes on to
    // readRegularFile and gets its "no such file" there.
    if (error) {
        why = error.message();
        return std::nullopt;
    }
    // Judged on the resolved path: "sub/../a.bin" is accepted if it resolves to a file in the
    // folder, while "../a.bin", or a link leading out, is refused.
    if (!inside(path, folder)) {
        why = "lies outside the profile's folder";
        return std::nullopt;
    }
    return readRegularFile(path, why);
}

Profile ProfileLoader::loadFile(const std::filesystem::path& file)
{
    // The files a profile names lie beside the profile itself, also when it is reached
    // through a symbolic link.
    std::error_code error;
    const auto real = std::filesystem::canonical(file, error);
    std::string why =
        error ? (error == std::errc::no_such_file_or_directory ? "no such file" : error.message()) : "";
    // If resolving failed, why already holds the reason and nothing is opened; otherwise
    // readRegularFile fills it in. Either way the check below finds no bytes.
    const auto bytes = error ? std::nullopt : readRegularFile(real, why);
    if (!bytes) throw ProfileError(file.string(), "(file)", "cannot read the profile: " + why);
    // Messages show the path as the caller gave it, while the folder comes from the resolved one.
    // The view points into bytes, which lives until load returns.
    return load(file.string(), std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                FolderFiles(real.parent_path()));
}

Profile ProfileLoader::load(const std::string& name, std::string_view text, const ProfileFiles& files)
{
    if (text.size() > kMaxProfileBytes)
        throw ProfileError(name, "(file)",
                           "a profile may take at most " + std::to_string(kMaxProfileBytes >> 20) +
                               " MiB; name large contents as files beside it");
    Json root;
    try {
        // Has to run on the text, before parsing, because the parsed tree no longer shows that a
        // key was repeated.
        DuplicateKeys::check(text);
        root = Json::parse(text);
    } catch (const FieldError& error) {
        throw ProfileError(name, error.field, error.problem);
    } catch (const Json::parse_error& error) {
        throw ProfileError(name, position(text, error.byte), "malformed JSON");
    } catch (const Json::out_of_range&) {
        // The parser gives no position for a number beyond the range of a double, e.g. 8E890.
        throw ProfileError(name, "(top level)", "malformed JSON: a number is too large");
    }
    try {
        // The root's path is empty, so its members are called "acpi" and not ".acpi". A FieldError
        // with an empty path is therefore about the root as a whole.
        return Reader(files).read(Field(root, ""));
    } catch (const FieldError& error) {
        throw ProfileError(name, error.field.empty() ? std::string("(top level)") : error.field,
                           error.problem);
    }
}

}  // namespace sim
