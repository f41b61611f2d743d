#pragma once

class MSR;

// Opens the extended configuration registers to family 11h reads for its lifetime: sets
// NB_CFG bit 33 when it is clear, and clears it again when the guard goes, on every path.
// It writes only values it has read: when NB_CFG cannot be read the register is left alone,
// and when it cannot be read again at the end it is not written back.
class ExtendedConfigAccess {
public:
    // The accessor of the CPU whose NB_CFG is toggled; null leaves everything alone.
    explicit ExtendedConfigAccess(MSR* msr);
    ~ExtendedConfigAccess();
    ExtendedConfigAccess(const ExtendedConfigAccess&) = delete;
    ExtendedConfigAccess& operator=(const ExtendedConfigAccess&) = delete;

private:
    MSR* msr_ = nullptr;  // set only while the bit is ours to clear
};
