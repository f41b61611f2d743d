#pragma once

#include <QString>

#include "info/InfoItem.h"

class SystemInfoProvider;

// Where one value is read: the processor's position in the topology's CPU list, and the running
// number of its node (0, 1, 2 ... in display order) for values of the node's northbridge.
struct ReadAt {
    int cpu = 0;
    int node = 0;
};

// A numbered item: its description and how its value is read and decoded. Whether it applies
// to the processor is the provider's isItemApplicable.
struct ItemSpec {
    InfoItem number;
    const char* description;  // untranslated
    QString (*decode)(SystemInfoProvider& provider, const ReadAt& at);
};

// The item with that number; none for a number without a decoder here.
const ItemSpec* itemSpec(int number);

// "yes" or "no".
QString yesNoText(bool value);

// A cache size given in KBytes as the window shows it: whole MBytes from 1024 KBytes on
// (1536 gives "1 MBytes"), KBytes below.
QString cacheSizeText(unsigned kilobytes);
