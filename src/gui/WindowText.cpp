/*
 * Walks each tree depth first and appends one line per row to a single string. windowText() writes
 * the headings and starts every top-level row at depth 0; appendRow() asks for the check state
 * only when the second column is empty or absent.
 */
#include "gui/WindowText.h"

#include <QTreeWidget>

namespace {

constexpr int kIndentPerLevel = 2;

QString checkText(const QTreeWidgetItem& item)
{
    const QVariant state = item.data(0, Qt::CheckStateRole);
    // No check-state data means the row has no tick box; without this test plain rows would read
    // "unchecked".
    if (!state.isValid()) return {};
    switch (state.value<Qt::CheckState>()) {
        case Qt::Checked:
            return QStringLiteral("checked");
        case Qt::PartiallyChecked:
            return QStringLiteral("partially checked");
        case Qt::Unchecked:
            break;
    }
    return QStringLiteral("unchecked");
}

void appendRow(QString& text, const QTreeWidgetItem& item, int depth)
{
    QString value = item.columnCount() > 1 ? item.text(1) : QString();
    if (value.isEmpty()) value = checkText(item);
    // At depth 2 the label follows four blanks.
    text += QString(depth * kIndentPerLevel, QLatin1Char(' ')) + item.text(0);
    if (!value.isEmpty()) text += QLatin1Char('\t') + value;
    text += QLatin1Char('\n');
    for (int i = 0; i < item.childCount(); ++i) appendRow(text, *item.child(i), depth + 1);
}

}  // namespace

QString windowText(const std::vector<WindowTextSection>& sections)
{
    QString text;
    for (const WindowTextSection& section : sections) {
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += QLatin1Char('[') + section.title + QStringLiteral("]\n");
        for (int i = 0; i < section.tree->topLevelItemCount(); ++i)
            appendRow(text, *section.tree->topLevelItem(i), 0);
    }
    return text;
}
