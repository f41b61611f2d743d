#pragma once

#include <QPixmap>
#include <QWidget>
#include <string_view>

class QLabel;

// Holds every brand logo in a label named by its key. Never shown: the system panel makes
// one while it chooses its logo and deletes it afterwards.
class IMAGES : public QWidget {
    Q_OBJECT

public:
    explicit IMAGES(const char* name = nullptr, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // The picture of the label named `key`; null when there is none.
    QPixmap image(std::string_view key) const;

public slots:
    void languageChange();
};
