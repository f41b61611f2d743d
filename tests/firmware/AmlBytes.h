#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/LittleEndian.h"

// AML written byte by byte, the way a compiler emits it, for firmware tables made in tests.
namespace amltest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes text(std::string_view chars)
{
    return Bytes(chars.begin(), chars.end());
}

// Integers with BytePrefix, WordPrefix, DWordPrefix.
template <std::unsigned_integral T>
Bytes prefixed(std::uint8_t prefix, T value)
{
    Bytes integer(1 + sizeof(T), prefix);
    base::storeLittle(integer.data(), 1, value);
    return integer;
}
inline Bytes byteInt(std::uint8_t v)
{
    return prefixed(0x0A, v);
}
inline Bytes wordInt(std::uint16_t v)
{
    return prefixed(0x0B, v);
}
inline Bytes dwordInt(std::uint32_t v)
{
    return prefixed(0x0C, v);
}

// The PkgLength of an object whose contents after the PkgLength are `contents` bytes long:
// one byte up to 63, else a lead byte with the count of further bytes in bits 7:6.
inline Bytes pkgLength(std::size_t contents)
{
    if (contents + 1 < 0x40) return {static_cast<std::uint8_t>(contents + 1)};
    for (std::size_t extra = 1; extra <= 3; ++extra) {
        const std::size_t total = contents + 1 + extra;
        if (total >= (std::size_t{1} << (4 + 8 * extra))) continue;
        Bytes encoded{static_cast<std::uint8_t>(extra << 6 | (total & 0x0F))};
        for (std::size_t i = 0; i < extra; ++i)
            encoded.push_back(static_cast<std::uint8_t>(total >> (4 + 8 * i)));
        return encoded;
    }
    return {};
}

inline Bytes package(const std::vector<Bytes>& elements)
{
    Bytes contents{static_cast<std::uint8_t>(elements.size())};
    for (const Bytes& element : elements) contents.insert(contents.end(), element.begin(), element.end());
    return join({{0x12}, pkgLength(contents.size()), contents});
}

// Buffer (size) { data }, the size written as a byte integer unless given.
inline Bytes buffer(const Bytes& data, const Bytes& size)
{
    const Bytes contents = join({size, data});
    return join({{0x11}, pkgLength(contents.size()), contents});
}
inline Bytes buffer(const Bytes& data)
{
    return buffer(data, byteInt(static_cast<std::uint8_t>(data.size())));
}

// Name (NAME, object).
inline Bytes name(std::string_view four, const Bytes& object)
{
    return join({{0x08}, text(four), object});
}

// Device (NAME) { contents }: ExtOpPrefix, DeviceOp, PkgLength, name, the objects inside.
inline Bytes device(std::string_view four, const Bytes& contents)
{
    return join({{0x5B, 0x82}, pkgLength(four.size() + contents.size()), text(four), contents});
}

// A _PSS state of six dword integers.
inline Bytes pssState(std::uint32_t mhz, std::uint32_t mw, std::uint32_t latency, std::uint32_t busMaster,
                      std::uint32_t control, std::uint32_t status)
{
    return package({dwordInt(mhz), dwordInt(mw), dwordInt(latency), dwordInt(busMaster), dwordInt(control),
                    dwordInt(status)});
}

// An XPSS state: four dword integers and four buffers.
inline Bytes xpssState(std::uint32_t mhz, std::uint32_t mw, std::uint32_t latency, std::uint32_t busMaster,
                       const Bytes& control, const Bytes& status, const Bytes& controlMask,
                       const Bytes& statusMask)
{
    return package({dwordInt(mhz), dwordInt(mw), dwordInt(latency), dwordInt(busMaster), buffer(control),
                    buffer(status), buffer(controlMask), buffer(statusMask)});
}

// A whole definition block: the 36-byte header (signature, length) and the AML after it.
inline Bytes table(std::string_view signature, const Bytes& aml)
{
    Bytes block(36, 0);
    for (std::size_t i = 0; i < 4; ++i) block[i] = static_cast<std::uint8_t>(signature[i]);
    base::storeLittle(block.data(), 4, static_cast<std::uint32_t>(block.size() + aml.size()));
    block.insert(block.end(), aml.begin(), aml.end());
    return block;
}

}  // namespace amltest
