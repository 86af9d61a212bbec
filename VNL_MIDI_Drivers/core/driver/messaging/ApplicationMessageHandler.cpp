/*
 * Applies messages from the application to the driver model. Code messages set the Tessel Ky banks
 * or a keyset's options. Payload messages carry an XML property list whose dictionary names a
 * keyset, and sometimes a layer, and holds archived data for that keyset's groups or for its LCD
 * buttons and displays. Every handler first gets the model by dynamic_cast and does nothing when
 * the cast fails. Unreadable payloads and missing keysets or layers are logged at a limited rate;
 * missing keys lead to a quiet return.
 */
#include "VNL_MIDI_Drivers/core/driver/messaging/ApplicationMessageHandler.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverDisplayControl.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverLayer.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"
#include "platform/plist/Xml.h"

namespace {

using vnl::common::ControlGroup;
using vnl::common::DisplayGroup;
namespace message = vnl::common::message;

// A whole number written as decimal text, nothing else.
std::optional<std::uint32_t> DecimalIndex(const std::string& text) {
    // from_chars skips no whitespace and takes no sign for an unsigned type, so " 7", "-1", "7a"
    // and values that overflow are all refused, while "07" gives 7.
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<vnl::plist::Dict> PayloadDictionary(std::span<const std::uint8_t> data,
                                                  const char* handler) {
    auto parsed = vnl::plist::readXml(
        std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!parsed.ok()) {
        VNL_LOG_LIMITED(LOG_INFO, "%s: the payload is no property list (line %d: %s)", handler,
                        parsed.error().line, parsed.error().reason.c_str());
        return std::nullopt;
    }
    // The root of the list must be a dictionary; an array or a string at the root is logged and
    // refused.
    const vnl::plist::Dict* dictionary = parsed.value().dict();
    if (!dictionary) {
        VNL_LOG_LIMITED(LOG_INFO, "%s: the payload is no dictionary", handler);
        return std::nullopt;
    }
    return *dictionary;
}

// Bundles the parsed dictionary, the model by reference, and the keyset index as read, which may
// be negative; handlers cast it to unsigned.
struct KeysetPayload {
    vnl::plist::Dict dictionary;
    Tessel_DriverModelData& model;
    std::int32_t keysetIndex;
};

// Where the payload handlers start: the payload's dictionary, the model it
// changes and the keyset it names; nullopt when one of them is missing (a
// payload that cannot be read is logged).
std::optional<KeysetPayload> ReadKeysetPayload(std::span<const std::uint8_t> data,
                                               Tessel_DriverModelData* model,
                                               const char* handler) {
    auto dictionary = PayloadDictionary(data, handler);
    // A missing model returns without a log, unlike an unreadable payload.
    if (!dictionary || !model) {
        return std::nullopt;
    }
    VNL_LOG_LIMITED(LOG_DEBUG, "%s CFDictionaryGetValueIfPresent (VNL_Key_KeysetIndex)\n",
                    handler);
    const auto index = dictionary->int32(vnl::common::VNL_Key_KeysetIndex);
    if (!index) {
        return std::nullopt;
    }
    return KeysetPayload{std::move(*dictionary), *model, *index};
}

}  // namespace

ApplicationMessageHandler::ApplicationMessageHandler(DriverContext& context) : context_(context) {}

Tessel_DriverModelData* ApplicationMessageHandler::Model() const {
    // Null when the context has no model data or its model is some other type.
    return dynamic_cast<Tessel_DriverModelData*>(context_.ModelData());
}

void ApplicationMessageHandler::HandleTesselKyMessage(std::uint32_t code, std::uint32_t value) {
    Tessel_DriverModelData* model = Model();
    if (!model) {
        return;
    }
    // Codes other than these three are ignored.
    if (code == message::kTesselKyBank) {
        model->SetTesselKyBank(value);
    } else if (code == message::kTesselKyParameterBank) {
        // Only the parameter bank is wrapped: a value equal to kTesselKyParameterBanks becomes 0.
        // The other two banks are passed on unchanged.
        model->SetTesselKyParamBank(value % Tessel_DriverKeyset::kTesselKyParameterBanks);
    } else if (code == message::kTesselKyActionBank) {
        model->SetTesselKyActionBank(value);
    }
}

void ApplicationMessageHandler::HandleUpdateTesselKyGroups(std::span<const std::uint8_t> data) {
    constexpr char kHandler[] = "HandleUpdateTesselKyGroups";
    const auto payload = ReadKeysetPayload(data, Model(), kHandler);
    if (!payload) {
        return;
    }
    // A keyset that exists but is no Tessel_DriverKeyset is logged just like a missing one.
    auto* keyset = dynamic_cast<Tessel_DriverKeyset*>(
        payload->model.KeysetAt(static_cast<std::uint32_t>(payload->keysetIndex)));
    if (!keyset) {
        VNL_LOG_LIMITED(LOG_INFO, "%s: there is no keyset %d", kHandler, payload->keysetIndex);
        return;
    }
    VNL_LOG_LIMITED(LOG_DEBUG, "%s CFDictionaryGetValueIfPresent (VNL_Key_TesselKyButtonGroups)\n",
                    kHandler);
    const vnl::plist::Array* groups =
        payload->dictionary.array(vnl::common::VNL_Key_TesselKyButtonGroups);
    // An empty list is the keyset without groups: its last group was deleted.
    if (groups) {
        // When the key is absent, the keyset's groups are left as they were.
        keyset->UpdateTesselKyGroupsFromArchive(*groups);
    }
}

void ApplicationMessageHandler::HandleUpdateTesselLCDButtonsAndDisplays(
    std::span<const std::uint8_t> data) {
    constexpr char kHandler[] = "HandleUpdateTesselLCDButtonsAndDisplays";
    const auto payload = ReadKeysetPayload(data, Model(), kHandler);
    if (!payload) {
        return;
    }
    const vnl::plist::Dict* dictionary = &payload->dictionary;
    const std::int32_t keysetIndex = payload->keysetIndex;
    VNL_LOG_LIMITED(LOG_DEBUG, "%s CFDictionaryGetValueIfPresent (VNL_Key_LayerIndex)\n", kHandler);
    const auto layerIndex = dictionary->int32(vnl::common::VNL_Key_LayerIndex);
    VNL_LOG_LIMITED(LOG_DEBUG, "%s CFDictionaryGetValueIfPresent (NL_Key_TesselKyLCDButtonList)\n",
                    kHandler);
    const vnl::plist::Dict* buttons = dictionary->dict(vnl::common::NL_Key_TesselKyLCDButtonList);
    VNL_LOG_LIMITED(LOG_DEBUG,
                    "%s CFDictionaryGetValueIfPresent (NL_Key_TesselKyLCDButtonDisplayList)\n",
                    kHandler);
    const vnl::plist::Dict* displays =
        dictionary->dict(vnl::common::NL_Key_TesselKyLCDButtonDisplayList);
    // All three keys are needed; when any one is missing, the handler returns without logging.
    if (!layerIndex || !buttons || !displays) {
        return;
    }
    VNL_DriverKeyset* keyset = payload->model.KeysetAt(static_cast<std::uint32_t>(keysetIndex));
    // A missing keyset leaves layer null, so the single log below covers both a missing keyset and
    // a missing layer.
    VNL_DriverLayer* layer =
        keyset ? keyset->LayerAt(static_cast<std::uint32_t>(*layerIndex)) : nullptr;
    if (!layer) {
        VNL_LOG_LIMITED(LOG_INFO, "%s: there is no layer %d of keyset %d", kHandler, *layerIndex,
                        keysetIndex);
        return;
    }
    // Keys are button numbers written as decimal text; each entry updates the control and the
    // display of that number in the KyLCDButtons group.
    for (const auto& [key, value] : *buttons) {
        const auto button = DecimalIndex(key);
        if (!button || *button >= vnl::common::kMaxPerGroup) {
            VNL_LOG_LIMITED(LOG_INFO, "%s: \"%s\" is no LCD button number; ignored", kHandler,
                            key.c_str());
            continue;
        }
        const vnl::plist::Dict* controlDictionary = value.dict();
        VNL_DriverControl* control =
            layer->ControlAt(vnl::common::Index(ControlGroup::KyLCDButtons), *button);
        if (control && controlDictionary) {
            control->ReadFromArchive(*controlDictionary);
        }
        // The display is looked up by the same key text, so the key "07" finds button 7 but only a
        // display entry also keyed "07".
        const vnl::plist::Dict* displayDictionary = displays->dict(key);
        VNL_DriverDisplayControl* display =
            layer->DisplayAt(vnl::common::Index(DisplayGroup::KyLCDButtons), *button);
        // The control and the display are read independently; an entry with no matching display
        // updates the control alone.
        if (display && displayDictionary) {
            display->ReadFromArchive(*displayDictionary);
        }
    }
}

void ApplicationMessageHandler::HandleReverseRBButtons(std::uint32_t keysetIndex, bool reversed) {
    // Does nothing when there is no model.
    if (Tessel_DriverModelData* model = Model()) {
        model->SetReverseRandBButtonsForKeysetAt(keysetIndex, reversed);
    }
}

void ApplicationMessageHandler::HandleChangeAppEthernetPort(std::uint32_t keysetIndex,
                                                            std::int32_t port) {
    Tessel_DriverModelData* model = Model();
    if (model == nullptr) {
        return;
    }
    // The model is changed first; the server is told only when the keyset exists and a messenger
    // is present, so without a messenger the model changes and the server is not informed.
    model->SetEthernetPortForKeysetAt(keysetIndex, port);
    const VNL_DriverKeyset* keyset = model->KeysetAt(keysetIndex);
    if (keyset && context_.Messenger()) {
        context_.Messenger()->SendAppPortMessageToServer(keyset->TargetID(), port);
    }
}
