#pragma once

#include <QTextBrowser>

// The help, an HTML document compiled into the tool, in a browser window of its own beside the
// main window. It stays open while the user works in the main window.
class HelpWindow : public QTextBrowser {
    Q_OBJECT

public:
    // Where the help document is compiled in.
    static QString defaultDocument();

    // A window (not yet shown) over `parent`, which owns it.
    explicit HelpWindow(QWidget* parent);

    // Loads the document at `path` (a file or a resource path) and shows the window at its table
    // of contents. False, with the window left as it was, when the document cannot be read.
    bool showDocument(const QString& path);
};
