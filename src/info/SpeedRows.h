#pragma once

#include <QString>

// What the speed rows make of speed texts ("2300 MHz").
namespace speed_rows {

// The whole number a speed text starts with, blanks around it ignored; 0 when it starts with
// none. "12000 MHz" is 12000, not the 1200 of its first four characters.
int speedNumber(const QString& text);

// A current speed more than a tenth above the reference speed (2861 against 2600, not 2860).
bool isPossiblyOverclocked(int current, int reference);

}  // namespace speed_rows
