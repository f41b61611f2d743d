/*
 * Formats report lines and collects them per processor in the order they are appended.
 */
#include "info/ReportStore.h"

namespace {
constexpr int kDescriptionWidth = 32;
}  // namespace

QString ReportStore::line(const QString& description, const QString& value)
{
    // The padding never cuts: a description longer than 32 characters moves the colon to the
    // right.
    return description.leftJustified(kDescriptionWidth, QLatin1Char(' ')) + QStringLiteral(":\t") + value +
           QLatin1Char('\n');
}

void ReportStore::append(const CPU& cpu, const QString& line)
{
    texts_[&cpu] += line;
}

QString ReportStore::text(const CPU& cpu) const
{
    const auto found = texts_.find(&cpu);
    return found == texts_.end() ? QString() : found->second;
}
