/*
 * Builds and runs the main window around the processor tree selector, the processor views and the
 * system information panel. Set-up has a strict order: the form first, then the left panel, the
 * views and the content, and then the signals through which ticks in the selector show or hide
 * nodes. UpdateRightPanel keeps the count of shown nodes and uses m_bUpdating to tell the window's
 * own tick changes from the user's. The remaining slots serve the link box, the Help menu and the
 * closing question.
 */
#include "gui/AppEngine.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QTreeWidgetItem>

#include "firmware/SMBIOSReader.h"
#include "gui/Artwork.h"
#include "gui/CPUTreeSelWgt.h"
#include "gui/CPUTreeSelector.h"
#include "gui/HelpWindow.h"
#include "gui/ProcessorGridWgt.h"
#include "gui/ProcessorInfoWgt.h"
#include "gui/SystemInfoWidget.h"
#include "gui/TelquinLogger.h"
#include "hw/hub/system_accessor.h"
#include "info/ProcessorLayout.h"
#include "info/ReportStore.h"
#include "info/SystemInfoProvider.h"
#include "platform/Platform.h"

namespace {

constexpr int kLeftPanelMaximumWidth = 280;
constexpr int kSystemPanelMaximumHeight = 250;
constexpr int kViewsMargin = 5;
// Set-up compares with a strict greater-than: 4 nodes stay in the linear view, 5 open in the tab
// view.
constexpr int kMostNodesInLinearView = 4;
const QColor kFootnoteColour(0xDC, 0xE6, 0xF2);  // light on the skin's dark band

QString centred(const QString& text)
{
    // The tag makes the message box treat the text as rich text. The text goes in unescaped, so it
    // must not hold characters that HTML would read as markup.
    return QStringLiteral("<p align=\"center\">") + text + QStringLiteral("</p>");
}

// A group box around one widget, with the margins the window's areas have.
QGroupBox* box(QWidget* content, int layoutMargin)
{
    auto* group = new QGroupBox;
    group->setContentsMargins(1, 1, 1, 1);
    auto* layout = new QGridLayout(group);
    layout->setContentsMargins(layoutMargin, layoutMargin, layoutMargin, layoutMargin);
    layout->addWidget(content, 0, 0);
    return group;
}

QSplitter* splitter(Qt::Orientation orientation)
{
    auto* split = new QSplitter(orientation);
    split->setChildrenCollapsible(false);
    // The panes are laid out again when the handle is released, not at every mouse move during the
    // drag.
    split->setOpaqueResize(false);
    return split;
}

}  // namespace

AppEngine::AppEngine(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), helpDocument_(HelpWindow::defaultDocument())
{
}

AppEngine::~AppEngine()
{
    // Each delete is harmless when set-up never ran, because the pointers are then still null. A
    // deleted QObject leaves its parent's list of children, so deleting contents before their
    // containers does not lead to a second delete.
    delete m_pLinkChkBox;
    delete m_pCpuTreeSelector;
    delete m_pCpuTreeSelWgt;
    delete m_pLeftPanelLayout;
    delete m_pLeftPanel;
    delete m_pProcessorGrid;
    delete m_pSystemInfo;
    delete m_pCenterLayout;
    // The panel was read from the reader; nothing reads it any more.
    SMBIOSReader::releaseInstance();
}

void AppEngine::prepareSetup()
{
    // Start-up may have called this before set-up does; the preload already running is kept
    // instead of decoding the pictures twice.
    if (pictures_) return;
    const qreal ratio = devicePixelRatioF();
    pictures_ = std::make_unique<SetupPreload>(framePictureFiles(ratio), logoPictureFiles(ratio));
}

