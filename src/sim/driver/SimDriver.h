#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "platform/Platform.h"
#include "sim/driver/Catalogue.h"
#include "sim/driver/FaultPlan.h"
#include "sim/driver/Mappings.h"
#include "sim/driver/RequestTrace.h"
#include "sim/model/IoPorts.h"
#include "sim/model/Machine.h"
#include "sim/model/PhysicalSpace.h"

namespace sim {

// The simulated QVR Tools Driver. It serves every control code of the catalogue the way a
// driver does: checks the buffer sizes, parses the request, acts on the machine on the
// processor the caller runs on, and writes the reply fields and the status. A failed request
// leaves the caller's output buffer untouched, as buffered I/O does. Requests the tool never
// sends go through with zeroed outputs. Safe to call from several threads.
class SimDriver {
public:
    // Driver status values written into the requests that carry one.
    static constexpr std::uint16_t kStatusSuccess = 0;
    static constexpr std::uint16_t kStatusInvalidParameter = 1;
    static constexpr std::uint16_t kStatusNotFound = 2;

    // The simulator names the registers it models itself and shares no register vocabulary with
    // the tool (src/hw/regs/), on purpose: it is the oracle the tests check the tool against, so a
    // wrong number in the tool must not be copied into the machine that judges it.
    //
    // MSR C001_001Fh bit 46 lets 0CF8h bits 27:24 reach the extended configuration registers.
    static constexpr std::uint32_t kNorthbridgeConfigMsr = 0xC001001F;
    static constexpr unsigned kExtendedConfigBit = 46;

    // The machine is borrowed and must outlive the driver. Throws std::runtime_error when a
    // processor number lies outside 0 to 63 or appears twice.
    explicit SimDriver(Machine& machine);

    // One I/O-control request through a handle of the device, carried out on the processor with
    // this operating-system number (one the machine lacks makes processor-bound requests fail);
    // a handle that is not open fails with EBADF.
    platform::IoControlOutcome requestThrough(platform::Handle handle, int processor, std::uint32_t code,
                                              const void* in, std::uint32_t inSize, void* out,
                                              std::uint32_t outSize);

    // The device's handles. Opening and closing, which the platform answers itself, take a
    // request number as every request does (see RequestTrace).
    std::uint64_t nextNumber();
    platform::Handle openHandle();
    // False when the handle was not open.
    bool closeHandle(platform::Handle handle);
    std::size_t openHandleCount() const;

    // Virtual time passes for the machine's devices (the platform's sleep).
    void elapse(std::uint64_t microseconds);

    // The processor with an operating-system number, or null.
    Processor* processor(int number);

    void failRequest(std::uint32_t code, std::uint32_t error);
    // Fails the request with this number (see RequestTrace), opening and closing included.
    void failRequestNumber(std::uint64_t number, std::uint32_t error);
    // The error the request with this number is to fail with, if it is to fail. For the requests
    // the platform answers itself: opening and closing the device.
    std::optional<std::uint32_t> numberedFault(std::uint64_t number) const;
    void failMsr(std::uint32_t msr, MsrAccess access = MsrAccess::Both,
                 std::optional<int> processor = std::nullopt);
    void failConfigRead(PciAddress function, std::optional<std::uint16_t> offset = std::nullopt,
                        ConfigRoute routes = ConfigRoute::Driver);
    void setDriverStatus(std::uint32_t code, std::uint16_t status);
    void clearFaults();

    RequestTrace& trace() { return trace_; }
    std::size_t mappingCount() const;

private:
    static constexpr std::size_t kLargestRequest = 8482;

    // What a handler makes of a request: failed with an error code, or through with a status.
    struct Reply {
        bool ok = true;
        std::uint32_t error = 0;
        std::uint16_t status = kStatusSuccess;
    };

    // A numbered request, with the lock held.
    Reply serve(std::uint64_t number, Processor* processor, std::uint32_t code, const void* in,
                std::uint32_t inSize, void* out, std::uint32_t outSize);
    Reply dispatch(std::uint32_t code, Processor* processor, std::uint8_t* buffer);
    Reply msr(bool write, Processor* processor, std::uint8_t* buffer);
    Reply port(bool write, Processor* processor, std::uint8_t* buffer);
    Reply memoryBlock(bool write, std::uint8_t* buffer);
    Reply memorySearch(std::uint8_t* buffer);
    Reply config(bool write, std::uint8_t* buffer);
    Reply configExt(bool write, std::uint8_t* buffer);
    Reply configAccess(bool write, PciAddress function, unsigned offset, unsigned width, std::uint8_t* value);
    Reply apic(bool write, Processor* processor, std::uint8_t* buffer);
    Reply map(std::uint8_t* buffer);
    Reply unmap(std::uint8_t* buffer);

    bool extendedConfigEnabled(const Processor* processor) const;
    bool mappedRangeFails(std::uint64_t physical, std::uint32_t length) const;

    mutable std::mutex mutex_;
    Machine& machine_;
    PhysicalSpace space_;
    IoPorts ports_;
    Mappings mappings_;
    FaultPlan faults_;
    RequestTrace trace_;
    std::array<Processor*, 64> byNumber_{};
    // Requests so far, opening and closing included: every one is numbered, traced or not.
    std::uint64_t requests_ = 0;
    std::set<platform::Handle> open_;
    platform::Handle nextHandle_ = 1;
};

}  // namespace sim
