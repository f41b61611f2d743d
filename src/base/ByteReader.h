#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/LittleEndian.h"

namespace base {

// Reads little-endian fields from bytes that are not trusted (firmware tables, AML, SMBIOS,
// capability lists) without ever leaving them. A read that would pass the end answers nothing
// and leaves the position where it was; no arithmetic on positions can overflow.
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }
    bool atEnd() const { return position_ == bytes_.size(); }

    // The field at the position, which then moves past it.
    template <std::unsigned_integral T>
    std::optional<T> read()
    {
        const auto value = at<T>(position_);
        if (value) position_ += sizeof(T);
        return value;
    }
    std::optional<std::uint8_t> u8() { return read<std::uint8_t>(); }
    std::optional<std::uint16_t> u16() { return read<std::uint16_t>(); }
    std::optional<std::uint32_t> u32() { return read<std::uint32_t>(); }
    std::optional<std::uint64_t> u64() { return read<std::uint64_t>(); }

    // The field at an offset from the start, wherever the position is; the position stays.
    template <std::unsigned_integral T>
    std::optional<T> at(std::size_t offset) const
    {
        if (!fits(bytes_.size(), offset, sizeof(T))) return std::nullopt;
        return loadLittle<T>(bytes_.data(), offset);
    }

    // Moves the position on by `count` bytes; false (position unchanged) past the end.
    bool skip(std::size_t count)
    {
        if (count > remaining()) return false;
        position_ += count;
        return true;
    }
    // Moves the position to an offset from the start; false (position unchanged) past the end.
    bool seek(std::size_t offset)
    {
        if (offset > bytes_.size()) return false;
        position_ = offset;
        return true;
    }

    // The next `count` bytes as a reader of their own, the position moved past them; nothing
    // (position unchanged) when fewer remain.
    std::optional<ByteReader> subspan(std::size_t count)
    {
        if (count > remaining()) return std::nullopt;
        ByteReader part(bytes_.subspan(position_, count));
        position_ += count;
        return part;
    }

    // The bytes not read yet.
    std::span<const std::uint8_t> rest() const { return bytes_.subspan(position_); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace base
