#include "gui/AppEngine.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>

#include "gui/HelpWindow.h"
#include "platform/Platform.h"

namespace {

QString centred(const QString& text)
{
    return QStringLiteral("<p align=\"center\">") + text + QStringLiteral("</p>");
}

}  // namespace

AppEngine::AppEngine(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), helpDocument_(HelpWindow::defaultDocument())
{
}

AppEngine::~AppEngine() = default;

void AppEngine::setup()
{
    form_.setupUi(this);
    // F1 opens the help, as on every desktop.
    form_.actionContents->setShortcut(QKeySequence::HelpContents);

    connect(form_.menuHelp, &QMenu::triggered, this, &AppEngine::OnHelpMenuItemClicked);

    // Opens in the middle of its screen.
    if (const QScreen* here = screen()) move(here->availableGeometry().center() - rect().center());
}

std::vector<WindowTextSection> AppEngine::textSections() const
{
    return {};
}

void AppEngine::OnHelpMenuItemClicked(QAction* action)
{
    if (action->text() == tr("&About QVR Telquin Tool"))
        showAbout();
    else if (action->text() == tr("&Contents"))
        showHelp();
}

void AppEngine::showAbout()
{
    const platform::ProductVersion version = platform::current().productVersion();
    // Plain text, so that the blanks of the version line stay as they are.
    const QString text =
        tr("QVR Telquin  %1.%2.%3  ").arg(version.major).arg(version.minor).arg(version.build) +
        QLatin1Char('\n') +
        tr("Processor information for AuthenticQVR processors of the families 0Fh, 10h "
           "and 11h.");
    QMessageBox::about(this, tr("QVR Telquin Tool"), text);
}

void AppEngine::showHelp()
{
    if (!help_) help_ = new HelpWindow(this);
    if (help_->showDocument(helpDocument_)) return;
    QMessageBox box(QMessageBox::Information, tr("Show Help"),
                    tr("Failed to launch the help file. Ensure that the help file is present."),
                    QMessageBox::Ok, this);
    box.exec();
}

void AppEngine::closeEvent(QCloseEvent* event)
{
    QMessageBox question(QMessageBox::Question, tr("QVR Telquin"),
                         centred(tr("Do you want to quit QVR Telquin application?")),
                         QMessageBox::Yes | QMessageBox::No, this);
    if (question.exec() == QMessageBox::No) {
        event->ignore();
        return;
    }
    event->accept();
}
