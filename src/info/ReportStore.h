#pragma once

#include <QString>
#include <map>

struct CPU;

// The report text of every processor, filled line by line while the information rows are built
// and read when the report is written. Texts belong to the processor they describe, never to a
// position or an operating-system number.
class ReportStore {
public:
    // A report line: the description padded with blanks to 32 characters, a colon, a tab, the
    // value and a line feed.
    static QString line(const QString& description, const QString& value);

    void append(const CPU& cpu, const QString& line);
    // The processor's text; empty when nothing was appended for it.
    QString text(const CPU& cpu) const;

private:
    std::map<const CPU*, QString> texts_;
};
