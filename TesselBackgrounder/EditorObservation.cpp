/*
 * Reads the selected clip's name and the playhead timecode from the front editor's accessibility
 * tree and tells the driver only changed values. Each Tick refreshes the version index from the
 * front application, which picks a row of element identifiers, then runs each observation that is
 * on while the editor is in front. The clip name comes from two static texts and the clip table,
 * tried one per tick in turn. A value becomes the last value only once its send succeeds, so a
 * failed send is retried on a later tick.
 */
#include "TesselBackgrounder/EditorObservation.h"

#include <array>

#include "TesselBackgrounder/AgentText.h"

using vnl::ax::Element;
using vnl::ax::Role;

namespace {

// Element identifiers per version index of the editor.
struct EditorIdentifiers {
    const char* timelineIndexToggle;  // a radio group holding the toggle; v2: the check box
    const char* clipTable;
    const char* timelineLayoutArea;
    const char* clipNameFirst;
    const char* clipNameSecond;
};

// The row index comes from VersionIndexFor, which yields only 0, 1 or 2, so it always fits these
// three rows.
constexpr std::array<EditorIdentifiers, 3> sFCPXAXIDsForVersions = {{
    {"_NS:59", "_NS:49", "_NS:99", "_NS:62", "_NS:433"},
    {"_NS:63", "_NS:49", "_NS:99", "_NS:62", "_NS:435"},
    {"_NS:159", "_NS:16", "_NS:16", "_NS:66", "_NS:66"},
}};

// From this version on the toggle is a check box of its own.
constexpr int kCheckBoxToggleVersion = 2;
// ... and a clip-table cell holds its name in a text field.
constexpr int kTextFieldCellVersion = 2;
constexpr std::string_view kVersion1Prefix = "10.2";
constexpr std::string_view kVersion2Prefix = "10.3";
constexpr std::string_view kPlayhead = "Playhead";

}  // namespace

EditorObservation::EditorObservation(Context context) : context_(std::move(context)) {}

int EditorObservation::VersionIndexFor(std::string_view shortVersion) {
    if (shortVersion.starts_with(kVersion1Prefix))
        return 1;
    if (shortVersion.starts_with(kVersion2Prefix))
        return 2;
    return 0;
}

bool EditorObservation::editorInFront() const {
    return context_.front.bundleId == kEditorBundleID;
}

void EditorObservation::Activate(bool activate, bool observeTimecode, bool observeClip) {
    // An empty version keeps the index found earlier.
    if (activate && !context_.front.shortVersion.empty())
        versionIndex_ = VersionIndexFor(context_.front.shortVersion);
    if (observeTimecode)
        ObserveFCPXTimelineTimecode();
    if (observeClip)
        ObserveFCPXClipSelectionChange();
}

void EditorObservation::ObserveFCPXClipSelectionChange() {
    lastClipName_.clear();
    observeClip_ = editorInFront();
    // Forgetting the row makes the current selection in the table be read again.
    lastClipRow_ = -1;
}

void EditorObservation::ObserveFCPXTimelineTimecode() {
    lastTimecode_.clear();
    observeTimecode_ = editorInFront();
}

void EditorObservation::Stop() {
    lastClipName_.clear();
    observeClip_ = false;
    observeTimecode_ = false;
}

void EditorObservation::Reset() {
    lastClipName_.clear();
}

void EditorObservation::Tick() {
    // Without a known front application, nothing is updated or read this tick.
    if (context_.front.bundleId.empty())
        return;
    // Whichever application is in front: its version is what a request of
    // the driver's is measured against.
    if (!context_.front.shortVersion.empty())
        versionIndex_ = VersionIndexFor(context_.front.shortVersion);
    if (!editorInFront() || !(observeClip_ || observeTimecode_))
        return;
    if (observeClip_)
        ObserveFCPXClipSelectionTask();
    if (observeTimecode_)
        ObserveFCPXTimelineTimecodeTask();
    // The visibility change is cleared only after both tasks, so it holds for the rest of the tick
    // in which it was seen.
    timelineIndexVisibilityChanged_ = false;
}

