#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

#include "gui/MainWindowForm.h"
#include "gui/WindowText.h"

class HelpWindow;
class QCloseEvent;

// The tool's main window: a fixed-size frame drawn from the skin's pictures with the menus File,
// View and Help. Start-up constructs it in both faces (in the console face it only parents the
// fatal error boxes) and runs its set-up in the window face.
class AppEngine : public QMainWindow {
    Q_OBJECT

public:
    explicit AppEngine(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~AppEngine() override;

    // Builds the form and the content; start-up calls it once, in the window face, after the
    // processor checks have passed.
    void setup();

    const MainWindowForm& form() const { return form_; }
    // The trees the window shows, in the order it shows them, with their titles: the selector,
    // every node's tree, the consolidated tree and the system panel's tree.
    std::vector<WindowTextSection> textSections() const;
    // Where Help > Contents finds the help document; the compiled-in one unless changed.
    void setHelpDocument(const QString& path) { helpDocument_ = path; }

public slots:
    void OnHelpMenuItemClicked(QAction* action);

protected slots:
    // Asks before the window closes; No keeps it open.
    void closeEvent(QCloseEvent* event) override;

private:
    void showAbout();
    void showHelp();

    MainWindowForm form_;
    QString helpDocument_;
    HelpWindow* help_ = nullptr;  // made on first use; the window owns it
};
