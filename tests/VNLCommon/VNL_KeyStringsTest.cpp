#include "VNLCommon/VNL_KeyStrings.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vnl::common {
namespace {

TEST(VNL_KeyStringsTest, KeysThatDifferFromTheUsualPattern) {
    // A four-way control's colour and a multi-colour button's on colour share a key.
    EXPECT_STREQ(VNL_Key_Color, "VNLColor");
    EXPECT_STREQ(VNL_Key_OnColor, "VNLColor");
    // Change messages carry the action under a key without "L"; stored controls with it.
    EXPECT_STREQ(VNL_Key_ActionObject, "VNActionObject");
    EXPECT_STREQ(VNL_Key_Action, "VNLAction");
    EXPECT_STREQ(VNL_Key_Width, "Width");
    EXPECT_STREQ(VNL_Key_BuiltInCommandMode, "Mode");
    EXPECT_STREQ(VNL_Key_Mode, "VNLMode");
    EXPECT_STREQ(NL_Key_TesselKyLCDButtonList, VNL_Key_MarigoldLCDButtonList);
    EXPECT_STREQ(NL_Key_TesselKyLCDButtonDisplayList, "VNLLCDBtnDsplList");
}

}  // namespace
}  // namespace vnl::common
