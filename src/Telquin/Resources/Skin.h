#pragma once

#include <array>
#include <string_view>

// The pictures of the main window's frame and its icon: names under ":/Telquin/Resources/"
// (without ".png") and the sizes the frame is laid out with. The generator draws them and the
// window shows them; both take the names from here.
namespace artwork::skin {

// The frame around the window's content: bands above and below, borders left and right.
inline constexpr int kBandHeight = 63;
inline constexpr int kBorderWidth = 37;

inline constexpr std::string_view kSplash = "splash";
inline constexpr std::string_view kTopBorder = "top_border";
inline constexpr std::string_view kTopRight = "top_right";
inline constexpr std::string_view kLeftBorder = "left_border";
inline constexpr std::string_view kRightBorder = "right_border";
inline constexpr std::string_view kBottomLeft = "bottom_left";
inline constexpr std::string_view kBottomBorder = "bottom_border";
inline constexpr std::string_view kBottomRight = "bottom_right";

inline constexpr std::array kFramePictures = {kSplash,      kTopBorder,  kTopRight,     kLeftBorder,
                                              kRightBorder, kBottomLeft, kBottomBorder, kBottomRight};

// The window icon keeps the upper-case extension the window has always loaded it by.
inline constexpr std::string_view kIconFile = "Telquin_icon.PNG";
inline constexpr std::string_view kIconFile2x = "Telquin_icon@2x.PNG";
inline constexpr int kIconSize = 64;

}  // namespace artwork::skin
