#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

namespace sim {

// One line per driver request, opening and closing included:
//   <n> cpu=<processor> code=<code> in=<hex> out=<hex> ok=<0|1> error=<code>
// n counts from 1; code is 0x and eight upper-case hex digits, or "open"/"close"; buffers are
// lower-case hex, "-" when empty; out is the output buffer as the caller receives it.
//
// Every request is numbered, traced or not (the driver counts them), so that a fault can be
// placed on the request a trace of the same run shows under that number.
class RequestTrace {
public:
    // Writes to a stream the caller keeps alive; null stops tracing.
    void writeTo(std::ostream* stream);
    // Writes to a file of its own, replacing it; false when it cannot be created.
    bool writeToFile(const std::string& path);
    bool enabled() const { return enabled_.load(std::memory_order_relaxed); }

    void request(std::uint64_t number, int processor, std::uint32_t code, const std::string& inHex,
                 const void* out, std::uint32_t outSize, bool ok, std::uint32_t error);
    void device(std::uint64_t number, int processor, const char* what, bool ok, std::uint32_t error);

    static std::string hex(const void* bytes, std::uint32_t size);

private:
    void line(std::uint64_t number, int processor, const std::string& code, const std::string& in,
              const std::string& out, bool ok, std::uint32_t error);

    std::mutex mutex_;
    std::atomic<bool> enabled_{false};
    std::ostream* stream_ = nullptr;
    std::unique_ptr<std::ofstream> file_;
};

}  // namespace sim
