// What the surface reads from the model: display texts by function kind and
// layer, which user-name changes reach which display, ring and LCD-button
// colours, and nothing for places the layer does not hold.

#include <gtest/gtest.h>

#include "VNLCommon/ControlGroups.h"
#include "app/model/TesselModelData.h"
#include "app/model/Tessel_Constant_Server.h"
#include "app/model/VNL4WayControl.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLLCDDisplayButtonNameAction.h"
#include "app/model/VNLLCDDisplayEncoderNameAction.h"
#include "app/model/VNLLCDDisplayTextAction.h"
#include "app/model/VNLLayer.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "app/windows/SurfaceModel.h"

namespace vnl::surface {
namespace {

using common::ControlGroup;
using common::DisplayGroup;

// Turns a control group into the numeric group index that DataAddress uses.
constexpr std::int64_t group(ControlGroup g) {
    return common::Index(g);
}
// Does the same for display groups, so addresses can be written by name.
constexpr std::int64_t group(DisplayGroup g) {
    return common::Index(g);
}

// The right LCD's lines name the five right encoders, the left LCD's the
// left encoders 1 to 3.
constexpr app::DataAddress kRightLine1{group(DisplayGroup::MainLCD), 0};
constexpr app::DataAddress kLeftLine1{group(DisplayGroup::MainLCD), 2};

class SurfaceModelTest : public ::testing::Test {
  protected:
    app::TesselModelData model;
    app::Tessel_Constant_Server server;
    // SurfaceModel gets the model through a callback that returns &model, so it reads the model's
    // current state on every query. model is declared above surface, so it is built first.
    SurfaceModel surface{[this] { return &model; }, server};

    app::VNLLayer& layer(std::int64_t index) {
        return *model.keysetAtIndex(0)->layerAtIndex(index);
    }

    void showEncoderNames(std::int64_t layerIndex, app::DataAddress at) {
        // Sets the display's action in the given layer, whichever layer is selected.
        app::VNLControl* display = layer(layerIndex).displayAt(at.group, at.index);
        display->setAction(std::make_unique<app::VNLLCDDisplayEncoderNameAction>(display));
    }

