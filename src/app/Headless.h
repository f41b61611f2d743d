#pragma once

// Qt needs a display unless a platform plugin was chosen explicitly. Without either, the
// console face runs on the offscreen platform; the window face cannot run at all.
bool hasDisplayOrChosenPlatform();

// Makes the application that is about to be created use the offscreen platform.
void chooseOffscreenPlatform();
