#pragma once
// The running state of one press (or one control event) that started a key
// sequence: which sequence, the next keystroke, when it last stepped.

#include <cstdint>
#include <vector>

class VNL_DriverKeystrokeElement;

struct VNL_KeySequenceContext {
    const std::vector<VNL_DriverKeystrokeElement>* sequence = nullptr;
    std::uint32_t nextIndex = 0;
    double lastStepTime = 0.0;
};