    void showText(std::int64_t layerIndex, app::DataAddress at, const char* text) {
        app::VNLControl* display = layer(layerIndex).displayAt(at.group, at.index);
        display->setAction(std::make_unique<app::VNLLCDDisplayTextAction>(display, text));
    }
};

TEST_F(SurfaceModelTest, DisplayViewsShowTheirFunctionsTextOfTheSelectedLayer) {
    // No action is set yet, so the view has no text at all.
    EXPECT_FALSE(surface.displayViewText(kRightLine1));
    showEncoderNames(0, kRightLine1);
    layer(0).controlAt(group(ControlGroup::RightEncoders), 0)->setUserName("Gain");
    const auto names = surface.displayViewText(kRightLine1);
    ASSERT_TRUE(names);
    // The name is padded into its slot, so the first five characters are the name and a space.
    EXPECT_EQ(names->substr(0, 5), "Gain ");

    showText(1, kRightLine1, "HELLO");
    // The text went into layer 1 while layer 0 is selected, so the view still shows layer 0's
    // line.
    EXPECT_NE(surface.displayViewText(kRightLine1), "HELLO");
    model.setSelectedLayerIndex(1);
    EXPECT_EQ(surface.displayViewText(kRightLine1), "HELLO");
    EXPECT_EQ(surface.displayMatrixText(kRightLine1), "HELLO");

    // A line of button names is a function the views do not draw.
    app::VNLControl* left = layer(1).displayAt(kLeftLine1.group, kLeftLine1.index);
    left->setAction(std::make_unique<app::VNLLCDDisplayButtonNameAction>(left));
    // The button-name action gives the view no text and marks the line as not following its
    // function, while the encoder-name line does follow its function.
    EXPECT_FALSE(surface.displayViewText(kLeftLine1));
    EXPECT_FALSE(surface.displayViewFollowsFunction(kLeftLine1));
    EXPECT_TRUE(surface.displayViewFollowsFunction(kRightLine1));

    // Places the layer does not hold give nothing rather than a neighbour.
    EXPECT_FALSE(surface.displayViewText({group(DisplayGroup::MainLCD), 6}));
    EXPECT_EQ(surface.displayMatrixText({group(DisplayGroup::MainLCD), 6}), "");
    EXPECT_EQ(surface.control({group(ControlGroup::MKeys), 5}), nullptr);
}

TEST_F(SurfaceModelTest, UserNamesReachTheLinesThatNameTheirControls) {
    const std::int64_t right = group(ControlGroup::RightEncoders);
    const std::int64_t leftEncoders = group(ControlGroup::LeftEncoders);
    struct Case {
        std::int64_t layer;
        app::DataAddress control;
        app::DataAddress display;
        bool view;
        bool matrix;
    };
    const Case cases[] = {
        {0, {right, 3}, kRightLine1, true, true},
        // Another layer: views draw the selected layer only; matrices refresh
        // the whole keyset.
        {2, {right, 3}, kRightLine1, false, true},
        {0, {leftEncoders, 0}, kRightLine1, false, false},
        {0, {leftEncoders, 0}, kLeftLine1, true, true},
        {0, {leftEncoders, 3}, kLeftLine1, false, false},
    };
    // Both lines name encoders on layers 0 and 2; layer 1 is left without actions.
    for (const std::int64_t index : {0, 2}) {
        showEncoderNames(index, kRightLine1);
        showEncoderNames(index, kLeftLine1);
    }
    // The view and the matrix cell are checked separately for each row, because they differ for
    // layers that are not selected.
    for (const Case& c : cases) {
        const app::VNLControl& changed =
            *layer(c.layer).controlAt(c.control.group, c.control.index);
        EXPECT_EQ(surface.userNameReachesView(changed, c.display), c.view)
            << c.layer << " " << c.control.group << "/" << c.control.index;
        // Only has_value is checked here: whether the cell is refreshed at all. The text itself is
        // checked below.
        EXPECT_EQ(surface.userNameTextForMatrixCell(changed, c.display).has_value(), c.matrix)
            << c.layer << " " << c.control.group << "/" << c.control.index;
    }

    app::VNLControl& encoder = *layer(0).controlAt(right, 0);
    encoder.setUserName("Gain");
    const auto text = surface.userNameTextForMatrixCell(encoder, kRightLine1);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->substr(0, 4), "Gain");
}

TEST_F(SurfaceModelTest, ColoursOfRingsAndLcdButtons) {
    auto& ball =
        dynamic_cast<app::VNL4WayControl&>(*layer(0).controlAt(group(ControlGroup::Trackballs), 1));
    ball.setOnColor(3);
    // Trackball 1's on colour is its ring colour; index 3 gives nothing.
    EXPECT_EQ(surface.ringColor(1), 3);
    EXPECT_FALSE(surface.ringColor(3));

    auto& button = dynamic_cast<app::VNLMultiColorButtonControl&>(
        *layer(0).controlAt(group(ControlGroup::KDWLCDButtons), 2));
    button.setOnColor(0x0C);
    button.setOffColor(0x03);
    const auto colors = surface.lcdColors({group(ControlGroup::KDWLCDButtons), 2});
    ASSERT_TRUE(colors);
    EXPECT_EQ(colors->on, 0x0C);
    EXPECT_EQ(colors->off, 0x03);
    // M keys are not multi-colour buttons, so they have no colours.
    EXPECT_FALSE(surface.lcdColors({group(ControlGroup::MKeys), 0}));

    // Palette order: full red first, green and blue counting up in blocks of 16.
    EXPECT_EQ(SurfaceModel::lcdButtonPicture(true, 0x30), "kdw_lcd_on_0.png");
    EXPECT_EQ(SurfaceModel::lcdButtonPicture(false, 0x3F), "kdw_lcd_off_15.png");
    // The 0x100 bit is ignored, so the picture is the same as for 0x30.
    EXPECT_EQ(SurfaceModel::lcdButtonPicture(true, 0x100 | 0x30), "kdw_lcd_on_0.png");
}

}  // namespace
}  // namespace vnl::surface
