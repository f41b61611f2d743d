#include "hw/Memory_win.h"

#include <algorithm>

#include "base/Halves.h"
#include "hw/ProcessorPin.h"
#include "hw/accessor_channel.h"

namespace {

// The channel moves at most this many bytes in one block operation (its length is 16-bit).
constexpr std::uint32_t kPiece = 65535;

// Cuts [0, length) into pieces and hands each to `move` with its offset and size; stops at the
// first piece that fails or ends on a non-zero driver status. Success needs every request
// through with status 0.
template <typename Move>
bool inPieces(std::uint32_t length, Move move)
{
    for (std::uint32_t done = 0; done < length;) {
        const auto piece = static_cast<std::uint16_t>(std::min(kPiece, length - done));
        RequestResult result;
        if (!accepted(move(done, piece, result), result)) return false;
        done += piece;
    }
    return true;
}

}  // namespace

Memory_win::Memory_win() : Memory_win(nullptr) {}

Memory_win::Memory_win(const CPU* cpu) : cpu_(cpu), channel_(openAccessorChannel()) {}

bool Memory_win::read(std::uint32_t addressHigh, std::uint32_t addressLow, void* destination,
                      std::uint32_t length, bool unpinned)
{
    ProcessorPin pin(pinTarget(cpu_, unpinned));
    const std::uint64_t start = base::joinHalves(addressHigh, addressLow);
    auto* bytes = static_cast<std::uint8_t*>(destination);
    return inPieces(length, [&](std::uint32_t offset, std::uint16_t piece, RequestResult& result) {
        return channel_->readPhysical(start + offset, piece, bytes + offset, &result);
    });
}

bool Memory_win::write(std::uint32_t addressHigh, std::uint32_t addressLow, const void* source,
                       std::uint32_t length, bool unpinned)
{
    ProcessorPin pin(pinTarget(cpu_, unpinned));
    const std::uint64_t start = base::joinHalves(addressHigh, addressLow);
    const auto* bytes = static_cast<const std::uint8_t*>(source);
    return inPieces(length, [&](std::uint32_t offset, std::uint16_t piece, RequestResult& result) {
        return channel_->writePhysical(start + offset, piece, bytes + offset, &result);
    });
}

bool Memory_win::search(std::uint64_t start, std::uint32_t regionLength, const void* pattern,
                        std::uint32_t patternLength, std::uint32_t step, void* found, std::uint32_t copyCount,
                        std::uint64_t& matchAddress, bool unpinned)
{
    ProcessorPin pin(pinTarget(cpu_, unpinned));
    RequestResult result;
    std::uint64_t match = 0;
    if (!accepted(channel_->searchPhysical(start, regionLength, pattern, patternLength, step, match, found,
                                           copyCount, &result),
                  result))
        return false;
    matchAddress = match;
    return true;
}
