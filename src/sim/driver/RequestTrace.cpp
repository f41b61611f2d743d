/*
 * Formats each driver request as one text line and writes it to a caller's stream or to a file
 * owned here. request and device turn their arguments into text without the lock, then line takes
 * it and writes. The same mutex covers a change of destination, so a line goes whole to one
 * destination or the other.
 */
#include "sim/driver/RequestTrace.h"

#include <cstdio>

namespace sim {

void RequestTrace::writeTo(std::ostream* stream)
{
    std::lock_guard lock(mutex_);
    file_.reset();
    stream_ = stream;
    enabled_ = stream != nullptr;
}

bool RequestTrace::writeToFile(const std::string& path)
{
    // Opened before anything is replaced, so a failure leaves the current destination in use.
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!*file) return false;
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
    stream_ = file_.get();
    enabled_ = true;
    return true;
}

std::string RequestTrace::hex(const void* bytes, std::uint32_t size)
{
    if (size == 0 || bytes == nullptr) return "-";
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    std::string text(std::size_t{size} * 2, '0');
    for (std::uint32_t i = 0; i < size; ++i) {
        // High nibble first: 0x3A becomes "3a".
        text[2 * i] = kDigits[data[i] >> 4];
        text[2 * i + 1] = kDigits[data[i] & 0xF];
    }
    return text;
}

void RequestTrace::request(std::uint64_t number, int processor, std::uint32_t code, const std::string& inHex,
                           const void* out, std::uint32_t outSize, bool ok, std::uint32_t error)
{
    // Holds "0x", eight digits and the terminating null.
    char codeText[11];
    std::snprintf(codeText, sizeof codeText, "0x%08X", static_cast<unsigned>(code));
    line(number, processor, codeText, inHex, hex(out, outSize), ok, error);
}

void RequestTrace::device(std::uint64_t number, int processor, const char* what, bool ok, std::uint32_t error)
{
    line(number, processor, what, "-", "-", ok, error);
}

void RequestTrace::line(std::uint64_t number, int processor, const std::string& code, const std::string& in,
                        const std::string& out, bool ok, std::uint32_t error)
{
    std::lock_guard lock(mutex_);
    // Tracing may have stopped since the caller looked at enabled(), which takes no lock.
    if (!stream_) return;
    *stream_ << number << " cpu=" << processor << " code=" << code << " in=" << in << " out=" << out
             << " ok=" << (ok ? 1 : 0) << " error=" << error << '\n';
    // A trace is read when something went wrong, so every line reaches the file at once.
    stream_->flush();
}

}  // namespace sim