void AppEngine::setup()
{
    prepareSetup();
    // Must come before the building steps below, which put their widgets into the form's
    // CenterFrame and BottomPix.
    form_.setupUi(this);
    // F1 opens the help, as on every desktop.
    form_.actionContents->setShortcut(QKeySequence::HelpContents);

    m_pProvider = SystemInfoProvider::getInstance();
    // Stays null only until buildLeftPanel, where the constructor of CPUTreeSelWgt fills it in.
    m_pCpuTreeSelector = nullptr;
    buildLeftPanel();

    // The report texts are filled while the views are built.
    ReportStore report;
    // The integer division gives the nodes in a package: 4 nodes in 4 packages give 1, and the
    // selector is set to node level, while 4 nodes in 2 packages give 2 and leave its levels
    // alone. The package count must not be 0.
    const int nodes = m_pProvider->nodeCount();
    if (nodes / m_pProvider->packageCount() == 1)
        m_pCpuTreeSelector->setLevelFlags(CPUTreeSelector::kNodeLevel);
    if (nodes <= 1) m_pLinkChkBox->setEnabled(false);

    m_pProcessorGrid = new ProcessorGridWgt(*m_pProvider, report);
    buildContent();

    // Both connections must exist before checkAll below, since the ticks it sets reach
    // UpdateRightPanel through them and are counted up from 0 there.
    connect(m_pLinkChkBox, &QCheckBox::stateChanged, this, &AppEngine::LinkCpuSelections);
    connect(m_pCpuTreeSelector, &CPUTreeSelector::NodeChecked, this, &AppEngine::UpdateRightPanel);
    m_nShownNodes = 0;
    m_bUpdating = false;
    m_pCpuTreeSelector->checkAll();

    m_pSystemInfoItem = new QTreeWidgetItem(QStringList{tr("System Information")});
    m_pCpuTreeSelector->addTopLevelItem(m_pSystemInfoItem);

    // The report of every core, from the lines the views filed; a failure is only warned about.
    TelquinLogger(*m_pProvider->topology, report).write();

    // Comes before the tab view action is ticked, so that the tick reaches the views and the
    // exclusive group clears the other action.
    connectViews();
    if (nodes > kMostNodesInLinearView) form_.m_tabView->setChecked(true);

    // The frame and the system panel have been built by now, so the preloaded pictures are no
    // longer needed.
    pictures_.reset();

    // Opens in the middle of its screen.
    if (const QScreen* here = screen()) move(here->availableGeometry().center() - rect().center());
}

void AppEngine::buildLeftPanel()
{
    // The selector is passed as a variable to be set, so nothing may use m_pCpuTreeSelector before
    // this line.
    m_pCpuTreeSelWgt = new CPUTreeSelWgt(form_.CenterFrame, m_pCpuTreeSelector);
    m_pLinkChkBox = new QCheckBox(tr("&Link CPU Selections"));
    m_pLinkChkBox->setObjectName(QStringLiteral("LinkCpuSelections"));
    m_pCpuTreeSelector->setTopology(m_pProvider->topology);
    m_pCpuTreeSelector->setHeaderLabel(tr("Filter"));
    m_pCpuTreeSelector->setAccessibleName(tr("Filter"));

    m_pLeftPanelLayout = new QGridLayout;
    m_pLeftPanelLayout->addWidget(m_pLinkChkBox, 0, 0, Qt::AlignLeft);
    m_pLeftPanelLayout->addWidget(m_pCpuTreeSelWgt, 1, 0);
    m_pLeftPanelLayout->setContentsMargins(0, 0, 0, 0);
    m_pLeftPanel = new QWidget;
    m_pLeftPanel->setLayout(m_pLeftPanelLayout);
    m_pLeftPanel->setContentsMargins(1, 1, 1, 1);

    auto* footnoteLayout = new QGridLayout(form_.BottomPix);
    footnoteLayout->setContentsMargins(0, 0, 0, 0);
    auto* footnote =
        new QLabel(tr("Authentic QVR processors are marked with the model number listed above."));
    footnote->setObjectName(QStringLiteral("Footnote"));
    QPalette palette = footnote->palette();
    palette.setColor(QPalette::WindowText, kFootnoteColour);
    footnote->setPalette(palette);
    footnoteLayout->addWidget(footnote, 0, 0, Qt::AlignCenter);
}

void AppEngine::buildContent()
{
    const CPUFeatures& features = *m_pProvider->features;
    // The accessor of the first processor serves to read the SMBIOS tables. It matters only if the
    // process-wide reader does not exist yet; an existing one ignores it.
    Memory* memory = m_pProvider->hub->getMemory(*m_pProvider->firstCpu);
    m_pSystemInfo = new SystemInfoWidget(features, SMBIOSReader::getInstance(memory));

    QSplitter* across = splitter(Qt::Horizontal);
    QGroupBox* left = box(m_pLeftPanel, 0);
    left->setMaximumWidth(kLeftPanelMaximumWidth);
    across->addWidget(left);

    QSplitter* down = splitter(Qt::Vertical);
    down->addWidget(box(m_pProcessorGrid, kViewsMargin));
    QGroupBox* lower = box(m_pSystemInfo, 0);
    lower->setMaximumHeight(kSystemPanelMaximumHeight);
    down->addWidget(lower);
    across->addWidget(down);

    m_pCenterLayout = new QGridLayout;
    // A column span of -1 stretches the splitter to the layout's right edge.
    m_pCenterLayout->addWidget(across, 0, 0, 1, -1);
    form_.CenterFrame->setLayout(m_pCenterLayout);
}

