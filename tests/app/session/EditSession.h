#pragma once
// The application in a private session as a user edits with it: clicks
// through XTest where a mouse would click, presses and texts through AT-SPI
// as a screen reader gives them, elements found by their names, and the
// model as the preference file holds it (what a restart reads).

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "VNLCommon/VNL_KeyStrings.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNLArchiveReader.h"
#include "platform/x11/XTestEventSink.h"
#include "platform/prefs/FileDomain.h"
#include "tests/app/session/ApplicationSession.h"

namespace vnl::test {

class EditSession : public ApplicationSession {
  protected:
    // A click at the element's left end: a check box reacts only on its box
    // and its text, which start at its left edge; the widget may be far
    // wider.
    static void click(const ax::ElementPtr& element) {
        constexpr double kIntoTheBox = 8;
        constexpr events::ModifierFlags kNoModifiers = 0;
        const auto at = settledPosition(element);
        const auto size = element->size();
        ASSERT_TRUE(at && size);
        const events::Point box{at->x + std::min(kIntoTheBox, size->width / 2),
                                at->y + size->height / 2};
        x11::XTestEventSink mouse;
        mouse.mouseMove(box, kNoModifiers);
        mouse.mouseDown(box, kNoModifiers);
        mouse.mouseUp(box, kNoModifiers);
        mouse.sync();
    }

    // Where the element stands once its window has stopped moving. A window
    // the window manager is still placing, or one that moves itself once it
    // is framed, would take a click aimed at its last place somewhere else;
    // a user's eye follows the window, a loaded machine shows the move late.
    static std::optional<ax::Point> settledPosition(const ax::ElementPtr& element) {
        using namespace std::chrono_literals;
        constexpr auto kStillFor = 300ms;
        constexpr auto kLook = 50ms;
        constexpr auto kLimit = 10s;
        auto last = element->position();
        auto stillSince = std::chrono::steady_clock::now();
        const auto giveUp = stillSince + kLimit;
        while (std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(kLook);
            const auto now = element->position();
            if (now != last) {
                last = now;
                stillSince = std::chrono::steady_clock::now();
            } else if (now && std::chrono::steady_clock::now() - stillSince >= kStillFor) {
                break;
            }
        }
        return last;
    }

    // The first element of that title below `root`, whatever its role
    // (menu items have none of their own).
    static ax::ElementPtr findNamed(const ax::ElementPtr& root, const std::string& title) {
        auto children = root ? root->children() : std::nullopt;
        for (const auto& child : children ? *children : ax::ElementList{}) {
            if (child->title() == title) {
                return child;
            }
            if (auto below = findNamed(child, title)) {
                return below;
            }
        }
        return nullptr;
    }

    // The application's window holding an element of that title; none when
    // there is no such window now.
    ax::ElementPtr windowHolding(const std::string& title) {
        auto windows = ax_->windows(application_->pid());
        for (const auto& window : windows ? *windows : ax::ElementList{}) {
            if (findNamed(window, title)) {
                return window;
            }
        }
        return nullptr;
    }

    // Presses what `find` finds until `done` holds, as a screen reader
    // presses; false when it never does. The application answers a press
    // only once it has carried it out, and when that takes long (a window
    // opened on a busy machine) the bus stops waiting first: a press reported
    // as failed may well have been made. So after such a press its effect is
    // awaited before the element is found and pressed again; a press that
    // was answered is never repeated.
    static bool pressUntil(const std::function<ax::ElementPtr()>& find,
                           const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + kStartLimit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            const ax::ElementPtr element = find();
            if (element && element->press()) {
                return eventually(done, kSettle);
            }
            if (element && eventually(done, kSettle)) {
                return true;
            }
        }
        return true;
    }

    // Sets the text of what `find` finds, as a screen reader does, until it
    // reads back so (setting a text again does no harm).
    static bool typeInto(const std::function<ax::ElementPtr()>& find, const std::string& text) {
        const ax::Value typed{text};
        return eventually(
            [&] {
                const ax::ElementPtr field = find();
                return field && (field->value() == typed ||
                                 (field->setValue(text) && field->value() == typed));
            },
            kSettle);
    }

    // The model as the preference file holds it; none while there is none.
    static std::unique_ptr<app::TesselModelData> storedModel() {
        const auto domain = prefs::FileDomain::open(kPreferencesDomain);
        const auto stored = domain ? domain->value(common::VNL_Key_ModelData) : std::nullopt;
        if (!stored || !stored->dict()) {
            return nullptr;
        }
        return std::make_unique<app::TesselModelData>(
            app::VNLArchiveReader(*stored->dict(), common::VNL_Key_ModelData));
    }

    // Stores `model` as the application would before it starts.
    static void storeModel(const app::TesselModelData& model) {
        plist::Dict archive;
        model.writeTo(archive);
        ASSERT_TRUE(prefs::FileDomain::open(kPreferencesDomain)
                        ->setValue(common::VNL_Key_ModelData, plist::Value(std::move(archive))));
    }
};

}  // namespace vnl::test
