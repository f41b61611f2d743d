#pragma once

#include <cstdint>

namespace sim {

// The driver's I/O-control catalogue: every control code it serves, the buffer sizes it
// accepts and where each request carries its status. Codes are device type FFF0h, function
// A00h + n, buffered, any access.
namespace code {
inline constexpr std::uint32_t kMsrRead = 0xFFF02804;
inline constexpr std::uint32_t kMsrWrite = 0xFFF02808;
inline constexpr std::uint32_t kPortRead = 0xFFF02814;
inline constexpr std::uint32_t kPortWrite = 0xFFF02818;
inline constexpr std::uint32_t kMemoryRead = 0xFFF0281C;
inline constexpr std::uint32_t kMemoryWrite = 0xFFF02820;
inline constexpr std::uint32_t kMemorySearch = 0xFFF02824;
inline constexpr std::uint32_t kConfigRead = 0xFFF0282C;
inline constexpr std::uint32_t kConfigWrite = 0xFFF02830;
inline constexpr std::uint32_t kApicRead = 0xFFF02880;
inline constexpr std::uint32_t kApicWrite = 0xFFF02884;
inline constexpr std::uint32_t kConfigReadExt = 0xFFF02890;
inline constexpr std::uint32_t kConfigWriteExt = 0xFFF02894;
inline constexpr std::uint32_t kMapPhysical = 0xFFF028A4;
inline constexpr std::uint32_t kUnmapPhysical = 0xFFF028A8;
}  // namespace code

struct RequestLayout {
    static constexpr std::uint32_t kCallerSized = ~std::uint32_t{0};

    std::uint32_t code = 0;
    std::uint32_t inSize = 0;   // kCallerSized: whatever the caller sends
    std::uint32_t outSize = 0;  // kCallerSized: whatever the caller offers
    std::uint8_t statusOffset = 0;
    std::uint8_t statusWidth = 0;  // bytes; 0 when the request carries no status
};

// The layout of a control code, or null when the driver does not know the code.
const RequestLayout* findRequest(std::uint32_t code);

}  // namespace sim
