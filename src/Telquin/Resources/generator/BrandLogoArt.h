#pragma once

#include <vector>

#include "Telquin/Resources/generator/Artwork.h"

// The brand logos and the neutral "no image" picture.
std::vector<Artwork> brandLogoArt();
