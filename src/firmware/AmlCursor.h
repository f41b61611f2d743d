#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/ByteReader.h"

namespace firmware {

// Decodes the few AML encodings that performance-state packages are written in, from a
// position inside one firmware table. The table is hostile input: a read that would reach past
// its end fails (nothing) and leaves the position where it was; sizes from the table are
// checked against the bytes actually left before anything is copied or allocated.
class AmlCursor {
public:
    // Reads from `table`'s position on.
    explicit AmlCursor(base::ByteReader table) : reader_(table) {}

    std::size_t position() const { return reader_.position(); }

    // A package header (PackageOp, PkgLength, element count); gives the element count. The
    // opcode byte is taken as PackageOp without looking at it, and the PkgLength value is not
    // used: only its lead byte's count of further bytes places the element count.
    std::optional<std::uint8_t> packageHeader();

    // An integer in one of the prefixed forms (BytePrefix, WordPrefix, DWordPrefix). Any other
    // byte, the one-byte constants ZeroOp, OneOp and OnesOp included, reads as 0 and is not
    // consumed, so the next read starts at the same byte.
    std::optional<std::uint32_t> integer();

    // A buffer (BufferOp, PkgLength, size integer, data); gives an owned copy of its bytes.
    std::optional<std::vector<std::uint8_t>> buffer();

private:
    // Moves `reader` past the opcode at its position and the PkgLength behind it; false when
    // they reach past the end.
    static bool skipOpcodeAndPkgLength(base::ByteReader& reader);

    base::ByteReader reader_;
};

}  // namespace firmware
