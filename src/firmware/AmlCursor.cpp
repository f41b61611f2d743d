#include "firmware/AmlCursor.h"

namespace firmware {

namespace {

constexpr std::uint8_t kBytePrefix = 0x0A;
constexpr std::uint8_t kWordPrefix = 0x0B;
constexpr std::uint8_t kDWordPrefix = 0x0C;

// Bits 7:6 of a PkgLength lead byte count the PkgLength bytes that follow it.
constexpr unsigned kFollowingBytesShift = 6;

}  // namespace

bool AmlCursor::skipOpcodeAndPkgLength(base::ByteReader& reader)
{
    if (!reader.skip(1)) return false;
    const auto lead = reader.u8();
    return lead && reader.skip(*lead >> kFollowingBytesShift);
}

std::optional<std::uint8_t> AmlCursor::packageHeader()
{
    base::ByteReader header = reader_;
    if (!skipOpcodeAndPkgLength(header)) return std::nullopt;
    const auto count = header.u8();
    if (count) reader_ = header;
    return count;
}

std::optional<std::uint32_t> AmlCursor::integer()
{
    base::ByteReader field = reader_;
    const auto prefix = field.u8();
    if (!prefix) return std::nullopt;
    std::optional<std::uint32_t> value;
    switch (*prefix) {
        case kBytePrefix:
            value = field.u8();
            break;
        case kWordPrefix:
            value = field.u16();
            break;
        case kDWordPrefix:
            value = field.u32();
            break;
        default:
            return 0;  // not consumed
    }
    if (value) reader_ = field;
    return value;
}

std::optional<std::vector<std::uint8_t>> AmlCursor::buffer()
{
    base::ByteReader header = reader_;
    if (!skipOpcodeAndPkgLength(header)) return std::nullopt;
    AmlCursor size(header);
    const auto declared = size.integer();
    if (!declared) return std::nullopt;
    // A declared size is believed only as far as the table reaches: FFFF_FFFFh neither wraps
    // a bounds check nor sizes an allocation.
    base::ByteReader rest = size.reader_;
    const auto data = rest.subspan(*declared);
    if (!data) return std::nullopt;
    reader_ = rest;
    const auto bytes = data->rest();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace firmware
