#pragma once

#include <array>
#include <cstdint>

#include "platform/Platform.h"

// The user-mode end of the QVR Tools Driver: finds its device interface, opens it and turns
// each hardware operation into one I/O-control request with a fixed code and buffer layout.
// Every driver-backed accessor owns one channel; nothing else talks to the driver.

// What happened to one driver request (or to the open, with control code 0).
struct RequestResult {
    std::uint32_t controlCode = 0;
    std::uint16_t driverStatus = 0;  // from the request buffer; 0 where the request has none
    std::uint32_t systemError = 0;   // platform error code when the request or the open failed
    bool success = false;
};

// The 33-byte buffer of the mapping and unmapping requests. Unmapping sends back either the
// complete reply of the mapping request or a record holding only the handle.
class MappingRecord {
public:
    static constexpr std::size_t kSize = 33;
    static constexpr std::size_t kPhysicalAddress = 0;  // 64-bit
    static constexpr std::size_t kLength = 8;           // 32-bit
    static constexpr std::size_t kStatus = 12;          // 32-bit field, 16-bit status in its low half
    static constexpr std::size_t kHandle = 16;          // 64-bit
    static constexpr std::size_t kAddress = 24;         // 64-bit, the mapping in this process
    static constexpr std::size_t kMode = 32;            // 8-bit, 1 selects the alternative kind

    static MappingRecord request(std::uint64_t physicalAddress, std::uint32_t length, bool alternative);
    static MappingRecord forHandle(std::uint64_t handle);

    std::uint64_t handle() const;
    std::uint64_t address() const;
    std::uint16_t status() const;

    std::array<std::uint8_t, kSize> bytes{};
};

class ToolsInterface {
public:
    static constexpr const char* kInterfaceClass = "{36FC3AB9-5ABB-42BA-ABF6-53D32F1C545A}";

    ToolsInterface();
    explicit ToolsInterface(platform::InterfaceClass interfaceClass);
    virtual ~ToolsInterface();
    ToolsInterface(const ToolsInterface&) = delete;
    ToolsInterface& operator=(const ToolsInterface&) = delete;

    // Every operation below answers true when the request (or the open) went through; the
    // driver status, where the request carries one, is left to the caller in `result`.

    bool open(RequestResult* result = nullptr);
    bool close(RequestResult* result = nullptr);
    bool isOpen() const;

    // Hands out zero in both halves when the request fails.
    bool readMsr(std::uint32_t msr, std::uint32_t aux1, std::uint32_t aux2, std::uint32_t& low,
                 std::uint32_t& high, RequestResult* result = nullptr);
    bool writeMsr(std::uint32_t msr, std::uint32_t aux1, std::uint32_t aux2, std::uint64_t value,
                  RequestResult* result = nullptr);

    // Width in bytes: 1, 2 or 4.
    bool readPort(std::uint16_t port, std::uint16_t width, std::uint32_t& value,
                  RequestResult* result = nullptr);
    bool writePort(std::uint16_t port, std::uint16_t width, std::uint32_t value,
                   RequestResult* result = nullptr);

    // Moves the block in requests of up to 256 bytes; stops at the first request that fails,
    // and after the first one that carries a non-zero driver status (left in `result`; the
    // answer is then true, as that request went through).
    bool readPhysical(std::uint64_t address, std::uint16_t length, void* destination,
                      RequestResult* result = nullptr);
    bool writePhysical(std::uint64_t address, std::uint16_t length, const void* source,
                       RequestResult* result = nullptr);
    // The match address is set to zero first; it and the bytes are written only when the
    // request went through with status zero. Patterns over 256 bytes and counts over 8192 are
    // refused without a request.
    bool searchPhysical(std::uint64_t start, std::uint32_t regionLength, const void* pattern,
                        std::uint32_t patternLength, std::uint32_t step, std::uint64_t& matchAddress,
                        void* destination, std::uint32_t byteCount, RequestResult* result = nullptr);

    bool readPciConfig(std::uint8_t bus, std::uint8_t device, std::uint8_t function, std::uint8_t offset,
                       std::uint8_t width, std::uint32_t& value, RequestResult* result = nullptr);
    bool writePciConfig(std::uint8_t bus, std::uint8_t device, std::uint8_t function, std::uint8_t offset,
                        std::uint8_t width, std::uint32_t value, RequestResult* result = nullptr);
    bool readPciConfigExt(std::uint8_t segment, std::uint8_t bus, std::uint8_t device, std::uint8_t function,
                          std::uint16_t offset, std::uint8_t width, std::uint32_t& value,
                          RequestResult* result = nullptr);
    bool writePciConfigExt(std::uint8_t segment, std::uint8_t bus, std::uint8_t device, std::uint8_t function,
                           std::uint16_t offset, std::uint8_t width, std::uint32_t value,
                           RequestResult* result = nullptr);

    bool readApic(std::uint16_t offset, std::uint8_t& extra, std::uint32_t& value,
                  RequestResult* result = nullptr);
    bool writeApic(std::uint16_t offset, std::uint32_t value, RequestResult* result = nullptr);

    // `reply` receives the complete reply (handle, process address, status) when the request
    // went through.
    bool mapPhysical(std::uint64_t physicalAddress, std::uint32_t length, bool alternative,
                     MappingRecord& reply, RequestResult* result = nullptr);
    bool unmapPhysical(const MappingRecord& record, RequestResult* result = nullptr);

