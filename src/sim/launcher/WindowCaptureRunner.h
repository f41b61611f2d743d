#pragma once

#include <ostream>

#include "sim/launcher/Launcher.h"

namespace sim {

// The launcher's window capture (--screenshot, --window-text): runs the tool's window face and,
// once its set-up has finished and the main window is shown on the screen, chooses the asked
// view from the View menu, writes the picture of the window and the text of what it shows, then
// ends the tool's event loop with 0. The
// window is not closed, so nobody is asked whether to quit. A file that cannot be written, or a
// window that never shows, is said on err with exit code 2; a tool that ends by itself (a fatal
// start) keeps its own exit code.
int runCapturingWindow(const ToolEntryPoint& tool, int argc, char* argv[], const WindowCapture& capture,
                       std::ostream& err);

}  // namespace sim
