#pragma once

#include <QString>

#include "info/ProcessorLayout.h"

class CPUTopology;
class ReportStore;

// The text report "System_Information.txt": one section per core, packages, nodes and cores in
// order, each with the report lines the information rows filed for that core. Lines end in
// CR LF on every platform; the text is UTF-8.
//
//     TelquinLogger(*provider.topology, report).write();  // after the views filed their lines
class TelquinLogger {
public:
    static constexpr char kFileName[] = "System_Information.txt";

    // Neither is owned; both must outlive the logger.
    TelquinLogger(const CPUTopology& topology, const ReportStore& report);

    // The report, with line feeds.
    QString text() const;

    // Writes the report into `directory` (the working directory when empty). An earlier report
    // is replaced only once the whole new one is written; otherwise it stays as it was, and the
    // warning "Cannot Write to the log file" is shown once (on standard error on the offscreen
    // platform, where no one could close a box). Returns whether the report was written.
    bool write(const QString& directory = QString()) const;

private:
    static void warn(const QString& path, const QString& reason);

    ProcessorLayout layout_;
    const ReportStore& report_;
};
