/*
 * Extracts the number from a speed text and compares two speeds.
 */
#include "info/SpeedRows.h"

namespace speed_rows {

int speedNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype digits = 0;
    // isDigit also accepts digits of other scripts; the 0x80 bound leaves the ASCII ones.
    while (digits < trimmed.size() && trimmed.at(digits).isDigit() && trimmed.at(digits).unicode() < 0x80)
        ++digits;
    bool ok = false;
    const int number = trimmed.left(digits).toInt(&ok);
    return ok ? number : 0;
}

bool isPossiblyOverclocked(int current, int reference)
{
    constexpr int kToleranceDivisor = 10;
    // For 2600 the tolerance is 260, and only a larger difference counts. The wide type keeps the
    // subtraction from overflowing.
    return reference / kToleranceDivisor < static_cast<long long>(current) - reference;
}

}  // namespace speed_rows
