#pragma once

#include <string_view>

#include "cpu/CPUFeatures.h"

// The key of the brand logo for a processor: the first of the ordered rules over its brand
// string (case-sensitive substrings), brand code and family that holds, or "QVR_NO_IMAGE".
std::string_view brandLogoKey(std::string_view brandString, int brandCode, CPUFeatures::Family family);
