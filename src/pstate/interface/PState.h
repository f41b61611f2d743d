#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "firmware/PSSEntry.h"
#include "hw/CPU.h"

// A state that cannot be built: a disabled P-state, a firmware entry of the wrong size, a
// register that cannot be read. The table builders skip such a state.
class PStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One operating point of a processor: a frequency and a voltage with the raw codes the
// hardware uses for them. Each family implements it; the order of the virtual operations is
// part of the contract.
class PState {
public:
    // The current-state object of every CPU that supports frequency/voltage scaling; owns them.
    using PStateList = std::vector<std::unique_ptr<PState>>;
    // The processors a state applies to; the topology owns them.
    using CPUs = std::vector<const CPU*>;

    virtual ~PState() = default;

    // A deep copy: held firmware entries are duplicated.
    virtual std::unique_ptr<PState> clone() const = 0;
    virtual bool isEnabled() const = 0;
    // The P-state number; -1 where the family has none.
    virtual int getNumber() const = 0;
    virtual unsigned getFrequency() const = 0;  // MHz
    virtual double getVoltage() const = 0;      // volts
    virtual std::uint8_t getFid() const = 0;
    virtual std::uint8_t getVid() const = 0;
    virtual const CPUs& getCPUs() const = 0;
    virtual unsigned getNorthbridgeFrequency() const = 0;  // MHz
    virtual double getNorthbridgeVoltage() const = 0;      // volts
    // The firmware entry the state was built from; null for none.
    virtual const PSSEntry* getPSS() const = 0;
    virtual const XPSSEntry* getXPSS() const = 0;

    // A state of another family class is never equal and never less, so it is unequal, greater
    // and greater-or-equal.
    virtual bool operator==(const PState& other) const = 0;
    bool operator!=(const PState& other) const { return !(*this == other); }
    virtual bool operator<(const PState& other) const = 0;
    bool operator<=(const PState& other) const { return *this < other || *this == other; }
    bool operator>(const PState& other) const { return !(*this == other) && !(*this < other); }
    bool operator>=(const PState& other) const { return !(*this < other); }

protected:
    PState() = default;
    PState(const PState&) = default;
    PState& operator=(const PState&) = default;

    // Whether the other state is of this state's own class, the only kind it compares with.
    bool sameClass(const PState& other) const { return typeid(other) == typeid(*this); }
};

// Whether the state applies to a CPU with the APIC ID of `cpu`.
inline bool appliesTo(const PState& state, const CPU& cpu)
{
    for (const CPU* each : state.getCPUs())
        if (each->apicId == cpu.apicId) return true;
    return false;
}

// The first state of the list that applies to `cpu`; null when none does.
inline PState* findState(const PState::PStateList& states, const CPU& cpu)
{
    for (const auto& state : states)
        if (appliesTo(*state, cpu)) return state.get();
    return nullptr;
}
