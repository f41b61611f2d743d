#pragma once

#include <QTreeWidget>
#include <vector>

#include "info/InfoRow.h"

// A two-column information tree (description, decoded value) with expand-all and collapse-all
// commands, also offered by a context menu on the right mouse button. Ctrl+C copies the selected
// rows as "label<TAB>value" lines; a value too wide for its column shows whole in a tool tip.
class ProcessorInfoWgt : public QTreeWidget {
    Q_OBJECT

public:
    // A node's tree: the node's package number and its number within the package.
    ProcessorInfoWgt(int packageNumber, int nodeNumber, QWidget* parent = nullptr);
    // A tree of no particular node (the consolidated tree, the system panel's tree).
    explicit ProcessorInfoWgt(QWidget* parent = nullptr);

    int packageNumber() const { return packageNumber_; }
    int nodeNumber() const { return nodeNumber_; }
    // The node's position among all node trees, 0 for the first.
    int displayOrder() const { return displayOrder_; }
    void setDisplayOrder(int order) { displayOrder_ = order; }

    // Header labels "Description", "Decoded Value" and "Register Value", of which the first two
    // columns are shown.
    void showDescriptionAndValue();
    // Appends the rows, with the rows beneath them, at the top level.
    void addRows(const std::vector<InfoRow>& rows);

signals:
    void ExpandedAll(bool);
    void CollapsedAll(bool);

public slots:
    // Expands every row and tells with ExpandedAll(true).
    void ExpandAllSlot();
    // Collapses every row and tells with CollapsedAll(true).
    void CollapseAllSlot();
    // Expands every row when bStatus is true, collapses every row otherwise; tells nobody.
    void ExpandCollapseSlot(bool bStatus);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The selected rows in tree order, one "label<TAB>value" line each.
    QString selectedRowsText();
    // Whether the cell's text is wider than the cell.
    bool isClipped(const QModelIndex& index) const;

    int packageNumber_ = 0;
    int nodeNumber_ = 0;
    int displayOrder_ = 0;
};