void AppEngine::connectViews()
{
    // The two view actions are one exclusive choice, so the tab view action's tick is the view
    // shown: each action shows its own view, and choosing the view already shown keeps it.
    connect(form_.m_tabView, &QAction::toggled, m_pProcessorGrid, &ProcessorGridWgt::ToggleView);
    connect(form_.menuHelp, &QMenu::triggered, this, &AppEngine::OnHelpMenuItemClicked);
    auto* views = new QActionGroup(this);
    views->setExclusive(true);
    views->addAction(form_.m_linearView);
    views->addAction(form_.m_tabView);
}

std::vector<WindowTextSection> AppEngine::textSections() const
{
    std::vector<WindowTextSection> sections;
    // Before set-up there are no trees, so the list is empty.
    if (!m_pCpuTreeSelector) return sections;
    sections.push_back({m_pCpuTreeSelector->headerItem()->text(0), m_pCpuTreeSelector});
    const ProcessorLayout layout(*m_pProvider->topology);
    for (const Node* node : layout.nodes())
        sections.push_back({m_pProcessorGrid->headerTitle(*node), m_pProcessorGrid->nodeTree(*node)});
    sections.push_back({tr("Consolidated Information"), m_pProcessorGrid->consolidatedTree()});
    // The title and the tree are found by object name, so these strings must stay equal to the
    // names the panel gives them.
    const auto* title = m_pSystemInfo->findChild<QLabel*>(QStringLiteral("SystemInfoTitle"));
    const auto* tree = m_pSystemInfo->findChild<QTreeWidget*>(QStringLiteral("SystemInfoTree"));
    sections.push_back({title->text(), tree});
    return sections;
}

void AppEngine::UncheckOnLinkBox()
{
    // Unticking emits stateChanged, so LinkCpuSelections runs and enables the selector and the
    // view choices again. The null test covers calls made before set-up.
    if (m_pLinkChkBox && m_pLinkChkBox->isChecked()) m_pLinkChkBox->setChecked(false);
}

void AppEngine::UpdateRightPanel(const Node* node)
{
    QTreeWidgetItem* item = m_pCpuTreeSelector->itemOf(node);
    if (!item) return;
    const bool checked = item->checkState(0) == Qt::Checked;
    if (m_bUpdating) {
        // The window's own change of the tick, below.
        m_bUpdating = false;
        return;
    }
    if (checked) {
        m_bUpdating = true;
        m_pProcessorGrid->ShowProcessorView(true, node);
        ++m_nShownNodes;
        m_bUpdating = false;
    } else if (m_nShownNodes == 1) {
        // Ticking the item again calls this slot a second time. The flag makes that nested call
        // return at once and clear the flag, so the count stays 1. With 2 nodes shown, unticking
        // one leaves 1; unticking the other ends here.
        m_bUpdating = true;
        item->setCheckState(0, Qt::Checked);
        showLastNodeWarning();
    } else {
        // The count drops only in this branch, which is not reached at 1, so hiding a node cannot
        // bring it to 0.
        m_bUpdating = true;
        m_pProcessorGrid->ShowProcessorView(false, node);
        --m_nShownNodes;
        m_bUpdating = false;
    }
}

void AppEngine::showLastNodeWarning()
{
    QMessageBox warning(QMessageBox::Warning, tr("QVR Telquin Warning"),
                        centred(tr("Atleast one processor information to be displayed")), QMessageBox::Ok,
                        this);
    warning.setDefaultButton(QMessageBox::Ok);
    warning.setEscapeButton(QMessageBox::Ok);
    warning.exec();
}

void AppEngine::LinkCpuSelections(int state)
{
    // Any state but unticked counts as linked, a partial tick included.
    const bool linked = state != Qt::Unchecked;
    m_pCpuTreeSelector->setEnabled(!linked);
    form_.m_linearView->setEnabled(!linked);
    form_.m_tabView->setEnabled(!linked);
    m_pProcessorGrid->OnLinkCpuSelection(linked);
}

void AppEngine::OnHelpMenuItemClicked(QAction* action)
{
    // Actions are told apart by their translated text, so both strings must match the form's menu
    // texts exactly, ampersand included. Any other action is ignored.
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
    // The help window is made once and reused; the failure message below appears only when it
    // cannot show the document.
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
    // No is the box's only button with a rejecting role, so Escape also answers No and the window
    // stays open.
    if (question.exec() == QMessageBox::No) {
        event->ignore();
        return;
    }
    event->accept();
}
