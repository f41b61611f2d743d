/*
 * Joins the stored report lines into one text, node by node and core by core, and saves it as a
 * single file. text() looks up each core's lines in the report store at the moment of the call, so
 * lines filed after write() are not in the file. write() shows at most one warning, since each
 * failure returns straight after it.
 */
#include "gui/TelquinLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSaveFile>
#include <cstdio>

#include "hw/CPU.h"
#include "info/ReportStore.h"

namespace {

constexpr int kSeparatorWidth = 78;
constexpr char kOffscreenPlatform[] = "offscreen";
// The macro only marks the literals for the translation tools. The lookup happens in translated(),
// whose context must match the one given here.
const char kTitle[] = QT_TRANSLATE_NOOP("TelquinLogger", "QVR Telquin Warning");
const char kCannotWrite[] = QT_TRANSLATE_NOOP("TelquinLogger", "Cannot Write to the log file");

QString translated(const char* text)
{
    return QCoreApplication::translate("TelquinLogger", text);
}

}  // namespace

TelquinLogger::TelquinLogger(const CPUTopology& topology, const ReportStore& report)
    : layout_(topology), report_(report)
{
}

QString TelquinLogger::text() const
{
    const QString separator = QString(kSeparatorWidth, QLatin1Char('=')) + QLatin1Char('\n');
    QString text;
    for (const Node* node : layout_.nodes()) {
        const QString name = layout_.nodeName(*node, QStringLiteral("Package"));
        // Counts positions within the node and restarts for the next one: two nodes of two cores
        // each give Core0 and Core1 twice, told apart by the node name.
        int core = 0;
        for (const CPU* cpu : node->cpus) {
            text += separator;
            text += name + QStringLiteral(" Core%1 Information:\n").arg(core++);
            text += separator;
            text += report_.text(*cpu) + QStringLiteral("\n\n");
        }
    }
    return text;
}

bool TelquinLogger::write(const QString& directory) const
{
    const QString path =
        QDir(directory.isEmpty() ? QDir::currentPath() : directory).filePath(QLatin1String(kFileName));
    // Written beside the old report and renamed over it only when every byte is on disk.
    // Unbuffered, so that a failing write fails here: a write that fails while the buffer is
    // flushed on commit would go unnoticed, and a cut report would replace the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        warn(path, file.errorString());
        return false;
    }
    QString lines = text();
    // The file is opened without QIODevice::Text, so this is the only line-end conversion; with
    // that flag, Windows would add a second carriage return.
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray bytes = lines.toUtf8();
    // Compared in bytes, as UTF-8 can take more bytes than the text has characters. A short write
    // skips commit(), which leaves the old report in place.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        warn(path, file.errorString());
        return false;  // the temporary file goes with `file`
    }
    return true;
}

void TelquinLogger::warn(const QString& path, const QString& reason)
{
    const QString detail = path + QStringLiteral(": ") + reason;
    if (QGuiApplication::platformName() == QLatin1String(kOffscreenPlatform)) {
        std::fprintf(stderr, "%s: %s (%s)\n", translated(kTitle).toLocal8Bit().constData(),
                     translated(kCannotWrite).toLocal8Bit().constData(), detail.toLocal8Bit().constData());
        std::fflush(stderr);
        return;
    }
    QMessageBox box(
        QMessageBox::Warning, translated(kTitle),
        QStringLiteral("<p align=\"center\">") + translated(kCannotWrite) + QStringLiteral("</p>"),
        QMessageBox::Ok);
    box.setTextFormat(Qt::RichText);
    // Detailed text is shown as plain text, so a character such as "<" in the path is not read as
    // markup, as it would be in the rich-text message.
    box.setDetailedText(detail);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}
