#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextBrowser>
#include <memory>
#include <optional>

#include "Telquin/Resources/Skin.h"
#include "gui/AppEngine.h"
#include "gui/Artwork.h"
#include "gui/HelpWindow.h"
#include "gui/ModalAnswer.h"
#include "support/OnMachine.h"
#include "support/Presets.h"

namespace {

using support::ModalAnswer;
using testing::ElementsAre;

QString text(std::string_view name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// The window, set up and shown, on the default machine.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine_.emplace(presets::defaultMachine());
        window_ = std::make_unique<AppEngine>();
        window_->setup();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override
    {
        window_.reset();
        machine_.reset();
    }

    const MainWindowForm& form() const { return window_->form(); }
    template <typename T>
    T* child(const char* name) const
    {
        return window_->findChild<T*>(QString::fromLatin1(name));
    }

    std::optional<support::OnMachine> machine_;
    std::unique_ptr<AppEngine> window_;
};

TEST_F(MainWindow, FormHasItsObjectNamesTextsAndFixedSize)
{
    EXPECT_EQ(window_->objectName(), "MainWindow");
    EXPECT_EQ(window_->windowTitle(), "QVR Telquin");
    EXPECT_EQ(window_->size(), QSize(1000, 700));
    EXPECT_EQ(window_->minimumSize(), QSize(1000, 700));
    EXPECT_EQ(window_->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(window_->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    struct Action {
        const char* name;
        const char* text;
        bool checkable;
        bool checked;
    };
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
    const QIcon icon = window_->windowIcon();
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
    EXPECT_GT(centre.width(), 800);
    EXPECT_GT(centre.height(), 500);
}

TEST_F(MainWindow, CloseAsksFirstNoKeepsTheWindowYesClosesIt)
{
    {
        ModalAnswer no(QMessageBox::No);
        form().actionExit->trigger();
        ASSERT_EQ(no.count(), 1);
        EXPECT_EQ(no.title(), "QVR Telquin");
        EXPECT_EQ(no.text(), "<p align=\"center\">Do you want to quit QVR Telquin application?</p>");
        EXPECT_EQ(no.icon(), QMessageBox::Question);
        EXPECT_EQ(no.buttons(), QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(no.parent(), window_.get());
        EXPECT_TRUE(window_->isVisible());
    }
    {
        // Ctrl+X, from the keyboard, asks the same.
        ModalAnswer yes(QMessageBox::Yes);
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        QTest::keyClick(window_.get(), Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(yes.count(), 1);
        EXPECT_FALSE(window_->isVisible());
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
    auto* help = window_->findChild<HelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->isWindow());
    EXPECT_FALSE(help->isModal());
    EXPECT_EQ(help->documentTitle(), "QVR Telquin Help");
    EXPECT_TRUE(help->toPlainText().contains("Choosing processors"));

    help->close();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_F1);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(window_->findChildren<HelpWindow*>().size(), 1);
}

TEST_F(MainWindow, HelpThatCannotBeLoadedIsReportedEveryTime)
{
    window_->setHelpDocument(QStringLiteral(":/Telquin/Resources/help/no-such-help.html"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        ModalAnswer ok(QMessageBox::Ok);
        form().actionContents->trigger();
        ASSERT_EQ(ok.count(), 1);
        EXPECT_EQ(ok.title(), "Show Help");
        EXPECT_EQ(ok.text(), "Failed to launch the help file. Ensure that the help file is present.");
        EXPECT_EQ(ok.icon(), QMessageBox::Information);
        EXPECT_EQ(ok.buttons(), QMessageBox::Ok);
    }
    const auto* help = window_->findChild<HelpWindow*>();
    EXPECT_TRUE(help == nullptr || !help->isVisible());
}

}  // namespace
