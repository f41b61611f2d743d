/*
 * Builds the main window's form and its texts. setupUi creates the actions, a three-by-three grid
 * of skin pictures around an empty centre frame, and the menus; small helpers create, name and
 * configure the widgets. It ends by calling retranslateUi, which uses the members set before and
 * so cannot run first.
 */
#include "gui/MainWindowForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "Telquin/Resources/Skin.h"
#include "gui/Artwork.h"
#include "gui/StretchedPicture.h"

namespace {

using namespace artwork::skin;

constexpr int kWidth = 1000;
constexpr int kHeight = 700;
constexpr int kMenuBarHeight = 21;
constexpr int kBottomPictureMinimumWidth = 500;
constexpr int kSmallRightFrameMinimumHeight = 25;
constexpr int kBottomFrameStretch = 4;

QString tr(const char* text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// Names an object and hands it back, so that creation and naming fit in one expression; findChild
// and style sheets can use the name.
template <typename T>
T* named(T* object, const char* objectName)
{
    object->setObjectName(QString::fromLatin1(objectName));
    return object;
}

// A frame of the skin: no frame shape, plain, no line.
QFrame* skinFrame(QWidget* parent, const char* objectName)
{
    auto* frame = named(new QFrame(parent), objectName);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);
    return frame;
}

// Zero spacing and margins let neighbouring pictures meet without a gap. The grid becomes the
// parent's layout, so the parent must not have one yet.
QGridLayout* tightGrid(QWidget* parent, const char* objectName)
{
    auto* grid = named(new QGridLayout(parent), objectName);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

// A label showing a picture of the skin, at the window's resolution.
QLabel* picture(QWidget* parent, const char* objectName, std::string_view artwork, bool scaled)
{
    auto* label = named(new StretchedPicture(parent), objectName);
    // The pixel ratio is read from the parent, which therefore must not be null.
    label->setPixmap(artworkPixmap(QString::fromUtf8(artwork), parent->devicePixelRatioF()));
    label->setScaledContents(scaled);
    return label;
}

// Corners keep their picture's own size; the borders between them are stretched.
QLabel* corner(QWidget* parent, const char* objectName, std::string_view artwork)
{
    QLabel* label = picture(parent, objectName, artwork, false);
    label->setText(QString());
    return label;
}

QAction* action(QMainWindow* window, const char* objectName)
{
    return named(new QAction(window), objectName);
}

}  // namespace

void MainWindowForm::setupUi(QMainWindow* window)
{
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(kWidth, kHeight);
    window->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The minimum equals the starting size, so the window cannot be made smaller than 1000 by 700.
    window->setMinimumSize(kWidth, kHeight);
    QIcon icon;
    // Both pictures serve the same mode and state; QIcon picks the one that suits the requested
    // size.
    icon.addPixmap(artworkFile(QString::fromUtf8(kIconFile)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(artworkFile(QString::fromUtf8(kIconFile2x)), QIcon::Normal, QIcon::Off);
    window->setWindowIcon(icon);

    actionFile = action(window, "actionFile");
    actionExit = action(window, "actionExit");
    actionContents = action(window, "actionContents");
    actionAbout = action(window, "actionAbout");
    actionTabView = action(window, "actionTabView");
    actionFeaturesView = action(window, "actionFeaturesView");
    m_linearView = action(window, "m_linearView");
    m_linearView->setCheckable(true);
    // The linear view starts ticked. The two view actions are not joined in a group here, so
    // ticking one leaves the other as it is.
    m_linearView->setChecked(true);
    m_tabView = action(window, "m_tabView");
    m_tabView->setCheckable(true);

    centralwidget = named(new QWidget(window), "centralwidget");
    // Starts below the menu bar, 700 - 21 = 679 high. Once it is the central widget, the window's
    // own layout places it.
    centralwidget->setGeometry(0, kMenuBarHeight, kWidth, kHeight - kMenuBarHeight);
    hboxLayout = named(new QHBoxLayout(centralwidget), "hboxLayout");
    hboxLayout->setSpacing(0);
    hboxLayout->setContentsMargins(0, 0, 0, 0);

    BaseFrame = skinFrame(centralwidget, "BaseFrame");
    BaseFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Rows 0 and 2 hold the bands of kBandHeight, columns 0 and 2 the borders of kBorderWidth, and
    // cell (1, 1) gets what is left for CenterFrame.
    gridLayout = tightGrid(BaseFrame, "gridLayout");

    // The band above: the banner at the left, the band stretched beside it. It spans the
    // columns of the left border and the centre, up to the top-right corner.
    TopFrame = skinFrame(BaseFrame, "TopFrame");
    TopFrame->setFixedHeight(kBandHeight);
    gridLayout1 = tightGrid(TopFrame, "gridLayout1");
    TopLeftPix = picture(TopFrame, "TopLeftPix", kSplash, false);
    TopLeftPix->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    gridLayout1->addWidget(TopLeftPix, 0, 0);
    TopRightPix = picture(TopFrame, "TopRightPix", kTopBorder, true);
    // Expands sideways to fill whatever the unscaled banner leaves free.
    TopRightPix->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    TopRightPix->setAlignment(Qt::AlignRight | Qt::AlignTop);
    gridLayout1->addWidget(TopRightPix, 0, 1);
    gridLayout->addWidget(TopFrame, 0, 0, 1, 2);

    TopRightLbl = corner(BaseFrame, "TopRightLbl", kTopRight);
    gridLayout->addWidget(TopRightLbl, 0, 2);

    LeftFrame = skinFrame(BaseFrame, "LeftFrame");
    LeftFrame->setFixedWidth(kBorderWidth);
    gridLayout2 = tightGrid(LeftFrame, "gridLayout2");
    LeftPix = picture(LeftFrame, "LeftPix", kLeftBorder, true);
    LeftPix->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    LeftPix->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    LeftPix->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    gridLayout2->addWidget(LeftPix, 0, 0);
    gridLayout->addWidget(LeftFrame, 1, 0);

    // Stays without a layout here, so the content can bring its own.
    CenterFrame = skinFrame(BaseFrame, "CenterFrame");
    gridLayout->addWidget(CenterFrame, 1, 1);

    RightFrame = skinFrame(BaseFrame, "RightFrame");
    RightFrame->setFixedWidth(kBorderWidth);
    gridLayout3 = tightGrid(RightFrame, "gridLayout3");
    RightPix = picture(RightFrame, "RightPix", kRightBorder, true);
    RightPix->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    RightPix->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    gridLayout3->addWidget(RightPix, 0, 0);
    gridLayout->addWidget(RightFrame, 1, 2);

    BottomLeftLbl = corner(BaseFrame, "BottomLeftLbl", kBottomLeft);
    gridLayout->addWidget(BottomLeftLbl, 2, 0);

    BottomFrame = skinFrame(BaseFrame, "BottomFrame");
    QSizePolicy bottomPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The grid has no column stretch of its own, so this one counts for the centre column: spare
    // width goes there and not to the side borders.
    bottomPolicy.setHorizontalStretch(kBottomFrameStretch);
    BottomFrame->setSizePolicy(bottomPolicy);
    BottomFrame->setAutoFillBackground(false);
    BottomFrame->setFixedHeight(kBandHeight);
    gridLayout4 = tightGrid(BottomFrame, "gridLayout4");
    BottomPix = picture(BottomFrame, "BottomPix", kBottomBorder, true);
    // Also keeps the centre column above it at least 500 wide.
    BottomPix->setMinimumWidth(kBottomPictureMinimumWidth);
    BottomPix->setTextFormat(Qt::AutoText);
    BottomPix->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    gridLayout4->addWidget(BottomPix, 0, 0);
    gridLayout->addWidget(BottomFrame, 2, 1);

    BottomRightLbl = corner(BaseFrame, "BottomRightLbl", kBottomRight);
    gridLayout->addWidget(BottomRightLbl, 2, 2);

    hboxLayout->addWidget(BaseFrame);
    SmallRightFrame = skinFrame(centralwidget, "SmallRightFrame");
    // A preferred width yields to BaseFrame, whose expanding policy takes the spare width.
    SmallRightFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    SmallRightFrame->setMinimumHeight(kSmallRightFrameMinimumHeight);
    hboxLayout->addWidget(SmallRightFrame);
    window->setCentralWidget(centralwidget);

    menubar = named(new QMenuBar(window), "menubar");
    menubar->setGeometry(0, 0, kWidth, kMenuBarHeight);
    menuFile = named(new QMenu(menubar), "menuFile");
    menuHelp = named(new QMenu(menubar), "menuHelp");
    menuView = named(new QMenu(menubar), "menuView");
    window->setMenuBar(menubar);

    // These calls set the order in the bar: View stands before Help although it was created after
    // it.
    menubar->addAction(menuFile->menuAction());
    menubar->addAction(menuView->menuAction());
    menubar->addAction(menuHelp->menuAction());
    menuFile->addAction(actionExit);
    menuView->addAction(m_linearView);
    menuView->addAction(m_tabView);
    menuHelp->addAction(actionContents);
    menuHelp->addSeparator();
    menuHelp->addAction(actionAbout);

    retranslateUi(window);
    // close() sends a close event, so the window can still refuse to exit.
    QObject::connect(actionExit, &QAction::triggered, window, &QWidget::close);
}

// Sets only texts, so it can run again after a language change.
void MainWindowForm::retranslateUi(QMainWindow* window)
{
    window->setWindowTitle(tr("QVR Telquin"));
    actionFile->setText(tr("Open"));
    actionExit->setText(tr("Exit"));
    // The shortcut goes through the translation too, so a language can choose other keys.
    actionExit->setShortcut(QKeySequence(tr("Ctrl+X")));
    actionContents->setText(tr("&Contents"));
    actionAbout->setText(tr("&About QVR Telquin Tool"));
    // Set explicitly, these no longer follow the action's text and have to be translated here
    // along with it.
    actionAbout->setIconText(tr("About QVR Telquin Tool"));
    actionAbout->setToolTip(tr("About QVR Telquin Tool"));
    actionTabView->setText(tr("Tab View"));
    actionFeaturesView->setText(tr("Features View"));
    m_linearView->setText(tr("&Linear View"));
    m_tabView->setText(tr("&Tab View"));
    menuFile->setTitle(tr("&File"));
    menuHelp->setTitle(tr("&Help"));
    menuView->setTitle(tr("&View"));
}
