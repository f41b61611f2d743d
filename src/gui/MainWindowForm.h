#pragma once

class QAction;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

// The main window's form: its actions, the frame drawn from the skin's pictures around the
// centre frame that receives the content, and the menus. The members are the form's, in the
// form's order; the window owns every widget through the usual parent chain.
struct MainWindowForm {
    QAction* actionFile = nullptr;
    QAction* actionExit = nullptr;
    QAction* actionContents = nullptr;
    QAction* actionAbout = nullptr;
    QAction* actionTabView = nullptr;
    QAction* actionFeaturesView = nullptr;
    QAction* m_linearView = nullptr;
    QAction* m_tabView = nullptr;
    QWidget* centralwidget = nullptr;
    QHBoxLayout* hboxLayout = nullptr;
    QFrame* BaseFrame = nullptr;
    QGridLayout* gridLayout = nullptr;
    QFrame* TopFrame = nullptr;
    QGridLayout* gridLayout1 = nullptr;
    QLabel* TopLeftPix = nullptr;
    QLabel* TopRightPix = nullptr;
    QLabel* TopRightLbl = nullptr;
    QFrame* LeftFrame = nullptr;
    QGridLayout* gridLayout2 = nullptr;
    QLabel* LeftPix = nullptr;
    QFrame* CenterFrame = nullptr;
    QFrame* RightFrame = nullptr;
    QGridLayout* gridLayout3 = nullptr;
    QLabel* RightPix = nullptr;
    QLabel* BottomLeftLbl = nullptr;
    QFrame* BottomFrame = nullptr;
    QGridLayout* gridLayout4 = nullptr;
    QLabel* BottomPix = nullptr;
    QLabel* BottomRightLbl = nullptr;
    QFrame* SmallRightFrame = nullptr;
    QMenuBar* menubar = nullptr;
    QMenu* menuFile = nullptr;
    QMenu* menuHelp = nullptr;
    QMenu* menuView = nullptr;

    // Builds the form on the window, in the form's order, and gives it its texts.
    void setupUi(QMainWindow* window);
    // The form's texts, looked up under the context "MainWindow".
    void retranslateUi(QMainWindow* window);
};
