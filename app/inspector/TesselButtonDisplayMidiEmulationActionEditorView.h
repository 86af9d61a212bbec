#pragma once
// The label pane of an LCD button: whether the button shows nothing, a
// native-MIDI label, or a label naming the keyset's emulated host (offered
// only while the keyset emulates one).

#include <QButtonGroup>
#include <cstdint>

#include "app/inspector/VNLActionEditorView.h"

namespace vnl::inspector {

class TesselButtonDisplayMidiEmulationActionEditorView : public VNLActionEditorView {
    Q_OBJECT

  public:
    static constexpr int kMidiTypeMatrixTag = 0;
    static constexpr std::uint64_t kNone = 0;
    static constexpr std::uint64_t kNativeMIDI = 1;
    static constexpr std::uint64_t kEmulatedHost = 2;

    explicit TesselButtonDisplayMidiEmulationActionEditorView(InspectorController& inspector,
                                                              QWidget* parent = nullptr);

    std::int64_t actionType() const override;
    void updateActionWithDataFromSender(int tag) override;
    void updateForNewAction() override;
    void handleEmulationModeChange();

    QButtonGroup* midiTypeMatrix() const { return midiTypeMatrix_; }
    std::uint64_t mode() const { return mode_; }

  private:
    void showEmulatedHostCell(bool shown);
    void selectCell(std::uint64_t mode);

    QButtonGroup* midiTypeMatrix_;
    std::uint64_t mode_ = kNone;
    shell::NotificationCenter::Observation emulationObservation_;
};

}  // namespace vnl::inspector
