#include "gui/BrandLogo.h"

#include <array>
#include <optional>

#include "Telquin/Resources/BrandLogos.h"

namespace {

using Family = CPUFeatures::Family;

// One rule: every condition given must hold.
struct Rule {
    std::optional<int> brandCode;
    std::optional<Family> family;
    std::array<std::string_view, 2> contains;  // empty entries are no condition
    std::string_view key;
};

// In the order they are tried. "Mavrek" without "X2" on family 0Fh is the rule after "Mavrek"
// with "X2"; "Mavrek-II" rules come after the "Mavrek" ones, which also match it on family 0Fh.
constexpr Rule kRules[] = {
    {8, CPUFeatures::Family0Fh, {}, "QVR_VARNEL_64_FX"},
    {7, CPUFeatures::Family0Fh, {}, "QVR_VARNEL_64_MOBILE"},
    {9, CPUFeatures::Family0Fh, {}, "QVR_VARNEL_64_X2"},
    {{}, CPUFeatures::Family10h, {"Quintar"}, "QVR_LINDQVAR"},
    {{}, CPUFeatures::Family10h, {"Solvex"}, "QVR_SOLVEX"},
    {{}, CPUFeatures::Family0Fh, {"Varnel"}, "QVR_VARNEL_64"},
    {{}, {}, {"Varnel", "X2"}, "QVR_VARNELII_X2"},
    {{}, CPUFeatures::Family0Fh, {"Quintar"}, "QVR_QUINTAR"},
    {{}, CPUFeatures::Family0Fh, {"Mavrek", "X2"}, "QVR_MAVREK_X2"},
    {{}, CPUFeatures::Family0Fh, {"Mavrek"}, "QVR_MAVREK"},
    {{}, {}, {"Mavrek-II", "Ultra"}, "QVR_MAVREKII_X2_U"},
    {{}, {}, {"Mavrek-II"}, "QVR_MAVREKII_X2"},
    {4, CPUFeatures::Family0Fh, {}, "QVR_TIRELL_MOBILE"},
    {3, CPUFeatures::Family0Fh, {}, "QVR_TIRELL"},
    {{}, {}, {"Kessin"}, "QVR_KESSIN"},
    {{}, {}, {"Zeph"}, "QVR_ZEPH"},
};

bool holds(const Rule& rule, std::string_view brandString, int brandCode, Family family)
{
    if (rule.brandCode && *rule.brandCode != brandCode) return false;
    if (rule.family && *rule.family != family) return false;
    for (std::string_view text : rule.contains)
        if (!text.empty() && brandString.find(text) == std::string_view::npos) return false;
    return true;
}

}  // namespace

std::string_view brandLogoKey(std::string_view brandString, int brandCode, CPUFeatures::Family family)
{
    for (const Rule& rule : kRules)
        if (holds(rule, brandString, brandCode, family)) return rule.key;
    return artwork::kNoImage;
}
