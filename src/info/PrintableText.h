#pragma once

#include <QString>
#include <string_view>

// Text from firmware tables and CPUID as the window and the report show it: each byte is one
// Latin-1 character, and control characters (C0, DEL and C1), which would break a row or a
// report line, become '.'.
QString printableText(std::string_view raw);
