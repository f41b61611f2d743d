#include <gtest/gtest.h>

#include <string>

#include "info/PrintableText.h"

// Failure messages show the text, not its bytes.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

TEST(PrintableText, ControlCharactersBecomeDots)
{
    const struct {
        std::string raw;
        QString shown;
    } cases[] = {
        {"1.2A", QStringLiteral("1.2A")},
        {std::string("A\0B", 3), QStringLiteral("A.B")},
        {"\tVendor\r\n", QStringLiteral(".Vendor..")},
        {"\x1b[31mred\x7f", QStringLiteral(".[31mred.")},
        // C1 controls are control characters too; the rest of Latin-1 is kept.
        {"\x85\x9f\xa0\xe9", QStringLiteral("..") + QChar(0xA0) + QChar(0xE9)},
        {"", QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(printableText(c.raw), c.shown) << c.raw;
}

}  // namespace
