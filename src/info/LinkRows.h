#pragma once

#include <vector>

#include "info/InfoRow.h"

struct HTNodeInfo;

// The rows of a node's HyperTransport links: per link "HT" and its index, with the rows
// "Width In", "Width Out", "Frequency" and "Link Ganged/Unganged" beneath it. None for a node
// without active links (no entry).
std::vector<InfoRow> linkRows(const HTNodeInfo* node);
