/*
 * Finds the description and decoder of a numbered item and turns its value on one processor into
 * text. A constant table ties each item number to an untranslated description and a function;
 * itemSpec finds the row, and its decode is then called with a provider and a ReadAt. Flags and
 * cache sizes share the templates flag and cacheSize, which call one FeatureQueries method with
 * the CPU position and format the result with yesNoText or cacheSizeText. The memory controller's
 * two items go to the provider by node number instead.
 */
#include "info/ItemTable.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>

#include "info/SystemInfoProvider.h"

namespace {

constexpr unsigned kKBytesPerMByte = 1024;
// The L3 query counts in units of this many KBytes: 12 units are 6144 KBytes and show as "6
// MBytes".
constexpr unsigned kKBytesPerL3Unit = 512;

// The query is a template argument, so each instance is a plain function that fits the decode
// pointer of ItemSpec and can stand in a constexpr table. The provider must hold a FeatureQueries
// object, as the pointer is not tested.
template <bool (FeatureQueries::*query)(int) const>
QString flag(SystemInfoProvider& provider, const ReadAt& at)
{
    return yesNoText((*provider.featureQueries.*query)(at.cpu));
}

// The factor brings the raw count to KBytes before it is formatted. The L1 and L2 queries already
// answer in KBytes and pass 1.
template <unsigned (FeatureQueries::*query)(int) const, unsigned kbytesPerUnit>
QString cacheSize(SystemInfoProvider& provider, const ReadAt& at)
{
    return cacheSizeText((*provider.featureQueries.*query)(at.cpu) * kbytesPerUnit);
}

QString familyModelStepping(SystemInfoProvider& provider, const ReadAt& at)
{
    return provider.featureQueries->familyModelStepping(at.cpu);
}

QString extendedFamily(SystemInfoProvider& provider, const ReadAt& at)
{
    // The blank after "0x" is part of the shown text; the digits are upper-case and not padded, so
    // 16 reads "0x 10".
    return QString::asprintf("0x %X", provider.featureQueries->extendedFamily(at.cpu));
}

// The memory controller's settings are the node's: read from its northbridge, for every core.
QString dimmEcc(SystemInfoProvider& provider, const ReadAt& at)
{
    return provider.dimmEccText(at.node);
}

QString memoryBusSpeed(SystemInfoProvider& provider, const ReadAt& at)
{
    return provider.memoryClockText(at.node);
}

using Q = FeatureQueries;

// By item number.
constexpr ItemSpec kItems[] = {
    {ItemFamilyModelStep, QT_TRANSLATE_NOOP("InformationCatalogue", "Family.Model.Step"),
     familyModelStepping},
    {ItemExtendedFamily, QT_TRANSLATE_NOOP("InformationCatalogue", "Extended Family"), extendedFamily},
    {ItemVecBurst, QT_TRANSLATE_NOOP("InformationCatalogue", "VecBurst!(tm) support"), flag<&Q::hasVecBurst>},
    {ItemVecBurstExtensions, QT_TRANSLATE_NOOP("InformationCatalogue", "VecBurst!(tm) Extensions support"),
     flag<&Q::hasVecBurstExt>},
    {Item64BitSupport, QT_TRANSLATE_NOOP("InformationCatalogue", "64-bit support"), flag<&Q::hasLongMode>},
    {ItemDXGSupport, QT_TRANSLATE_NOOP("InformationCatalogue", "DXG Support"), flag<&Q::hasNoExecute>},
    {ItemDXGEnable, QT_TRANSLATE_NOOP("InformationCatalogue", "DXG Enable"), flag<&Q::eferBit11>},
    {ItemMMX, QT_TRANSLATE_NOOP("InformationCatalogue", "MMX(tm) support"), flag<&Q::hasMMX>},
    {ItemMMXExtensions, QT_TRANSLATE_NOOP("InformationCatalogue", "MMX(tm) Extensions support"),
     flag<&Q::hasMMXExt>},
    {ItemSSE, QT_TRANSLATE_NOOP("InformationCatalogue", "SSE support"), flag<&Q::hasSSE>},
    {ItemSSE2, QT_TRANSLATE_NOOP("InformationCatalogue", "SSE2 support"), flag<&Q::hasSSE2>},
    {ItemSSE3, QT_TRANSLATE_NOOP("InformationCatalogue", "SSE3 support"), flag<&Q::hasSSE3>},
    {ItemSSE4A, QT_TRANSLATE_NOOP("InformationCatalogue", "SSE4A support"), flag<&Q::hasSSE4A>},
    {ItemThermTrip, QT_TRANSLATE_NOOP("InformationCatalogue", "THERMTRIP support"), flag<&Q::hasThermTrip>},
    {ItemL1DataCache, QT_TRANSLATE_NOOP("InformationCatalogue", "L1 Data Cache Size"),
     cacheSize<&Q::l1DataCacheKB, 1>},
    {ItemL1InstructionCache, QT_TRANSLATE_NOOP("InformationCatalogue", "L1 Instruction Cache Size"),
     cacheSize<&Q::l1InstructionCacheKB, 1>},
    {ItemL2Cache, QT_TRANSLATE_NOOP("InformationCatalogue", "L2 Cache Size"), cacheSize<&Q::l2CacheKB, 1>},
    {ItemL3Cache, QT_TRANSLATE_NOOP("InformationCatalogue", "L3 Cache Size"),
     cacheSize<&Q::l3CacheUnits, kKBytesPerL3Unit>},
    {ItemTSCInvariant, QT_TRANSLATE_NOOP("InformationCatalogue", "TSC Invariant"), flag<&Q::hasInvariantTsc>},
    {ItemDimmEcc, QT_TRANSLATE_NOOP("InformationCatalogue", "DIMM ECC Enable"), dimmEcc},
    {ItemMemoryBusSpeed, QT_TRANSLATE_NOOP("InformationCatalogue", "Memory Bus Speed"), memoryBusSpeed},
    {ItemLockMovCr0, QT_TRANSLATE_NOOP("InformationCatalogue", "LOCK MOV CR0"), flag<&Q::hasAltMovCr8>},
    {ItemExtendedApicSpace, QT_TRANSLATE_NOOP("InformationCatalogue", "Extended APIC Space"),
     flag<&Q::hasExtApicSpace>},
    {ItemSVMSupport, QT_TRANSLATE_NOOP("InformationCatalogue", "Secure Virtual Mode support"),
     flag<&Q::hasSVM>},
    {ItemSVMEnable, QT_TRANSLATE_NOOP("InformationCatalogue", "Secure Virtual Mode Enable"),
     flag<&Q::eferBit12>},
    {ItemRunningVirtualized, QT_TRANSLATE_NOOP("InformationCatalogue", "Running Virtualized environment"),
     flag<&Q::msrC0011006Bit7>},
    {ItemRdtscp, QT_TRANSLATE_NOOP("InformationCatalogue", "RDTSCP support"), flag<&Q::hasRdtscp>},
    {ItemCmpxchg16b, QT_TRANSLATE_NOOP("InformationCatalogue", "CMPXCHG16B support"),
     flag<&Q::hasCmpxchg16b>},
    {ItemNestedPaging, QT_TRANSLATE_NOOP("InformationCatalogue", "Nested Paging Support"),
     flag<&Q::hasNestedPaging>},
};

}  // namespace

// The first row with the number wins, so a number must have one row only. The pointer leads into
// the constant table: it stays valid for the whole run and must not be deleted. Test it for null
// before calling decode.
const ItemSpec* itemSpec(int number)
{
    const auto found = std::find_if(std::begin(kItems), std::end(kItems),
                                    [&](const ItemSpec& item) { return item.number == number; });
    return found == std::end(kItems) ? nullptr : found;
}

QString yesNoText(bool value)
{
    // Translated on each call, so the text follows the translator installed at that moment.
    return value ? QCoreApplication::translate("InformationCatalogue", "yes")
                 : QCoreApplication::translate("InformationCatalogue", "no");
}

QString cacheSizeText(unsigned kilobytes)
{
    // Integer division drops the remainder and also picks the unit: 512 / 1024 is 0 and stays "512
    // KBytes", 2048 / 1024 is 2 and reads "2 MBytes".
    const unsigned megabytes = kilobytes / kKBytesPerMByte;
    return megabytes >= 1 ? QStringLiteral("%1 MBytes").arg(megabytes)
                          : QStringLiteral("%1 KBytes").arg(kilobytes);
}
