#pragma once

#include <QWidget>

class CPUTreeSelector;

// Hosts the processor tree selector with check boxes on packages and processors, not on cores.
class CPUTreeSelWgt : public QWidget {
    Q_OBJECT

public:
    // Creates the selector and hands it out through `selector`; this widget owns it.
    CPUTreeSelWgt(QWidget* parent, CPUTreeSelector*& selector);
};
