#pragma once
// Watches the video editor "com.apple.FinalCut" while it is in front and
// tells the driver the name of the selected clip and the playhead's
// timecode whenever they change. The driver switches each observation on
// and off; the agent's timer runs the readings (Tick).
//
// The editor publishes neither value: both are read from its accessibility
// tree through element identifiers that differ between its versions (the
// version index, 0 to 2, picks the row of identifiers).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "TesselBackgrounder/VNL_C_AXUtils.h"
#include "VNLCommon/MessageTable.h"
#include "platform/workspace/AppIdentity.h"

class EditorObservation {
  public:
    struct Context {
        VNL_C_AXUtils& search;
        const vnl::workspace::AppIdentity& front;
        // Each returns whether the driver was reached; a value counts as
        // told only then.
        std::function<bool(std::string_view clipName)> sendClipName;
        std::function<bool(std::string_view timecode)> sendTimecode;
    };

    static constexpr std::string_view kEditorBundleID = "com.apple.FinalCut";
    static constexpr std::string_view kNoClipSelected = "no clip selected";
    // Longest texts the driver takes, without their terminating zero.
    static constexpr std::size_t kMaxClipNameBytes = vnl::common::kMaxClipNameSize - 1;
    static constexpr std::size_t kMaxTimecodeBytes = vnl::common::kMaxTimecodeSize - 1;

    explicit EditorObservation(Context context);

    // 'VAcF': with activate set, takes the version index from the front
    // application's version; then starts the observations asked for.
    void Activate(bool activate, bool observeTimecode, bool observeClip);
    void ObserveFCPXClipSelectionChange();  // 'VObE'
    void ObserveFCPXTimelineTimecode();     // 'VObT'
    void Stop();                            // 'VStO'
    void Reset();                           // 'VXRs': the next reading is told again

    // One timer tick: follows the front application's version, and while the
    // editor is in front runs the observations that are on.
    void Tick();

    int versionIndex() const { return versionIndex_; }
    bool observingClip() const { return observeClip_; }
    bool observingTimecode() const { return observeTimecode_; }

    // "10.2..." gives 1, "10.3..." 2, anything else 0.
    static int VersionIndexFor(std::string_view shortVersion);

  private:
    enum class ClipSource { FirstText, SecondText, Table };

    bool editorInFront() const;
    void ObserveFCPXClipSelectionTask();
    void ObserveFCPXTimelineTimecodeTask();
    bool IsTimelineIndexVisible();
    void SetClipNameFromStaticTextElement(vnl::ax::Element& text);
    void SetClipNameFromClipTableElement(vnl::ax::Element& table);
    void tellClipName(std::string name);

    Context context_;
    bool observeClip_ = false;
    bool observeTimecode_ = false;
    bool timelineIndexVisible_ = false;
    bool timelineIndexVisibilityChanged_ = false;
    std::int64_t lastClipRow_ = -1;
    std::string lastTimecode_;
    std::string lastClipName_;
    int versionIndex_ = 0;
    ClipSource clipSource_ = ClipSource::FirstText;
};
