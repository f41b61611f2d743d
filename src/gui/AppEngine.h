#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

#include "gui/MainWindowForm.h"
#include "gui/SetupPreload.h"
#include "gui/WindowText.h"

class CPUTreeSelWgt;
class CPUTreeSelector;
class HelpWindow;
class ProcessorGridWgt;
class QCheckBox;
class QCloseEvent;
class QGridLayout;
class QTreeWidgetItem;
class SystemInfoProvider;
class SystemInfoWidget;
struct Node;

// The tool's main window: a fixed-size frame drawn from the skin's pictures with the menus File,
// View and Help; inside it the processor tree selector with the "&Link CPU Selections" box on the
// left, and on the right the processor views above the system information panel. Start-up
// constructs it in both faces (in the console face it only parents the fatal error boxes) and
// runs its set-up in the window face.
//
// The widgets are owned through Qt's parent chain; the destructor deletes the set-up's widgets
// in its own order, then releases the SMBIOS reader the panel was read from.
class AppEngine : public QMainWindow {
    Q_OBJECT

public:
    explicit AppEngine(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~AppEngine() override;

    // Starts, on a helper thread, the work set-up will need (decoding the pictures, warming the
    // fonts), so that it runs while start-up reads the hardware. Set-up starts it itself when
    // nobody has.
    void prepareSetup();

    // Builds the form and the content over the information provider, which start-up made;
    // start-up calls it once, in the window face, after the processor checks have passed.
    void setup();

    const MainWindowForm& form() const { return form_; }
    CPUTreeSelector* selector() const { return m_pCpuTreeSelector; }
    QCheckBox* linkBox() const { return m_pLinkChkBox; }
    ProcessorGridWgt* views() const { return m_pProcessorGrid; }
    SystemInfoWidget* systemPanel() const { return m_pSystemInfo; }
    // The number of nodes whose information is shown; never below 1 once set up.
    int shownNodeCount() const { return m_nShownNodes; }
    // The trees the window shows, in the order it shows them, with their titles: the selector,
    // every node's tree, the consolidated tree and the system panel's tree.
    std::vector<WindowTextSection> textSections() const;
    // Where Help > Contents finds the help document; the compiled-in one unless changed.
    void setHelpDocument(const QString& path) { helpDocument_ = path; }

public slots:
    void UncheckOnLinkBox();
    // A node's tick changed in the selector: shows or hides its information; the last node shown
    // stays, with a warning.
    void UpdateRightPanel(const Node* node);
    // The "&Link CPU Selections" box changed: the consolidated tree instead of the node views
    // while it is ticked, the selector and the view choices resting meanwhile.
    void LinkCpuSelections(int state);
    void OnHelpMenuItemClicked(QAction* action);

protected slots:
    // Asks before the window closes; No keeps it open.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLeftPanel();
    void buildContent();
    void connectViews();
    void showLastNodeWarning();
    void showAbout();
    void showHelp();

    MainWindowForm form_;
    // The window's pictures, decoding from prepareSetup until set-up has taken them.
    std::unique_ptr<SetupPreload> pictures_;

    CPUTreeSelector* m_pCpuTreeSelector = nullptr;  // its container owns it
    SystemInfoProvider* m_pProvider = nullptr;      // start-up's
    QGridLayout* m_pLeftPanelLayout = nullptr;
    QWidget* m_pLeftPanel = nullptr;
    ProcessorGridWgt* m_pProcessorGrid = nullptr;
    SystemInfoWidget* m_pSystemInfo = nullptr;
    QCheckBox* m_pLinkChkBox = nullptr;
    CPUTreeSelWgt* m_pCpuTreeSelWgt = nullptr;
    QGridLayout* m_pCenterLayout = nullptr;
    int m_nShownNodes = 0;
    bool m_bUpdating = false;
    QTreeWidgetItem* m_pSystemInfoItem = nullptr;  // the selector owns it

    QString helpDocument_;
    HelpWindow* help_ = nullptr;  // made on first use; the window owns it
};
