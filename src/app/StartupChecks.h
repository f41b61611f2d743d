#pragma once

#include "cpu/CPUFeatures.h"

// The three questions start-up asks about the first processor before either face runs.
// Messages of the checks that refuse a processor; each ends the process with this code.
inline constexpr int kUnsupportedProcessorExitCode = -1;
inline constexpr char kNoCPUIDMessage[] = "CPUID Instruction not supported.";
inline constexpr char kNotQVRMessage[] = "Non QVR processor detected.";
inline constexpr char kUnsupportedFamilyMessage[] = "Telquin does not support this QVR Processor family.";

// The lowest processor family the tool supports; unclassified families (-1) are below it.
inline constexpr int kLowestSupportedFamily = CPUFeatures::Family0Fh;

// The message of the first check that fails, or null when the processor passes all three.
// Asks in order, and asks no further once a check has failed.
template <class Answers>
const char* failedStartupCheck(Answers& answers)
{
    if (!answers.isCPUIDSupported()) return kNoCPUIDMessage;
    if (!answers.isQVR()) return kNotQVRMessage;
    if (static_cast<int>(answers.getFamilyId()) < kLowestSupportedFamily) return kUnsupportedFamilyMessage;
    return nullptr;
}
