#pragma once

#include <QWidget>

class CPUFeatures;
class ProcessorInfoWgt;
class QLabel;
class SMBIOSReader;

// The panel below the processor views: a title, a two-column tree with the BIOS version from
// the SMBIOS tables, and the brand logo of the processor. Filled once at construction from
// the processor's identification and the SMBIOS reader, which the caller keeps; nothing
// changes afterwards.
class SystemInfoWidget : public QWidget {
    Q_OBJECT

public:
    SystemInfoWidget(const CPUFeatures& features, const SMBIOSReader& smbios, QWidget* parent = nullptr);

private:
    void FillSystemInformation();
    void ShowBrandLogo();

    const CPUFeatures& features_;
    const SMBIOSReader& smbios_;
    QLabel* title_ = nullptr;
    ProcessorInfoWgt* tree_ = nullptr;
    QLabel* logo_ = nullptr;
};
