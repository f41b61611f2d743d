#pragma once

#include <QMainWindow>

// The tool's main window. Incomplete: this holds only what start-up needs today (the
// window object, which parents fatal error boxes in both faces, and a set-up that gives
// the window its title). The form, the menus, the views and the report come with the
// window's own work.
class AppEngine : public QMainWindow {
    Q_OBJECT

public:
    explicit AppEngine(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Builds the window's content; start-up calls it once, in the window face, after the
    // processor checks have passed.
    void setup();
};
