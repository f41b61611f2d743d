/*
 * Fills a two-column tree from nested rows and adds expand, collapse, copy and tool-tip behaviour
 * to it. The context menu runs the same public slots that other widgets can connect to. Those
 * slots emit a signal after changing the tree, while ExpandCollapseSlot changes it silently, so
 * trees can follow one another without signals going round in a circle.
 */
#include "gui/ProcessorInfoWgt.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <QTreeWidgetItemIterator>

namespace {

// Recurses depth first, so children go beneath the item just made for their row. A null parent
// puts the row at the top level, the one case that needs the tree.
void appendRows(const std::vector<InfoRow>& rows, QTreeWidgetItem* parent, QTreeWidget* tree)
{
    for (const InfoRow& row : rows) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, row.label);
        item->setText(1, row.value);
        appendRows(row.children, item, tree);
    }
}

}  // namespace

ProcessorInfoWgt::ProcessorInfoWgt(int packageNumber, int nodeNumber, QWidget* parent)
    : QTreeWidget(parent), packageNumber_(packageNumber), nodeNumber_(nodeNumber)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

ProcessorInfoWgt::ProcessorInfoWgt(QWidget* parent) : ProcessorInfoWgt(0, 0, parent) {}

void ProcessorInfoWgt::showDescriptionAndValue()
{
    // Three labels widen the tree to three columns, so the count is cut to two afterwards; in the
    // other order the third column would come back.
    setHeaderLabels({tr("Description"), tr("Decoded Value"), tr("Register Value")});
    setColumnCount(2);
}

void ProcessorInfoWgt::addRows(const std::vector<InfoRow>& rows)
{
    appendRows(rows, nullptr, this);
}

void ProcessorInfoWgt::ExpandAllSlot()
{
    expandAll();
    emit ExpandedAll(true);
}

void ProcessorInfoWgt::CollapseAllSlot()
{
    collapseAll();
    emit CollapsedAll(true);
}

void ProcessorInfoWgt::ExpandCollapseSlot(bool bStatus)
{
    if (bStatus)
        expandAll();
    else
        collapseAll();
}

void ProcessorInfoWgt::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        QMenu menu(this);
        connect(menu.addAction(tr("E&xpand All")), &QAction::triggered, this,
                &ProcessorInfoWgt::ExpandAllSlot);
        connect(menu.addAction(tr("C&ollapse All")), &QAction::triggered, this,
                &ProcessorInfoWgt::CollapseAllSlot);
        // exec() returns only when the menu has closed, so a chosen command has run before the
        // base class handles the press.
        menu.exec(event->globalPosition().toPoint());
    }
    QTreeWidget::mousePressEvent(event);
}

void ProcessorInfoWgt::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(selectedRowsText());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

QString ProcessorInfoWgt::selectedRowsText()
{
    QStringList lines;
    for (QTreeWidgetItemIterator it(this, QTreeWidgetItemIterator::Selected); *it; ++it)
        lines << (*it)->text(0) + QLatin1Char('\t') + (*it)->text(1);
    return lines.join(QLatin1Char('\n'));
}

bool ProcessorInfoWgt::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The event's pos() is relative to the viewport, as indexAt() expects; showText() below
        // needs the global position instead.
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && isClipped(index)) {
            QToolTip::showText(help->globalPos(), index.data().toString(), viewport(), visualRect(index));
            return true;
        }
    }
    return QTreeWidget::viewportEvent(event);
}

bool ProcessorInfoWgt::isClipped(const QModelIndex& index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // The size hint is the width the whole text asks for: a hint of 130 in a cell 100 wide is
    // clipped, a hint of exactly 100 is not.
    return itemDelegateForIndex(index)->sizeHint(option, index).width() > option.rect.width();
}
