/*
 * Converts raw bytes to text of the same length, replacing control characters.
 */
#include "info/PrintableText.h"

namespace {

// Takes an unsigned byte, because a signed char would make 0x85 negative and so less than 0x20.
bool isControl(unsigned char byte)
{
    return byte < 0x20 || (byte >= 0x7F && byte < 0xA0);
}

}  // namespace

QString printableText(std::string_view raw)
{
    QString text;
    text.reserve(static_cast<qsizetype>(raw.size()));
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        text.append(isControl(byte) ? QChar(u'.') : QChar(QLatin1Char(c)));
    }
    return text;
}
