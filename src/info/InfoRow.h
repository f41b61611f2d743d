#pragma once

#include <QString>
#include <vector>

// One row of an information tree as the views show it: the description or label in the first
// column, the decoded value in the second (empty on rows that only group others), and the rows
// beneath it.
struct InfoRow {
    QString label;
    QString value;
    std::vector<InfoRow> children;
};
