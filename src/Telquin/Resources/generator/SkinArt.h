#pragma once

#include <vector>

#include "Telquin/Resources/generator/Artwork.h"

// The main window's frame (bands, borders, corners, the banner at the top left) and the
// window icon.
std::vector<Artwork> skinArt();
