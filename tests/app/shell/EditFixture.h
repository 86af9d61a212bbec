#pragma once
// The controller started against the fake driver port, with helpers to read
// the property-list messages it sends and an action container standing in
// for the inspector's.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VNLCommon/MessageCodes.h"
#include "app/model/VNLActionContainer.h"
#include "platform/plist/Xml.h"
#include "tests/app/shell/ShellFixture.h"

namespace vnl::shell::test {

class EditFixture : public ShellFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(driver.open());
        driver.setConnected(true);
        start();
        controller->setEditedActionContainer(&container);
        driver.clear();
    }

    // The dictionaries of the property-list messages of a code, in order.
    std::vector<plist::Dict> sent(std::uint32_t code) const {
        std::vector<plist::Dict> dicts;
        for (const auto& message : driver.messagesWithCode(code)) {
            const std::string_view text(reinterpret_cast<const char*>(message.payload.data()),
                                        message.payload.size());
            auto read = plist::readXml(text);
            dicts.push_back(read && read.value().dict() ? *read.value().dict() : plist::Dict{});
        }
        return dicts;
    }

    // Waits for the n-th message of the code and gives its dictionary.
    plist::Dict waitForSent(std::uint32_t code, std::size_t n) {
        EXPECT_TRUE(driver.waitFor(code, n)) << "message " << n;
        const auto all = sent(code);
        return all.size() >= n ? all[n - 1] : plist::Dict{};
    }

    // Posts an edit as the inspector does.
    template <NotificationType N>
    void post(const N& edit) {
        notifications.post(edit, this);
    }

    // Selects the control at a data address as a touch on the unit does.
    void selectData(std::uint32_t group, std::uint32_t index) {
        controller->hardwareControlChangeForGroup(group, index, 0, 1);
    }

    app::VNLActionContainer container;
};

}  // namespace vnl::shell::test
