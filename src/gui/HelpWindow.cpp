/*
 * Shows an HTML document in a browser window; showDocument tests the path first, then loads it and
 * brings the window to the front.
 */
#include "gui/HelpWindow.h"

#include <QFileInfo>
#include <QUrl>

#include "Telquin/Resources/TelquinResources.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 560;

}  // namespace

QString HelpWindow::defaultDocument()
{
    return QStringLiteral(":/Telquin/Resources/help/QVR_Telquin.html");
}

HelpWindow::HelpWindow(QWidget* parent) : QTextBrowser(parent)
{
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("QVR Telquin Help"));
    setAccessibleName(tr("QVR Telquin Help"));
    // Links to other sites would leave the tool; the document has none.
    setOpenExternalLinks(false);
    resize(kWidth, kHeight);
}

bool HelpWindow::showDocument(const QString& path)
{
    // Comes before the test below, as a resource path exists only once its resources are
    // registered.
    initTelquinResources();
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) return false;
    // A path such as ":/a.html" becomes "qrc:/a.html"; another path becomes a file URL.
    const QUrl url = path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path)
                                                       : QUrl::fromLocalFile(file.absoluteFilePath());
    setSource(url);
    if (document()->isEmpty()) return false;
    show();
    raise();
    activateWindow();
    return true;
}
