/*
 * Picks the AML blocks to scan and recognises a plain name declaration in them; AmlPackages tries
 * declaresName at byte offsets of each block definitionBlocks returns.
 */
#include "firmware/AmlPackages.h"

#include <algorithm>

#include "base/ByteReader.h"

namespace firmware {

namespace {

constexpr std::uint8_t kNameOp = 0x08;
constexpr std::size_t kNameLength = 4;

}  // namespace

std::vector<const ACPITable*> definitionBlocks(const ACPITables& tables)
{
    std::vector<const ACPITable*> blocks;
    if (const ACPITable* dsdt = tables.findTable("DSDT")) blocks.push_back(dsdt);
    // The order counts: packages are numbered across all blocks, so reordering them would give
    // processors other packages.
    const auto ssdts = tables.findTables("SSDT");
    blocks.insert(blocks.end(), ssdts.begin(), ssdts.end());
    return blocks;
}

bool declaresName(std::span<const std::uint8_t> table, std::size_t at, std::string_view name)
{
    base::ByteReader reader(table);
    // The length check keeps std::equal inside the five bytes taken below.
    if (name.size() != kNameLength || !reader.seek(at)) return false;
    const auto declaration = reader.subspan(1 + kNameLength);
    if (!declaration) return false;
    const auto bytes = declaration->rest();
    return bytes[0] == kNameOp &&
           std::equal(name.begin(), name.end(), bytes.begin() + 1,
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

}  // namespace firmware
