#pragma once

#include "sim/model/Machine.h"
#include "sim/profile/MachineBuilder.h"

// Machines tests start from, as builders, so that a test adds or changes what it is about
// before building:
//
//     support::OnMachine m(presets::family10h(2).defaults().msr(0xC0010071, 0x...));
//
// Each has QVR processors numbered 0 up, in the order of their APIC IDs, with what start-up
// needs: CPUID leaves 0, 1, 8000_0000h and 8000_0008h, NB_CFG with the core number in the low
// APIC ID bits, the configuration base MSR and window at E000_0000h, and per node the
// northbridge functions 0 to 4 (identification, F3x68 with 8-bit APIC IDs, F3xE8). Machines
// of the shipped set, with their firmware and P-states, are profiles in machines/.
namespace presets {

enum class Revision { E, F };

// The machine telquin-sim runs without --machine (machines/default.json).
sim::Machine defaultMachine();

// One socket, one node of `cores` cores (1 to 8), family 10h model 4 stepping 2.
sim::MachineBuilder family10h(int cores = 4);
// One socket, one node of `cores` cores (1 or 2), family 11h model 3 stepping 1.
sim::MachineBuilder family11h(int cores = 2);
// One socket, one node of `cores` cores (1 or 2), family 0Fh of revision E or F.
sim::MachineBuilder family0Fh(Revision revision, int cores = 2);
// `packages` sockets of family 10h, each holding two nodes of `coresPerNode` cores (1 to 4):
// nodes 2P and 2P + 1 in package P.
sim::MachineBuilder multiNode(int packages = 2, int coresPerNode = 2);
// `packages` sockets of family 10h, each one node of `cores` cores (1 to 8).
sim::MachineBuilder sockets(int packages, int cores = 2);

}  // namespace presets
