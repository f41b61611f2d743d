/*
 * Decodes FID and VID from a single status read, so both codes describe the same moment.
 */
#include "pstate/transitioners/PStateTransitionerFam0F.h"

#include "hw/regs/msr.h"
#include "pstate/PStateFam0F.h"
#include "pstate/PStateReads.h"

using pstate_reads::code;
using regs::FidVidStatus;

namespace {

}  // namespace

bool PStateTransitionerFam0F::readCurrent(PState& state) const
{
    auto* current = dynamic_cast<PStateFam0F*>(&state);
    if (!current) return false;
    const auto status = pstate_reads::readMsr(hub_, current->getCPU(), FidVidStatus::kNumber);
    if (!status) return false;
    // The revision comes from the state being filled, which must therefore already know its CPU
    // and revision when passed in.
    const bool revF = current->getRevision() >= PStateFam0F::kRevisionF;
    current->setFid(code(*status, FidVidStatus::kCurrentFid));
    current->setVid(code(*status, revF ? FidVidStatus::kCurrentVidRevF : FidVidStatus::kCurrentVid));
    return true;
}
