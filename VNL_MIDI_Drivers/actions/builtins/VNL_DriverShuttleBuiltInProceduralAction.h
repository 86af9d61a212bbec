#pragma once
// The shuttle ring's (and the jog wheel's) built-in procedure: playback speed
// in the keyset's editor.
//   Final Cut Pro X and Avid keysets: J, L and K presses as the ring moves
//   out (one more J or L per new speed step) and back (K).
//   Pro Tools keysets: numeric-keypad keys held while the ring is turned,
//   by speed (procedure 0x500: nine speeds; 0x501: forward or back).
//   Any other keyset (Final Cut Pro): the shuttle slider under the first
//   window of Canvas, Timeline, Viewer: or Log is dragged with the ring, at
//   most one move per 1/20 s, the rest caught up by the timer; back at the
//   centre the pointer returns where it was.
// Held keys and a drag end when the ring returns, and before the keyset, the
// layer or the application in front changes.

#include <array>
#include <cstdint>
#include <string>

#include "VNL_MIDI_Drivers/actions/builtins/VNL_DriverBuiltInProceduralAction.h"
#include "VNL_MIDI_Drivers/actions/builtins/VNL_Driver_TargetWindowInfoArray.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimerTriggeredClient.h"

class VNL_DriverShuttleBuiltInProceduralAction : public VNL_DriverBuiltInProceduralAction,
                                                 public VNLMasterTimerTriggeredClient {
  public:
    static constexpr std::uint32_t kActionType = 0x208;
    static constexpr double kTimerInterval = 0.05;
    static constexpr std::uint32_t kProToolsShuttle = 0x500;
    static constexpr std::uint32_t kProToolsJog = 0x501;
    static constexpr std::int32_t kMaxRingValue = 12;
    // Stored key codes of the letters the editors play with.
    static constexpr std::uint16_t kPlayForwardKey = 0x25;  // L
    static constexpr std::uint16_t kPlayReverseKey = 0x26;  // J
    static constexpr std::uint16_t kStopPlayKey = 0x28;     // K
    // Avid's signature ('ATve') and Pro Tools' ('PTul', or its bundle).
    static constexpr std::uint32_t kAvidSignature = 0x41547665;
    static constexpr std::uint32_t kProToolsSignature = 0x5054756C;
    static constexpr char kProToolsBundleID[] = "com.digidesign.ProTools";

    // Up to two numeric-keypad keys held at one speed.
    struct SPTKeyVal {
        std::uint32_t count;
        std::array<std::uint16_t, 2> keys;
    };

    static const std::array<vnl::common::VNL_Driver_TargetWindowInfo, 4> kFcpShuttleTargets;
    static const std::array<std::int32_t, kMaxRingValue + 1> kValMap;
    static const std::array<std::int32_t, 2 * kMaxRingValue + 1> kSValueToIndex;
    static const std::array<SPTKeyVal, 9> kProToolsShuttleKeys;
    static const std::array<SPTKeyVal, 3> kProToolsJogKeys;

    VNL_DriverShuttleBuiltInProceduralAction(const vnl::plist::Dict& dictionary,
                                             VNL_DriverControl* owningControl);
    ~VNL_DriverShuttleBuiltInProceduralAction() override;

    std::uint32_t ActionType() const override { return kActionType; }
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    void ExecuteSub(ControlAxis axis, std::int32_t value) override;
    void ExecuteFCPXorAvidSub(std::int32_t value);
    void ExecuteProToolsJogSub(std::int32_t value);
    void TimerWorkTask(void* information) override;
    bool StartAction(ControlAxis axis, std::int32_t value) override;
    void EndAction(ControlAxis axis, std::int32_t value) override;
    void ContinueAction(ControlAxis axis, std::int32_t step);
    void PerformTermination() override;

    bool GetDestinationWindowName(std::string& name) const override;
    bool GetPosAndSizeForTargetWindow(Point& position, WindowSize& size) override;
    bool GetLocalDestCoords(WindowSize size, Point& point) override;

    // The keys of the keypad row at the index; none outside the table.
    SPTKeyVal JogValueToKeyCode(std::uint32_t index) const;
    // The row of the procedure's keypad table for a ring value.
    std::uint32_t KeypadIndex(std::int32_t value) const;

    bool IsFCPXorAvid() const { return fcpxOrAvid_; }
    bool IsProTools() const { return proTools_; }
    std::int32_t CurrentStep() const { return lastValue_; }

  private:
    void SendKey(std::uint16_t key);
    void PostKeys(const SPTKeyVal& keys, bool down);
    void ReleaseProToolsKeys();
    void EndSlider();

    bool active_ = false;
    std::int32_t pendingStep_ = 0;
    VNL_Driver_TargetWindowInfoArray targets_;
    const vnl::common::VNL_Driver_TargetWindowInfo* matchedTarget_ = nullptr;
    bool fcpxOrAvid_ = false;
    bool proTools_ = false;
    std::uint32_t lastKeypadIndex_;
};
