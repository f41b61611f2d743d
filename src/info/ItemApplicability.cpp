#include "info/ItemApplicability.h"

#include <algorithm>
#include <array>

#include "cpu/CPUFeatures.h"
#include "info/InfoItem.h"

namespace {

constexpr int kAnyRevision = -1;
constexpr int kRevisionF = 5;  // revision indices of family 0Fh
constexpr int kRevisionG = 6;

// The items that carry a condition: the lowest family, and on family 0Fh the lowest revision
// index. Every other item always applies.
struct ItemRule {
    int item;
    int lowestFamily;
    int lowestRevisionOnFamily0Fh;
};

constexpr std::array<ItemRule, 14> kRules = {{
    {ItemSSE4A, CPUFeatures::Family10h, kAnyRevision},
    {ItemL3Cache, CPUFeatures::Family10h, kAnyRevision},
    {ItemRunningVirtualized, CPUFeatures::Family10h, kAnyRevision},
    {ItemNestedPaging, CPUFeatures::Family10h, kAnyRevision},
    {ItemDimmEcc, CPUFeatures::Family0Fh, kAnyRevision},
    {ItemMemoryBusSpeed, CPUFeatures::Family0Fh, kAnyRevision},
    {ItemLockMovCr0, CPUFeatures::Family0Fh, kRevisionF},
    {ItemExtendedApicSpace, CPUFeatures::Family0Fh, kRevisionF},
    {ItemSVMSupport, CPUFeatures::Family0Fh, kRevisionF},
    {ItemSVMEnable, CPUFeatures::Family0Fh, kRevisionF},
    {ItemRdtscp, CPUFeatures::Family0Fh, kRevisionF},
    {ItemCmpxchg16b, CPUFeatures::Family0Fh, kRevisionF},
    {32, CPUFeatures::Family0Fh, kRevisionG},  // items the window does not show
    {33, CPUFeatures::Family0Fh, kRevisionG},
}};

}  // namespace

bool isItemApplicableTo(int item, int family, int revision)
{
    const auto rule =
        std::find_if(kRules.begin(), kRules.end(), [&](const ItemRule& r) { return r.item == item; });
    if (rule == kRules.end()) return true;
    // An unclassified family (-1) is below every family a rule names.
    if (family < rule->lowestFamily) return false;
    return family != CPUFeatures::Family0Fh || revision >= rule->lowestRevisionOnFamily0Fh;
}
