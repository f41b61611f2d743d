/*
 * Loads the embedded default machine's data as a ready Profile.
 */
#include "machines/DefaultMachine.h"

namespace sim {

Profile loadDefaultMachine()
{
    return loadEmbeddedProfile(defaultMachineProfile());
}

}  // namespace sim
