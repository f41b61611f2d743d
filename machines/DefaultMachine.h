#pragma once

#include "sim/profile/EmbeddedProfile.h"

namespace sim {

// The default machine, built from machines/default.json and its compiled ASL; its data is
// generated into the build by machines/CMakeLists.txt.
const EmbeddedProfile& defaultMachineProfile();
Profile loadDefaultMachine();

}  // namespace sim