    // Requests no accessor sends. Named by their function number (code = FFF0_2800h + 4 x n);
    // the driver alone gives them meaning, the channel only keeps their layouts.
    bool requestA00(std::uint32_t& value, RequestResult* result = nullptr);
    bool requestA03(RequestResult* result = nullptr);
    bool requestA04(RequestResult* result = nullptr);
    bool requestA0A(std::uint16_t in0, std::uint16_t in2, std::array<std::uint8_t, 3>& out,
                    RequestResult* result = nullptr);
    bool requestA0D(const std::array<std::uint8_t, 5>& in, std::uint64_t& out6, std::uint64_t& out14,
                    RequestResult* result = nullptr);
    bool requestA0E(std::uint64_t in6, RequestResult* result = nullptr);
    bool requestA0F(const std::array<std::uint8_t, 5>& in, std::uint64_t& out6, std::uint64_t& out14,
                    RequestResult* result = nullptr);
    bool requestA10(std::uint64_t in6, RequestResult* result = nullptr);
    bool requestA11(std::uint16_t in0, std::uint16_t in2, std::uint16_t in4, RequestResult* result = nullptr);
    bool requestA12(std::uint8_t in0, std::uint8_t in1, std::uint8_t& out2, RequestResult* result = nullptr);
    bool requestA13(std::uint8_t in0, std::uint8_t in1, std::uint8_t in2, RequestResult* result = nullptr);
    bool requestA14(std::uint8_t in0, std::uint8_t& out1, RequestResult* result = nullptr);
    bool requestA15(std::uint8_t in0, std::uint8_t in1, RequestResult* result = nullptr);
    bool requestA16(std::uint8_t in0, RequestResult* result = nullptr);
    // Separate input and output buffers; the two forms send 8 bytes and receive 8 bytes.
    bool requestA17(const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                    RequestResult* result = nullptr);
    bool requestA17(std::uint64_t in, std::uint64_t& out, RequestResult* result = nullptr);
    bool requestA18(std::uint16_t in8, std::uint64_t& out0, RequestResult* result = nullptr);
    bool requestA19(std::uint64_t in0, std::uint16_t in8, std::uint8_t in10, std::uint8_t in11,
                    RequestResult* result = nullptr);

    // The 46-byte record of requests A1A, A1B, A27 and A28.
    struct Record46 {
        std::uint64_t in0 = 0;
        std::uint64_t in8 = 0;
        std::uint64_t value16 = 0;
        std::uint64_t value24 = 0;
        std::uint64_t value32 = 0;
        std::uint32_t value40 = 0;
    };
    bool requestA1A(Record46& record, RequestResult* result = nullptr);
    // Sends only the value at 32; everything else goes out as zero.
    bool requestA1B(std::uint64_t value32, RequestResult* result = nullptr);
    bool requestA1C(std::uint16_t in8, std::uint64_t& out0, RequestResult* result = nullptr);
    bool requestA1D(std::uint64_t in0, std::uint16_t in8, std::uint8_t in10, std::uint8_t in11,
                    RequestResult* result = nullptr);
    bool requestA1F(RequestResult* result = nullptr);
    // The mapping and unmapping records without their final mode byte.
    bool requestA22(MappingRecord& record, RequestResult* result = nullptr);
    bool requestA23(MappingRecord& record, RequestResult* result = nullptr);
    bool requestA26(std::uint8_t& out0, std::uint8_t& out1, RequestResult* result = nullptr);
    bool requestA27(Record46& record, RequestResult* result = nullptr);
    bool requestA28(std::uint64_t value32, RequestResult* result = nullptr);
    // One caller-given buffer for input and output.
    bool requestA30(void* buffer, std::uint32_t size, RequestResult* result = nullptr);
    // Caller-given input; the reply goes to a separate 120-byte buffer.
    bool requestA31(const void* in, std::uint32_t inSize, std::array<std::uint8_t, 120>& out,
                    RequestResult* result = nullptr);

private:
    // Where a request keeps its driver status, if it has one.
    struct StatusField {
        std::size_t offset = 0;
        std::size_t width = 0;  // 0: no status field; 1 or 2 bytes otherwise
    };

    // Sends one request; opens and closes the device around it when the channel is closed.
    bool send(std::uint32_t code, const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
              StatusField status, RequestResult* result);
    bool sendInPlace(std::uint32_t code, void* buffer, std::uint32_t size, StatusField status,
                     RequestResult* result)
    {
        return send(code, buffer, size, buffer, size, status, result);
    }
    bool moveBlock(std::uint32_t code, std::uint64_t address, std::uint16_t length, std::uint8_t* destination,
                   const std::uint8_t* source, RequestResult* result);
    bool sendRecord46(std::uint32_t code, Record46& record, RequestResult* result);
    bool sendFiveBytes(std::uint32_t code, const std::array<std::uint8_t, 5>& in, std::uint64_t& out6,
                       std::uint64_t& out14, RequestResult* result);
    bool sendValueAt6(std::uint32_t code, std::uint64_t in6, RequestResult* result);
    bool sendOutputAt0(std::uint32_t code, std::uint16_t in8, std::uint64_t& out0, RequestResult* result);
    bool sendInputsAt0(std::uint32_t code, std::uint64_t in0, std::uint16_t in8, std::uint8_t in10,
                       std::uint8_t in11, RequestResult* result);
    bool sendRecord32(std::uint32_t code, MappingRecord& record, RequestResult* result);

    platform::InterfaceClass interfaceClass_;
    platform::Handle handle_ = platform::kInvalidHandle;
};
