/*
 * Checks the main window, from its form and skin to its message boxes and processor views, on
 * simulated machines. Window starts the hardware objects, the provider and then the AppEngine
 * inside a temporary working directory, and undoes this when it is destroyed. Two fixtures hold it
 * in an optional, so each of their tests starts with a fresh window; the last test makes one per
 * case. Free helpers turn trees, tabs and the current view into plain strings to compare. A
 * ModalAnswer has to exist before the call that opens a box, because that call does not return
 * until the box is answered.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "Telquin/Resources/Skin.h"
#include "app/Startup.h"
#include "gui/AppEngine.h"
#include "gui/Artwork.h"
#include "gui/CPUTreeSelector.h"
#include "gui/HelpWindow.h"
#include "gui/ModalAnswer.h"
#include "gui/ProcessorGridWgt.h"
#include "sim/launcher/MachineCatalog.h"
#include "support/OnMachine.h"
#include "support/Presets.h"

namespace {

using support::ModalAnswer;
using testing::ElementsAre;

QString text(std::string_view name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

sim::Machine shipped(const std::string& name)
{
    return sim::MachineCatalog({TELQUIN_BUILD_MACHINES_DIR, TELQUIN_SOURCE_MACHINES_DIR}).load(name).machine;
}

// The window as start-up makes it on a machine: the hardware objects and the provider, the
// window set up and shown; torn down in start-up's order.
class Window {
public:
    // By the time the body runs, machine_ is in place and previous_ holds the old working
    // directory, since members are initialised in the order of their declaration. The body can
    // then start the system on that machine and change the directory without losing the way back.
    explicit Window(sim::Machine machine) : machine_(std::move(machine))
    {
        // The set-up writes its report into the working directory.
        EXPECT_TRUE(work_.isValid());
        // Has to come before setup(), or the report would land in the directory the test run was
        // started from.
        QDir::setCurrent(work_.path());
        InitializeSystem();
        systemInfoProvider();
        window_ = std::make_unique<AppEngine>();
        window_->setup();
        window_->show();
        // Waits for the window to appear and gives false on a timeout. GoogleTest's fatal
        // assertions cannot stand in a constructor, so the outcome is stored and the tests assert
        // on exposed().
        exposed_ = QTest::qWaitForWindowExposed(window_.get());
    }
    // The system is released while the window still exists, and the window is destroyed after it.
    // Going back to the old directory comes last in the body, but still before work_ is destroyed
    // and removes the temporary directory, which by then is no longer the current one.
    ~Window()
    {
        ReleaseSystem();
        window_.reset();
        QDir::setCurrent(previous_);
    }

    bool exposed() const { return exposed_; }
    // Const, yet it hands out a mutable engine, as a smart pointer does: a const Window can still
    // have its actions triggered, which the test of many nodes does.
    AppEngine& operator*() const { return *window_; }
    AppEngine* operator->() const { return window_.get(); }

private:
    const QString previous_ = QDir::currentPath();
    QTemporaryDir work_;
    // Declared before window_, so it is destroyed after it and the simulated machine outlasts the
    // window.
    support::OnMachine machine_;
    std::unique_ptr<AppEngine> window_;
    bool exposed_ = false;
};

// The window on the default machine: one package, one node of four cores.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Made here and not in the fixture's constructor so that ASSERT_TRUE can be used: a fatal
        // failure in SetUp keeps the test body from running on a window that did not appear.
        window_.emplace(presets::defaultMachine());
        ASSERT_TRUE(window_->exposed());
    }
    void TearDown() override { window_.reset(); }

    AppEngine& window() const { return **window_; }

    const MainWindowForm& form() const { return window().form(); }
    template <typename T>
    T* child(const char* name) const
    {
        return window().findChild<T*>(QString::fromLatin1(name));
    }

    std::optional<Window> window_;
};

TEST_F(MainWindow, FormHasItsObjectNamesTextsAndFixedSize)
{
    EXPECT_EQ(window().objectName(), "MainWindow");
    EXPECT_EQ(window().windowTitle(), "QVR Telquin");
    EXPECT_EQ(window().size(), QSize(1000, 700));
    EXPECT_EQ(window().minimumSize(), QSize(1000, 700));
    EXPECT_EQ(window().sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(window().sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    struct Action {
        const char* name;
        const char* text;
        bool checkable;
        bool checked;
    };
    // The "&" marks the mnemonic letter and is part of what text() returns. Of the two checkable
    // actions just m_linearView starts ticked, in step with the linear view that a machine of four
    // nodes or fewer opens in.
    const Action actions[] = {
        {"actionFile", "Open", false, false},
        {"actionExit", "Exit", false, false},
        {"actionContents", "&Contents", false, false},
        {"actionAbout", "&About QVR Telquin Tool", false, false},
        {"actionTabView", "Tab View", false, false},
        {"actionFeaturesView", "Features View", false, false},
        {"m_linearView", "&Linear View", true, true},
        {"m_tabView", "&Tab View", true, false},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        const auto* action = child<QAction>(a.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), a.text);
        EXPECT_EQ(action->isCheckable(), a.checkable);
        EXPECT_EQ(action->isChecked(), a.checked);
    }
    EXPECT_EQ(form().actionExit->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
    EXPECT_EQ(form().actionContents->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(form().actionAbout->iconText(), "About QVR Telquin Tool");
    EXPECT_EQ(form().actionAbout->toolTip(), "About QVR Telquin Tool");

    for (const char* name :
         {"centralwidget",   "BaseFrame",     "TopFrame",    "TopLeftPix",  "TopRightPix",
          "TopRightLbl",     "LeftFrame",     "LeftPix",     "CenterFrame", "RightFrame",
          "RightPix",        "BottomLeftLbl", "BottomFrame", "BottomPix",   "BottomRightLbl",
          "SmallRightFrame", "menubar",       "menuFile",    "menuHelp",    "menuView"})
        EXPECT_NE(child<QWidget>(name), nullptr) << name;
    for (const char* name :
         {"hboxLayout", "gridLayout", "gridLayout1", "gridLayout2", "gridLayout3", "gridLayout4"})
        EXPECT_NE(child<QLayout>(name), nullptr) << name;
}

TEST_F(MainWindow, SetUpWritesTheReportOfEveryCoreIntoTheWorkingDirectory)
{
    QFile file(QDir::current().filePath(QStringLiteral("System_Information.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray report = file.readAll();
    // A rule of 78 equals signs ending in CR LF; it stands above and below each title. The file is
    // read without text translation, so the line ends have to match byte for byte.
    const QByteArray separator = QByteArray(78, '=') + "\r\n";
    // The default machine's only node, its four cores in order, each with its processor's name.
    qsizetype from = 0;
    // The search position only moves forward, so finding the four titles also proves their order:
    // Core1 is looked for from the end of Core0's title on. A missing title gives -1, which the
    // assertion catches because from is never below 0.
    for (const char* core : {"Core0", "Core1", "Core2", "Core3"}) {
        const QByteArray title = separator + "Processor0 " + core + " Information:\r\n" + separator;
        const qsizetype at = report.indexOf(title, from);
        ASSERT_GE(at, from) << core;
        from = at + title.size();
        // No gap is allowed: the processor name has to be the first line after the title's lower
        // rule.
        EXPECT_TRUE(report.mid(from).startsWith(
            "Processor Name                  :\tQVR Quintar(tm) X4 8450 Processor\r\n"))
            << core;
    }
}

// The titles of a menu's entries, "-" for a separator.
std::vector<QString> entries(const QMenu* menu)
{
    std::vector<QString> titles;
    for (const QAction* action : menu->actions())
        titles.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

TEST_F(MainWindow, MenusFileViewHelpHoldTheirActions)
{
    std::vector<QString> bar;
    for (const QAction* action : form().menubar->actions()) bar.push_back(action->text());
    EXPECT_THAT(bar, ElementsAre("&File", "&View", "&Help"));
    EXPECT_THAT(entries(form().menuFile), ElementsAre("Exit"));
    EXPECT_THAT(entries(form().menuView), ElementsAre("&Linear View", "&Tab View"));
    EXPECT_THAT(entries(form().menuHelp), ElementsAre("&Contents", "-", "&About QVR Telquin Tool"));
    // Three actions of the form sit in no menu.
    for (const QAction* action : {form().actionFile, form().actionTabView, form().actionFeaturesView})
        EXPECT_TRUE(action->associatedObjects().isEmpty()) << action->objectName().toStdString();
}

TEST_F(MainWindow, SkinFramesTheCentreAndEveryPictureLoads)
{
    for (std::string_view name : artwork::skin::kFramePictures) {
        SCOPED_TRACE(std::string(name));
        // The second argument is the device pixel ratio. At 2 the picture has twice the pixels
        // each way but takes the same room: one of 37 by 63 at ratio 1 would hold 74 by 126 pixels
        // at ratio 2 and still measure 37 by 63 in layout units.
        const QPixmap normal = artworkPixmap(text(name), 1);
        ASSERT_FALSE(normal.isNull());
        const QPixmap sharp = artworkPixmap(text(name), 2);
        EXPECT_EQ(sharp.size(), normal.size() * 2);
        EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(normal.size()));
    }
    // Each label of the skin shows its picture.
    for (const char* name : {"TopLeftPix", "TopRightPix", "TopRightLbl", "LeftPix", "RightPix",
                             "BottomLeftLbl", "BottomPix", "BottomRightLbl"}) {
        const auto* label = child<QLabel>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_FALSE(label->pixmap().isNull()) << name;
    }
    const QIcon icon = window().windowIcon();
    EXPECT_THAT(icon.availableSizes(), ElementsAre(QSize(64, 64), QSize(128, 128)));

    // Bands of 63 above and below, borders of 37 left and right, the centre between them.
    const QRect top = form().TopFrame->geometry();
    const QRect centre = form().CenterFrame->geometry();
    EXPECT_EQ(top.height(), 63);
    EXPECT_EQ(form().BottomFrame->height(), 63);
    EXPECT_EQ(form().LeftFrame->width(), 37);
    EXPECT_EQ(form().RightFrame->width(), 37);
    EXPECT_EQ(form().TopRightLbl->width(), 37);
    EXPECT_EQ(centre.left(), form().LeftFrame->geometry().right() + 1);
    EXPECT_EQ(centre.right() + 1, form().RightFrame->geometry().left());
    EXPECT_EQ(centre.top(), top.bottom() + 1);
    EXPECT_EQ(centre.bottom() + 1, form().BottomFrame->geometry().top());
    EXPECT_EQ(top.left(), 0);
    EXPECT_EQ(top.right() + 1, form().TopRightLbl->geometry().left());
    // Loose lower bounds: 1000 less two borders of 37 is 926, and 700 less two bands of 63 is 574,
    // from which the menu bar may take its share.
    EXPECT_GT(centre.width(), 800);
    EXPECT_GT(centre.height(), 500);
}

// The bands and borders stretch without a smoothly scaled copy: what the window shows must still
// be what smooth scaling would show, which holds only while every piece is the same all along the
// direction it stretches.
TEST_F(MainWindow, StretchedSkinPiecesLookAsIfSmoothlyScaled)
{
    for (const char* name : {"TopRightPix", "LeftPix", "RightPix", "BottomPix"}) {
        SCOPED_TRACE(name);
        auto* label = child<QLabel>(name);
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->hasScaledContents());
        // The label alone: the footnote sits on the band below as a child.
        const QSize stretched = label->contentsRect().size();
        const qreal ratio = label->devicePixelRatioF();
        // The image is made in device pixels and then told its ratio, so the label paints in its
        // usual units: at ratio 2 a label of 37 by 500 needs an image of 74 by 1000.
        QImage shown(stretched * ratio, QImage::Format_RGB32);
        shown.setDevicePixelRatio(ratio);
        // DrawChildren is left out of the flags, which keeps the footnote out of the picture; the
        // region limits painting to the rectangle the pixmap is stretched over.
        label->render(&shown, QPoint(), QRegion(label->contentsRect()), QWidget::DrawWindowBackground);
        // Stretched, not shown at its own size.
        ASSERT_NE(stretched, label->pixmap().deviceIndependentSize().toSize());
        const QImage smooth = label->pixmap()
                                  .toImage()
                                  .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), smooth.size());
        int worst = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = smooth.pixel(x, y);
                // Keeps the largest difference of any colour channel at any pixel. Colours (100,
                // 50, 20) and (101, 50, 18) differ by 1, 0 and 2, so they raise worst to 2 and the
                // check below would fail; a difference of 1 passes.
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(worst, 1);
    }
}

TEST_F(MainWindow, CloseAsksFirstNoKeepsTheWindowYesClosesIt)
{
    {
        // Must be alive before trigger(): the box blocks inside that call, and this object's timer
        // is what presses the button. It handles one box and then stops polling.
        ModalAnswer no(QMessageBox::No);
        form().actionExit->trigger();
        ASSERT_EQ(no.count(), 1);
        EXPECT_EQ(no.title(), "QVR Telquin");
        EXPECT_EQ(no.text(), "<p align=\"center\">Do you want to quit QVR Telquin application?</p>");
        EXPECT_EQ(no.icon(), QMessageBox::Question);
        EXPECT_EQ(no.buttons(), QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(no.parent(), &window());
        EXPECT_TRUE(window().isVisible());
    }
    {
        // Ctrl+X, from the keyboard, asks the same.
        ModalAnswer yes(QMessageBox::Yes);
        // The key press goes through Qt's shortcut handling, which needs the action's window to be
        // the active one.
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        QTest::keyClick(&window(), Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(yes.count(), 1);
        EXPECT_FALSE(window().isVisible());
    }
}

TEST_F(MainWindow, AboutShowsTheBuildsVersion)
{
    ModalAnswer ok(QMessageBox::Ok);
    form().actionAbout->trigger();
    ASSERT_EQ(ok.count(), 1);
    EXPECT_EQ(ok.title(), "QVR Telquin Tool");
    const QString version = QStringLiteral("%1.%2.%3")
                                .arg(TELQUIN_VERSION_MAJOR)
                                .arg(TELQUIN_VERSION_MINOR)
                                .arg(TELQUIN_VERSION_PATCH);
    EXPECT_EQ(ok.text().section(QLatin1Char('\n'), 0, 0), "QVR Telquin  " + version + "  ");
    EXPECT_GT(ok.text().count(QLatin1Char('\n')), 0) << "a line after the version";
}

TEST_F(MainWindow, ContentsAndF1ShowTheHelpInABrowserWindowBesideTheMainWindow)
{
    form().actionContents->trigger();
    // HelpWindow is a child object of the main window and still a top-level window, which is why
    // findChild reaches it and isWindow() holds.
    auto* help = window().findChild<HelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->isWindow());
    EXPECT_FALSE(help->isModal());
    EXPECT_EQ(help->documentTitle(), "QVR Telquin Help");
    EXPECT_TRUE(help->toPlainText().contains("Choosing processors"));

    // The pointer is used again after close(), so closing has to hide the window and not delete
    // it; the count of one at the end shows that F1 brought back the same object.
    help->close();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QTest::keyClick(&window(), Qt::Key_F1);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(window().findChildren<HelpWindow*>().size(), 1);
}

TEST_F(MainWindow, HelpThatCannotBeLoadedIsReportedEveryTime)
{
    window().setHelpDocument(QStringLiteral(":/Telquin/Resources/help/no-such-help.html"));
    // The second round would expose a report that is shown just once. Each round needs a new
    // ModalAnswer, as one stops after its first box.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ModalAnswer ok(QMessageBox::Ok);
        form().actionContents->trigger();
        ASSERT_EQ(ok.count(), 1);
        EXPECT_EQ(ok.title(), "Show Help");
        EXPECT_EQ(ok.text(), "Failed to launch the help file. Ensure that the help file is present.");
        EXPECT_EQ(ok.icon(), QMessageBox::Information);
        EXPECT_EQ(ok.buttons(), QMessageBox::Ok);
    }
    const auto* help = window().findChild<HelpWindow*>();
    EXPECT_TRUE(help == nullptr || !help->isVisible());
}

// --- Set-up: the selector drives the views --------------------------------------------------------

// The labels of an item's children; "text:checked" where the item carries a check box.
std::vector<std::string> labels(const QTreeWidgetItem* item)
{
    std::vector<std::string> out;
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem* child = item->child(i);
        std::string label = child->text(0).toStdString();
        // The raw role is read because checkState() returns Unchecked both for an empty box and
        // for an item that has none; an invalid variant tells them apart. A partly ticked item
        // comes out as ":unchecked".
        const QVariant state = child->data(0, Qt::CheckStateRole);
        if (state.isValid())
            label += state.value<Qt::CheckState>() == Qt::Checked ? ":checked" : ":unchecked";
        out.push_back(label);
    }
    return out;
}

std::vector<std::string> topLevel(const QTreeWidget& tree)
{
    std::vector<std::string> out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        out.push_back(tree.topLevelItem(i)->text(0).toStdString());
    return out;
}

// The views show the node: its tab is in the tab widget.
std::vector<std::string> tabs(const AppEngine& window)
{
    // The tab widget keeps its tabs whichever arrangement is current, so this works in the linear
    // view as well.
    const auto* tabWidget = window.views()->findChild<QTabWidget*>(QStringLiteral("TabView"));
    std::vector<std::string> out;
    for (int i = 0; i < tabWidget->count(); ++i) out.push_back(tabWidget->tabText(i).toStdString());
    return out;
}

// The arrangement the views show: "linear", "tab" or "consolidated".
std::string shownView(const AppEngine& window)
{
    const auto* stacked = window.views()->findChild<QStackedWidget*>(QStringLiteral("ProcessorViews"));
    const QString name = stacked->currentWidget()->objectName();
    if (name == "LinearView") return "linear";
    if (name == "TabView") return "tab";
    if (name == "ConsolidatedView") return "consolidated";
    return name.toStdString();
}

std::vector<const Node*> nodesOf(const CPUTopology& topology)
{
    std::vector<const Node*> nodes;
    for (const Package* package : topology.packages)
        for (const Node* node : package->nodes) nodes.push_back(node);
    return nodes;
}

TEST_F(MainWindow, OneNodeSystemShowsNodesWithoutPackagesAndKeepsItsOnlyNode)
{
    const CPUTreeSelector& selector = *window().selector();
    EXPECT_EQ(selector.headerItem()->text(0), "Filter");
    EXPECT_EQ(selector.levelFlags(), CPUTreeSelector::kNodeLevel);
    EXPECT_THAT(topLevel(selector), ElementsAre("All", "System Information"));
    const QTreeWidgetItem* all = selector.topLevelItem(0);
    EXPECT_THAT(labels(all), ElementsAre("Processor 0:checked"));
    EXPECT_THAT(labels(all->child(0)), ElementsAre("Core 0", "Core 1", "Core 2", "Core 3"));
    EXPECT_FALSE(selector.topLevelItem(1)->data(0, Qt::CheckStateRole).isValid());

    const QCheckBox& link = *window().linkBox();
    EXPECT_EQ(link.text(), "&Link CPU Selections");
    EXPECT_FALSE(link.isEnabled());
    EXPECT_FALSE(link.isChecked());
    EXPECT_EQ(window().shownNodeCount(), 1);

    // Unticking the only node: refused with one warning, ticked again, still shown.
    QTreeWidgetItem* node = selector.itemOf(nodesOf(*selector.topology()).front());
    ModalAnswer ok(QMessageBox::Ok);
    // The warning opens inside this call. When it returns, the box has been answered and the item
    // ticked again, so the state can be checked at once.
    node->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(ok.title(), "QVR Telquin Warning");
    EXPECT_EQ(ok.text(), "<p align=\"center\">Atleast one processor information to be displayed</p>");
    EXPECT_EQ(ok.icon(), QMessageBox::Warning);
    EXPECT_EQ(ok.buttons(), QMessageBox::Ok);
    EXPECT_EQ(ok.parent(), &window());
    EXPECT_EQ(node->checkState(0), Qt::Checked);
    EXPECT_EQ(window().shownNodeCount(), 1);
    EXPECT_THAT(tabs(window()), ElementsAre("Processor - 0"));
}

// The window on a shipped machine.
class ShippedWindow : public ::testing::Test {
protected:
    // Each test picks its machine, so the window is made here and not in SetUp. ASSERT_TRUE
    // returns from the function it stands in, which therefore has to return void.
    void open(const std::string& machine)
    {
        window_.emplace(shipped(machine));
        ASSERT_TRUE(window_->exposed());
    }
    void TearDown() override { window_.reset(); }

    AppEngine& window() const { return **window_; }
    CPUTreeSelector& selector() const { return *window().selector(); }
    QTreeWidgetItem* item(int node) const
    {
        // The index runs across packages: on a machine of two packages with two nodes each, 2 is
        // the first node of package 1. An index past the end makes at() throw.
        return selector().itemOf(nodesOf(*selector().topology()).at(node));
    }
    const MainWindowForm& form() const { return window().form(); }

    std::optional<Window> window_;
};

TEST_F(ShippedWindow, TwoSocketsShowProcessorsWithoutPackagesAndHideAndShowThem)
{
    open("family-10h-two-socket");
    EXPECT_EQ(selector().levelFlags(), CPUTreeSelector::kNodeLevel);
    EXPECT_THAT(labels(selector().topLevelItem(0)),
                ElementsAre("Processor 0:checked", "Processor 1:checked"));
    EXPECT_TRUE(window().linkBox()->isEnabled());
    EXPECT_EQ(window().shownNodeCount(), 2);
    EXPECT_THAT(tabs(window()), ElementsAre("Processor - 0", "Processor - 1"));

    item(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(window().shownNodeCount(), 1);
    EXPECT_THAT(tabs(window()), ElementsAre("Processor - 1"));
    {
        // Processor 1 is the last one shown now.
        ModalAnswer ok(QMessageBox::Ok);
        item(1)->setCheckState(0, Qt::Unchecked);
        EXPECT_EQ(ok.count(), 1);
        EXPECT_EQ(item(1)->checkState(0), Qt::Checked);
        EXPECT_EQ(window().shownNodeCount(), 1);
    }
    // Ticked again while Processor 1 is already shown, node 0 still gets back the first tab: the
    // place depends on the node and not on when it was shown.
    item(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(window().shownNodeCount(), 2);
    EXPECT_THAT(tabs(window()), ElementsAre("Processor - 0", "Processor - 1"));
}

TEST_F(ShippedWindow, UntickingAllLeavesTheLastNodeWithOneWarning)
{
    open("family-10h-three-socket");
    EXPECT_EQ(window().shownNodeCount(), 3);
    ModalAnswer ok(QMessageBox::Ok);
    // Without this, a second box would stay open and the test would hang; with it, a second box is
    // answered, counted, and fails the check on count().
    ok.keepAnswering();
    // Unticking "All" passes down to the nodes: the first two go, from three shown to one, and the
    // third is refused because it is the last.
    selector().topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(window().shownNodeCount(), 1);
    EXPECT_EQ(item(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(item(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(item(2)->checkState(0), Qt::Checked);
    EXPECT_THAT(tabs(window()), ElementsAre("Processor - 2"));
}

TEST_F(ShippedWindow, MultiNodePackagesShowPackagesAndProcessors)
{
    open("family-10h-multi-node");
    EXPECT_EQ(selector().levelFlags(), CPUTreeSelector::kPackageLevel | CPUTreeSelector::kNodeLevel);
    const QTreeWidgetItem* all = selector().topLevelItem(0);
    EXPECT_THAT(labels(all), ElementsAre("Package 0:checked", "Package 1:checked"));
    EXPECT_THAT(labels(all->child(1)), ElementsAre("Processor 0:checked", "Processor 1:checked"));
    EXPECT_EQ(window().shownNodeCount(), 4);
    // Four nodes still open in the linear view.
    EXPECT_EQ(shownView(window()), "linear");
    EXPECT_TRUE(form().m_linearView->isChecked());
}

TEST_F(ShippedWindow, EachViewActionShowsItsOwnView)
{
    open("family-10h-multi-node");
    struct Step {
        QAction* MainWindowForm::*action;
        const char* view;
    };
    // Choosing the view already shown keeps it; the menu always says which view is shown.
    const Step steps[] = {
        {&MainWindowForm::m_linearView, "linear"}, {&MainWindowForm::m_tabView, "tab"},
        {&MainWindowForm::m_tabView, "tab"},       {&MainWindowForm::m_linearView, "linear"},
        {&MainWindowForm::m_linearView, "linear"},
    };
    for (const Step& step : steps) {
        (form().*step.action)->trigger();
        EXPECT_EQ(shownView(window()), step.view);
        EXPECT_EQ(window().views()->isTabView(), std::string(step.view) == "tab");
        EXPECT_EQ(form().m_tabView->isChecked(), std::string(step.view) == "tab");
        EXPECT_EQ(form().m_linearView->isChecked(), std::string(step.view) == "linear");
    }
}

TEST_F(ShippedWindow, LinkingShowsTheConsolidatedTreeAndUnlinkingRestoresTheArrangement)
{
    open("family-10h-multi-node");
    for (QAction* view : {form().m_linearView, form().m_tabView}) {
        view->trigger();
        const std::string before = shownView(window());
        window().linkBox()->setChecked(true);
        EXPECT_EQ(shownView(window()), "consolidated");
        // While linked, the selector and both view actions are disabled, so neither the shown
        // nodes nor the arrangement can be changed from them until the box is cleared.
        EXPECT_FALSE(selector().isEnabled());
        EXPECT_FALSE(form().m_linearView->isEnabled());
        EXPECT_FALSE(form().m_tabView->isEnabled());

        window().linkBox()->setChecked(false);
        EXPECT_EQ(shownView(window()), before);
        EXPECT_TRUE(selector().isEnabled());
        EXPECT_TRUE(form().m_linearView->isEnabled());
        EXPECT_TRUE(form().m_tabView->isEnabled());
        EXPECT_TRUE(view->isChecked());
    }
    // UncheckOnLinkBox unticks the box, with the same effect.
    window().linkBox()->setChecked(true);
    window().UncheckOnLinkBox();
    EXPECT_FALSE(window().linkBox()->isChecked());
    // The loop ended with the tab view, so that is the arrangement to come back to.
    EXPECT_EQ(shownView(window()), "tab");
}

TEST(WindowOfManyNodes, MoreThanFourNodesOpenInTheTabViewWithItsActionChecked)
{
    struct Case {
        const char* machine;
        sim::MachineBuilder builder;
        std::size_t nodes;
        // Numbers count from 0, so five sockets end with Processor 4, and three packages of two
        // nodes, six in all, with processor 1 of package 2.
        const char* lastTab;
    };
    // Five is the first count above four; one node per socket and two per package.
    const Case cases[] = {
        {"five sockets", presets::sockets(5), 5, "Processor - 4"},
        {"three packages of two nodes", presets::multiNode(3, 1), 6, "Pkg - 2 Processor - 1"},
        {"four packages of two nodes", presets::multiNode(4, 1), 8, "Pkg - 3 Processor - 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        // Made inside the loop so that it is torn down before the next case: the system and the
        // working directory are shared by the whole process.
        const Window window(c.builder.build());
        ASSERT_TRUE(window.exposed());
        EXPECT_EQ(window->shownNodeCount(), int(c.nodes));
        EXPECT_EQ(shownView(*window), "tab");
        EXPECT_TRUE(window->form().m_tabView->isChecked());
        EXPECT_FALSE(window->form().m_linearView->isChecked());
        ASSERT_EQ(tabs(*window).size(), c.nodes);
        EXPECT_EQ(tabs(*window).back(), c.lastTab);
        window->form().m_linearView->trigger();
        EXPECT_EQ(shownView(*window), "linear");
    }
}

}  // namespace
