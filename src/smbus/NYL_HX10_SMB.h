#pragma once

#include <array>

#include "smbus/SMBusController.h"

// The SMBus host controller of the NYL HX10 to HX40 south bridges (1002:4372, 1002:4385). The
// chip generation, from the revision, decides where the I/O bases live and how many ports the
// controller has: generation 0 one base and port; 1 a second base and two ports; 2 also ports
// 2 and 3 on the main base; 3 both bases in power-management registers and four ports.
class NYL_HX10_SMB : public SMBusController {
public:
    static constexpr SMBusDeviceId kDevices[] = {
        {0x1002, 0x4372, "QVR HX10/HX15 I/O Communication Processor"},
        {0x1002, 0x4385, "QVR HX20/HX30/HX40 I/O Communication Processor"},
    };
    static constexpr std::uint32_t kMaxBlock = 32;

    // Throws std::runtime_error "Could not find NYL HX10/HX20/HX30/HX40 on this system." when
    // the chip is not in the list, its revision is unknown or a base is unusable.
    NYL_HX10_SMB(PCI& pci, IO& io, const PCIDeviceList& devices);

    bool blockRead(std::uint8_t address, std::uint8_t command, std::uint8_t* buffer,
                   std::uint32_t& length) override;
    bool blockWrite(std::uint8_t address, std::uint8_t command, const std::uint8_t* data,
                    std::uint32_t length) override;
    bool blockProcessCall(std::uint8_t address, std::uint8_t command, const std::uint8_t* data,
                          std::uint32_t length, std::uint8_t* buffer, std::uint32_t& bufferLength) override;
    std::string getName() override { return name_; }
    std::string getStatusText() override;
    int getPortCount() override;
    int getCurrentPort() override;
    bool selectPort(int port) override;
    // The status register as the last transaction left it.
    virtual std::uint16_t getStatus() { return status_; }

private:
    // Protocols as control register values (bits 4:2).
    enum Protocol : std::uint8_t {
        kByte = 0x04,
        kByteData = 0x08,
        kWordData = 0x0C,
        kBlock = 0x14,
        kBlockProcessCall = 0x18,
    };
    struct Transfer {
        std::uint8_t address;
        bool read;
        Protocol protocol;
        std::uint8_t command;
        std::uint16_t data = 0;               // byte or word written
        const std::uint8_t* block = nullptr;  // block written, `blockLength` bytes
        std::uint32_t blockLength = 0;
    };

    bool transfer(Operation operation, std::uint8_t address, std::uint8_t command, std::uint16_t data,
                  std::uint16_t& result) override;
    // Runs a transfer to its end; `afterCompletion` reads what a successful one delivered.
    template <class Deliver>
    bool transact(const Transfer& transfer, Deliver afterCompletion);
    bool idle(std::uint8_t& status);
    bool readBlock(std::uint8_t* buffer, std::uint32_t& length);

    bool readPowerManagement(std::uint8_t index, std::uint8_t& value);
    bool writePowerManagement(std::uint8_t index, std::uint8_t value);
    // The power-management register whose bits 2:1 select the port (generation 3).
    bool portSelectRegister(std::uint8_t& index);
    // Configuration byte D2h with bits 7:6 set to `bits` (generations 0 to 2).
    bool writePortBits(std::uint8_t bits);

    PCI& pci_;
    PCIDeviceList::Device device_;
    std::string name_;
    int generation_ = 0;
    std::uint16_t mainBase_ = 0;
    std::uint16_t secondBase_ = 0;  // generations 1 to 3
    bool onSecondBase_ = false;
};
