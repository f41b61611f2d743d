#pragma once

#include <array>
#include <string_view>

// The brand logos the resources hold: the key the logo choice names, and the product name the
// logo letters and screen readers say. The neutral image for anything else has no name.
namespace artwork {

struct BrandLogo {
    std::string_view key;
    std::string_view name;
};

inline constexpr std::string_view kNoImage = "QVR_NO_IMAGE";

inline constexpr std::array kBrandLogos = {
    BrandLogo{"QVR_VARNEL_64_FX", "Varnel 64 FX"},
    BrandLogo{"QVR_VARNEL_64_MOBILE", "Varnel 64 Mobile"},
    BrandLogo{"QVR_VARNEL_64_X2", "Varnel 64 X2"},
    BrandLogo{"QVR_LINDQVAR", "Lindqvar"},
    BrandLogo{"QVR_SOLVEX", "Solvex"},
    BrandLogo{"QVR_VARNEL_64", "Varnel 64"},
    BrandLogo{"QVR_VARNELII_X2", "Varnel II X2"},
    BrandLogo{"QVR_QUINTAR", "Quintar"},
    BrandLogo{"QVR_MAVREK_X2", "Mavrek X2"},
    BrandLogo{"QVR_MAVREK", "Mavrek"},
    BrandLogo{"QVR_MAVREKII_X2_U", "Mavrek II X2 Ultra"},
    BrandLogo{"QVR_MAVREKII_X2", "Mavrek II X2"},
    BrandLogo{"QVR_TIRELL_MOBILE", "Tirell Mobile"},
    BrandLogo{"QVR_TIRELL", "Tirell"},
    BrandLogo{"QVR_KESSIN", "Kessin"},
    BrandLogo{"QVR_ZEPH", "Zeph"},
    BrandLogo{kNoImage, ""},
};

// The product name of a logo key; empty for the neutral image and for keys not listed.
constexpr std::string_view logoName(std::string_view key)
{
    for (const BrandLogo& logo : kBrandLogos)
        if (logo.key == key) return logo.name;
    return {};
}

// Size of every logo in device-independent pixels; the @2x files are twice as large.
inline constexpr int kLogoWidth = 150;
inline constexpr int kLogoHeight = 110;

}  // namespace artwork
