/*
 * Starts the tool's entry point through the launcher, with the standard streams and window capture
 * connected.
 */
#include <iostream>

#include "app/EntryPoint.h"
#include "sim/launcher/Launcher.h"
#include "sim/launcher/WindowCaptureRunner.h"

int main(int argc, char* argv[])
{
    return sim::runLauncher(argc, argv, telquinMain, sim::MachineCatalog::forThisExecutable(), std::cout,
                            std::cerr, sim::runCapturingWindow);
}