void EditorObservation::ObserveFCPXClipSelectionTask() {
    const auto& ids = sFCPXAXIDsForVersions[versionIndex_];
    // One source per tick: a missing text moves on to the next source.
    switch (clipSource_) {
        case ClipSource::FirstText:
        case ClipSource::SecondText: {
            bool first = clipSource_ == ClipSource::FirstText;
            auto text = context_.search.CopyElement(first ? ids.clipNameFirst : ids.clipNameSecond,
                                                    Role::StaticText);
            if (text)
                SetClipNameFromStaticTextElement(*text);
            else
                clipSource_ = first ? ClipSource::SecondText : ClipSource::Table;
            return;
        }
        case ClipSource::Table: {
            bool visible = IsTimelineIndexVisible();
            if (visible != timelineIndexVisible_) {
                timelineIndexVisible_ = visible;
                timelineIndexVisibilityChanged_ = true;
            }
            if (visible) {
                // When the index has just been shown or hidden, the old row is forgotten, so the
                // selected row is read even if its number did not change.
                if (timelineIndexVisibilityChanged_)
                    lastClipRow_ = -1;
                if (auto table = context_.search.CopyElement(ids.clipTable, Role::Table))
                    SetClipNameFromClipTableElement(*table);
            }
            clipSource_ = ClipSource::FirstText;
            return;
        }
    }
}

bool EditorObservation::IsTimelineIndexVisible() {
    const char* toggleID = sFCPXAXIDsForVersions[versionIndex_].timelineIndexToggle;
    vnl::ax::ElementPtr toggle;
    // From version 2 on, the toggle is looked up as a check box; earlier versions use CopyChild
    // with index 0 under the radio-group identifier.
    if (versionIndex_ >= kCheckBoxToggleVersion)
        toggle = context_.search.CopyElement(toggleID, Role::CheckBox);
    else
        toggle = context_.search.CopyChild(0, toggleID, Role::RadioGroup);
    if (!toggle)
        return false;
    auto value = toggle->value();
    const double* number = std::get_if<double>(&value);
    // Only a number counts, and only a nonzero one means shown; a missing element or any other
    // kind of value reads as hidden.
    return number != nullptr && *number != 0;
}

void EditorObservation::tellClipName(std::string name) {
    // A repeat of the last name told is not sent. The name is kept only when sendClipName
    // succeeds, so an unreachable driver gets it again next tick.
    if (name == lastClipName_)
        return;
    if (context_.sendClipName(name))
        lastClipName_ = std::move(name);
}

void EditorObservation::SetClipNameFromStaticTextElement(Element& text) {
    auto value = VNL_C_AXUtils::CopyStringValueForElement(text);
    // An empty or unreadable text is told as kNoClipSelected, so the driver hears when the
    // selection is cleared.
    if (value && !value->empty())
        tellClipName(agent_text::CutToUtf8Boundary(*value, kMaxClipNameBytes));
    else
        tellClipName(std::string(kNoClipSelected));
}

void EditorObservation::SetClipNameFromClipTableElement(Element& table) {
    auto rows = table.selectedRows();
    if (!rows || rows->empty())
        return;
    auto row = rows->front()->rowIndex();
    if (!row || *row == lastClipRow_)
        return;
    // The row is remembered before its cells are read. A row whose name cannot be read is
    // therefore not tried again until the selection moves or the index visibility changes.
    lastClipRow_ = *row;
    auto cells = rows->front()->children();
    if (!cells || cells->empty())
        return;
    vnl::ax::ElementPtr nameHolder = cells->front();
    if (versionIndex_ >= kTextFieldCellVersion) {
        auto parts = nameHolder->children();
        nameHolder = parts ? VNL_C_AXUtils::CopySibling(*parts, Role::TextField) : nullptr;
        if (!nameHolder)
            return;
    }
    auto name = VNL_C_AXUtils::CopyStringValueForElement(*nameHolder);
    if (!name)
        return;
    tellClipName(agent_text::CutToUtf8Boundary(*name, kMaxClipNameBytes));
}

void EditorObservation::ObserveFCPXTimelineTimecodeTask() {
    const auto& ids = sFCPXAXIDsForVersions[versionIndex_];
    auto area = context_.search.CopyElement(ids.timelineLayoutArea, Role::LayoutArea);
    auto children = area ? area->children() : std::nullopt;
    if (!children)
        return;
    // The playhead is the child of the layout area with the role value indicator and the
    // description kPlayhead.
    auto playhead = VNL_C_AXUtils::CopySibling(*children, Role::ValueIndicator, kPlayhead);
    auto timecode =
        playhead ? VNL_C_AXUtils::CopyValueDescriptionForElement(*playhead) : std::nullopt;
    // The full timecode is compared and stored, while only the truncated text is sent, so a change
    // beyond the cut still counts as new.
    if (!timecode || *timecode == lastTimecode_)
        return;
    if (context_.sendTimecode(agent_text::CutToUtf8Boundary(*timecode, kMaxTimecodeBytes)))
        lastTimecode_ = std::move(*timecode);
}
