#pragma once

#include <vector>

#include "smbus/SMBusController.h"

// The byte and word transfers of host controllers of the common register layout that wait for
// idle, start, and poll until the controller is idle again (VIA8235_SMB, SIS964_SMB). Only the
// register positions differ; block transfers and send/receive byte are not offered.
class PolledHostSMB : public SMBusController {
public:
    std::string getName() override { return name_; }

    // Where a chip keeps its registers, from its base.
    struct Busy {
        unsigned offset;
        std::uint8_t bits;
    };
    struct Registers {
        unsigned status;
        std::vector<Busy> busy;  // busy while any of these bits is set
        std::uint8_t errors;     // bits of the status
        unsigned control;
        std::uint8_t keptControlBits;
        std::uint8_t byteData, wordData;  // protocol values in the control register
        std::uint8_t start;               // bit of the control register
        unsigned command, address, data;
        // How the status is cleared: its value under this mask written back, or this value.
        bool writeBackStatus;
        std::uint8_t clear;
        bool clearBeforeReadByte;  // once more, before the first wait of readByte
    };

protected:
    // The base and the name are set by the chip's constructor once it found the chip.
    PolledHostSMB(IO& io, Registers registers) : SMBusController(io, 0), registers_(std::move(registers)) {}

    std::string name_;

private:
    bool transfer(Operation operation, std::uint8_t address, std::uint8_t command, std::uint16_t data,
                  std::uint16_t& result) override;
    // Reads the status and whether the controller is busy.
    bool look(std::uint8_t& status, bool& busy);
    bool clearStatus(std::uint8_t status);

    Registers registers_;
};
