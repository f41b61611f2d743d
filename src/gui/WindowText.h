#pragma once

#include <QString>
#include <vector>

class QTreeWidget;

// One tree of the window as its text account shows it: the title the window shows above the
// tree, and the tree.
struct WindowTextSection {
    QString title;
    const QTreeWidget* tree = nullptr;
};

// A readable, copyable account of trees: per tree its title in brackets, then one line per row
// in the order shown, indented by two blanks per level, the label and the value (when the row
// has one) separated by a tab; a ticked or unticked row says "checked" or "unchecked" as its
// value. An empty line separates the trees. Rows that are collapsed are listed too.
QString windowText(const std::vector<WindowTextSection>& sections);
