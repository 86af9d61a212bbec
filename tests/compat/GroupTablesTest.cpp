// The driver's layer and the configuration application's layout service
// describe one surface: every control and display the application offers must
// be one the driver builds, at the same address. Each program's own tests
// check its own names; this checks that the two tables agree.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverLayer.h"
#include "app/model/Tessel_Constant_Server.h"
#include "tests/VNL_MIDI_Drivers/ModelTestBench.h"

namespace {

using vnl::common::ControlGroup;
using Server = vnl::app::Tessel_Constant_Server;

// The groups in which the driver builds more controls than the application
// shows: the sixth right encoder, and the second half of group 23, which the
// application offers only for the eight KDW LCD buttons it draws.
const std::set<ControlGroup> kDriverBuildsMore{ControlGroup::RightEncoders,
                                               ControlGroup::KDWLCDButtons};

class GroupTables : public vnl::driver_tests::ModelBench {
  protected:
    Tessel_DriverLayer layer{owner(), nullptr, 0};
    Server server;
};

TEST_F(GroupTables, TheApplicationsControlGroupsAreTheDriversGroups) {
    ASSERT_EQ(layer.GroupCount(), vnl::common::kControlGroupCount);
    for (std::uint32_t g = 0; g < vnl::common::kControlGroupCount; ++g) {
        const auto group = static_cast<ControlGroup>(g);
        SCOPED_TRACE("control group " + std::to_string(g));
        const auto shown = server.numberOfControlsInGroup(g);
        const auto built = static_cast<Server::Index>(layer.ControlCountInGroup(g));
        ASSERT_GT(shown, 0);
        if (kDriverBuildsMore.contains(group)) {
            EXPECT_LT(shown, built);
        } else {
            EXPECT_EQ(shown, built);
        }
    }
    EXPECT_EQ(server.numberOfControlsInGroup(vnl::common::kControlGroupCount), 0);
}

TEST_F(GroupTables, TheApplicationsDisplayGroupsAreTheDriversGroups) {
    ASSERT_EQ(layer.DisplayGroupCount(), vnl::common::kDisplayGroupCount);
    for (std::uint32_t g = 0; g < vnl::common::kDisplayGroupCount; ++g) {
        SCOPED_TRACE("display group " + std::to_string(g));
        EXPECT_EQ(server.numberOfDisplaysInGroup(g),
                  static_cast<Server::Index>(layer.DisplayCountInGroup(g)));
    }
    EXPECT_EQ(server.numberOfDisplaysInGroup(vnl::common::kDisplayGroupCount), 0);
}

}  // namespace
