/*
 * Wraps one processor tree selector in two nested grids without outer margins and passes its
 * pointer back through the constructor's reference argument.
 */
#include "gui/CPUTreeSelWgt.h"

#include <QCoreApplication>
#include <QGridLayout>

#include "gui/CPUTreeSelector.h"

namespace {

// Packages and processors carry check boxes, cores do not.
constexpr int kCheckDepth = 3;

}  // namespace

CPUTreeSelWgt::CPUTreeSelWgt(QWidget* parent, CPUTreeSelector*& selector) : QWidget(parent)
{
    // The form.
    if (objectName().isEmpty()) setObjectName(QStringLiteral("CpuTreeSelClass"));
    resize(690, 507);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setSpacing(6);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setVerticalSpacing(6);
    auto* inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("widget"));
    inner->setAutoFillBackground(false);
    grid->addWidget(inner, 0, 0, 2, 1);
    setWindowTitle(QCoreApplication::translate("CpuTreeSelClass", "CPUTreeSelWgt"));

    selector = new CPUTreeSelector(inner);
    // No topology is set yet, so this only stores the depth; the boxes appear when setTopology
    // builds the tree.
    selector->setCheckDepth(kCheckDepth);
    auto* innerGrid = new QGridLayout(inner);
    innerGrid->addWidget(selector, 0, 0);
    innerGrid->setContentsMargins(0, 0, 0, 0);
    // Replaces the 1-pixel margins set above, so the selector reaches the widget's edges.
    grid->setContentsMargins(0, 0, 0, 0);
}
