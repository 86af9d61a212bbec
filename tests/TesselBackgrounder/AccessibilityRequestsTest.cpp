// Every accessibility request against an in-memory element tree: one table of
// (request, tree) -> reply or no reply, then what the commands did.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "TesselBackgrounder/AccessibilityRequests.h"
#include "platform/ax/DeadlineScope.h"
#include "platform/ax/MemoryAccessibility.h"
#include "platform/events/RecordingEventSink.h"
#include "platform/log/Log.h"
#include "platform/workspace/FakeWorkspace.h"

namespace {

using namespace std::chrono_literals;
using vnl::ax::MemoryElement;
using vnl::ax::Role;
using Requests = AccessibilityRequests;

constexpr pid_t kEditorPid = 4242;

std::string show(const std::optional<std::int32_t>& v) {
    return v ? std::to_string(*v) : "none";
}
std::string show(const std::optional<std::uint32_t>& v) {
    return v ? std::to_string(*v) : "none";
}
std::string show(const std::optional<Requests::SPointSpec>& p) {
    return p ? "(" + std::to_string(p->x) + "," + std::to_string(p->y) + ")" : "none";
}
std::string frame(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    std::ostringstream out;
    out << "(" << x << "," << y << " " << width << "x" << height << ")";
    return out.str();
}
std::string show(const std::optional<Requests::SPointSizeSpec>& f) {
    return f ? frame(f->x, f->y, f->width, f->height) : "none";
}
std::string show(const std::optional<Requests::STargetPointSizeSpec>& m) {
    return m ? std::to_string(m->index) + " " + frame(m->x, m->y, m->width, m->height) : "none";
}
Requests::TargetWindowInfo target(std::string name, std::string alternative = {}) {
    Requests::TargetWindowInfo info;
    info.name = std::move(name);
    info.hasAlternative = !alternative.empty();
    info.alternativeName = std::move(alternative);
    return info;
}

// A front application with three windows; the first holds the controls.
class AccessibilityRequestsTest : public ::testing::Test {
  protected:
    AccessibilityRequestsTest() {
        front_.pid = kEditorPid;
        front_.bundleId = "com.example.editor";
        dataHome_ =
            std::filesystem::temp_directory_path() / ("vnl-agent-ax-" + std::to_string(getpid()));
        std::filesystem::create_directories(dataHome_ / "Varnel");
        setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
        buildTree();
    }
    ~AccessibilityRequestsTest() override { std::filesystem::remove_all(dataHome_); }

    void buildTree() {
        main_ = ax_.addWindow(kEditorPid, "Viewer: Main", {10, 20}, {640, 480});
        auto group = main_->add(Role::Group);
        button_ = group->add(Role::Button, "_NS:5");
        button_->attributes.value = 1.0;
        button_->attributes.position = vnl::ax::Point{100.9, 200.2};
        field_ = group->add(Role::TextField, "_NS:6");
        field_->attributes.value = std::string("  -42xyz");
        search_ = group->add(Role::TextField, "_NS:59");
        search_->attributes.subrole = vnl::ax::Subrole::SearchField;
        search_->attributes.value = std::string("3");
        radios_ = group->add(Role::RadioGroup, "_NS:7");
        for (double on : {0.0, 1.0, 0.0})
            radios_->add(Role::RadioButton)->attributes.value = on;
        auto silent = group->add(Role::RadioGroup, "_NS:8");
        silent->add(Role::RadioButton)->attributes.value = std::string("1");
        silent->add(Role::RadioButton);
        auto scroll = group->add(Role::ScrollArea);
        scroll->add(Role::CheckBox, "_NS:9")->attributes.value = 0.0;
        scroll->add(Role::TextField, "_NS:4294967295")->attributes.value = std::string("7");
        auto inner = group->add(Role::Group);
        inner->attributes.position = vnl::ax::Point{5, 6};
        inner->add(Role::Button, "_NS:10");
        main_->add(Role::Toolbar)->add(Role::Button, "_NS:11");
        main_->add(Role::TabGroup)->add(Role::Button, "_NS:12");
        main_->add(Role::StaticText, "_NS:13")->attributes.value = std::string("label");
        main_->add(Role::Button, "_NS:128")->attributes.position = vnl::ax::Point{50, 60};
        main_->add(Role::Button, "_NS:127")->attributes.position = vnl::ax::Point{50, 60};
        main_->add(Role::TextField, "_NS:14")->attributes.value = std::string("99999999999");
        main_->add(Role::Slider, "_NS:15");
        main_->add(Role::Button, "_NS:16")->attributes.value = 4.0e12;
        timeline_ = ax_.addWindow(kEditorPid, "Timeline", {0, 500}, {1280, 300});
        canvas_ = ax_.addWindow(kEditorPid, "Canvas", {700, 20}, {400.7, 300.2});
    }

    void writeLanguage(const std::string& code, const std::string& entries) {
        std::ofstream(dataHome_ / "Varnel" / (code + ".plist"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            << entries << "</dict></plist>\n";
    }

    vnl::runloop::ManualClock clock_;
    vnl::ax::MemoryAccessibility ax_{clock_};
    vnl::workspace::AppIdentity front_;
    AgentLanguage language_;
    int versionIndex_ = 0;
    VNL_C_AXUtils search_utils_{{&ax_, front_}};
    Requests requests_{{search_utils_, front_, language_, [this] { return versionIndex_; }}};
    std::filesystem::path dataHome_;
    std::shared_ptr<MemoryElement> main_, timeline_, canvas_, button_, field_, search_, radios_;
};

struct Case {
    const char* what;
    std::function<std::string(Requests&)> request;
    const char* reply;
};

TEST_F(AccessibilityRequestsTest, AnswersOnlyWhatItFinds) {
    const Case cases[] = {
        {"value of a button", [](Requests& r) { return show(r.GetValueOfElementWithID("_NS:5")); },
         "1"},
        {"value that is text reads 0",
         [](Requests& r) { return show(r.GetValueOfElementWithID("_NS:6")); }, "0"},
        {"value too large for 32 bits",
         [](Requests& r) { return show(r.GetValueOfElementWithID("_NS:16")); }, "none"},
        {"not found", [](Requests& r) { return show(r.GetValueOfElementWithID("_NS:99")); },
         "none"},
        {"wrong role for the search",
         [](Requests& r) { return show(r.GetValueOfElementWithID("_NS:13")); }, "none"},
        {"slider is not among the searched roles",
         [](Requests& r) { return show(r.GetValueOfElementWithID("_NS:15")); }, "none"},
        {"search field excluded",
         [](Requests& r) { return show(r.GetStringValueOfElementWithID("_NS:59")); }, "none"},
        {"inside a toolbar", [](Requests& r) { return show(r.GetValueOfElementWithID("_NS:11")); },
         "none"},
        {"inside a tab group",
         [](Requests& r) { return show(r.GetValueOfElementWithID("_NS:12")); }, "none"},
        {"inside a scroll area",
         [](Requests& r) { return show(r.GetValueOfElementWithID("_NS:9")); }, "0"},
        {"largest element number stays unsigned",
         [](Requests& r) { return show(r.GetStringValueOfElementWithID("_NS:4294967295")); }, "7"},
        {"leading integer of a text",
         [](Requests& r) { return show(r.GetStringValueOfElementWithID("_NS:6")); }, "-42"},
        {"integer text out of range",
         [](Requests& r) { return show(r.GetStringValueOfElementWithID("_NS:14")); }, "none"},
        {"string value of a number",
         [](Requests& r) { return show(r.GetStringValueOfElementWithID("_NS:5")); }, "none"},
        {"radio group position",
         [](Requests& r) { return show(r.GetValueOfAXRadioGroupWithID("_NS:7")); }, "1"},
        {"radio group without a selected number",
         [](Requests& r) { return show(r.GetValueOfAXRadioGroupWithID("_NS:8")); }, "none"},
        {"radio request on a button",
         [](Requests& r) { return show(r.GetValueOfAXRadioGroupWithID("_NS:5")); }, "none"},
        {"position with the click inset",
         [](Requests& r) { return show(r.GetPositionOfElementWithID("_NS:5")); }, "(117,217)"},
        {"_NS:128 before version 2",
         [](Requests& r) { return show(r.GetPositionOfElementWithID("_NS:128")); }, "(67,77)"},
        {"parent position",
         [](Requests& r) { return show(r.GetParentPositionOfElementWithID("_NS:10")); }, "(5,6)"},
        {"parent without a position",
         [](Requests& r) { return show(r.GetParentPositionOfElementWithID("_NS:5")); }, "none"},
        {"window by exact title",
         [](Requests& r) { return show(r.GetPosAndSizeForWindowName("Canvas", false)); },
         "(700,20 400x300)"},
        {"exact title does not match a part",
         [](Requests& r) { return show(r.GetPosAndSizeForWindowName("Viewer", false)); }, "none"},
        {"partial title",
         [](Requests& r) { return show(r.GetPosAndSizeForWindowName("Viewer", true)); },
         "(10,20 640x480)"},
        {"empty partial name matches nothing",
         [](Requests& r) { return show(r.GetPosAndSizeForWindowName("", true)); }, "none"},
        {"target by partial localised name",
         [](Requests& r) {
             std::vector t{target("Browser"), target("Time")};
             return show(r.GetPosAndSizeForTargetWindow(t));
         },
         "1 (0,500 1280x300)"},
        {"target reported through its alternative",
         [](Requests& r) {
             std::vector t{target("Timeline", "Canvas")};
             return show(r.GetPosAndSizeForTargetWindow(t));
         },
         "0 (700,20 400x300)"},
        {"alternative that no window has",
         [](Requests& r) {
             std::vector t{target("Timeline", "Scope")};
             return show(r.GetPosAndSizeForTargetWindow(t));
         },
         "none"},
        {"no target window",
         [](Requests& r) {
             std::vector t{target("Scope")};
             return show(r.GetPosAndSizeForTargetWindow(t));
         },
         "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.request(requests_), c.reply) << c.what;
}

TEST_F(AccessibilityRequestsTest, FindsNothingWithoutAFrontApplication) {
    front_.bundleId.clear();
    EXPECT_FALSE(requests_.GetValueOfElementWithID("_NS:5"));
    front_.bundleId = "com.example.editor";
    front_.pid = -1;
    EXPECT_FALSE(requests_.GetPosAndSizeForWindowName("Canvas", false));
    front_.pid = kEditorPid;
    ax_.makeUnreachable(kEditorPid);
    EXPECT_FALSE(requests_.GetValueOfElementWithID("_NS:5"));
}

TEST_F(AccessibilityRequestsTest, AWindowFrameTheDesktopTellsIsFoundByTitleAndOneNobodyTellsIsSaidOnce) {
    vnl::workspace::FakeWorkspace desktop;
    desktop.setFrontWindowFrames(std::vector<vnl::workspace::WindowFrame>{
        {"Viewer: Main", 100, 200, 800, 600}, {"Canvas", 5, 6, 70, 80}});
    EXPECT_EQ(show(Requests::GetPosAndSizeFromDesktop(desktop, "Canvas", false)), "(5,6 70x80)");
    EXPECT_EQ(show(Requests::GetPosAndSizeFromDesktop(desktop, "Main", true)),
              "(100,200 800x600)");
    EXPECT_EQ(show(Requests::GetPosAndSizeFromDesktop(desktop, "Timeline", false)), "none");

    // A Wayland application does not know where its windows are.
    desktop.setFrontWindowFrames(std::nullopt, "this desktop tells none");
    EXPECT_EQ(show(Requests::GetPosAndSizeFromDesktop(desktop, "Canvas", false)), "none");
    Requests told{{search_utils_, front_, language_, [] { return 0; }, desktop.whyNoWindowFrames()}};
    canvas_->attributes.position.reset();
    vnl::log::Capture log;
    EXPECT_EQ(show(told.GetPosAndSizeForWindowName("Canvas", false)), "none");
    EXPECT_EQ(show(told.GetPosAndSizeForWindowName("Canvas", false)), "none");
    const std::string all = log.all();
    const auto said = all.find("this desktop tells none");
    ASSERT_NE(said, std::string::npos) << all;
    EXPECT_EQ(all.find("this desktop tells none", said + 1), std::string::npos) << all;
}

TEST_F(AccessibilityRequestsTest, GivesTheExactPositionOfElement128FromVersion2) {
    versionIndex_ = 2;
    EXPECT_EQ(show(requests_.GetPositionOfElementWithID("_NS:128")), "(50,60)");
    EXPECT_EQ(show(requests_.GetPositionOfElementWithID("_NS:127")), "(67,77)");
}

TEST_F(AccessibilityRequestsTest, TargetWindowEndsAtAnUnreadableTitle) {
    main_->fail(MemoryElement::Call::Title);
    std::vector targets{target("Time")};
    EXPECT_FALSE(requests_.GetPosAndSizeForTargetWindow(targets));
    // A window lookup by name skips it instead.
    EXPECT_TRUE(requests_.GetPosAndSizeForWindowName("Canvas", false));
}

TEST_F(AccessibilityRequestsTest, LocalisesTargetNamesThroughTheLanguageFile) {
    writeLanguage("de", "<key>Viewer</key><string>Canvas</string>");
    language_.setCode("de");
    std::vector targets{target("Timeline"), target("Viewer")};
    // "Timeline" is missing from the file: that record is skipped.
    EXPECT_EQ(show(requests_.GetPosAndSizeForTargetWindow(targets)), "1 (700,20 400x300)");
}

TEST_F(AccessibilityRequestsTest, ReadsTheLanguageFileOncePerLanguage) {
    writeLanguage("de", "<key>Time</key><string>Canvas</string>");
    language_.setCode("de");
    std::vector targets{target("Time")};
    EXPECT_EQ(show(requests_.GetPosAndSizeForTargetWindow(targets)), "0 (700,20 400x300)");
    std::filesystem::remove(dataHome_ / "Varnel" / "de.plist");
    EXPECT_EQ(show(requests_.GetPosAndSizeForTargetWindow(targets)), "0 (700,20 400x300)");
}

TEST_F(AccessibilityRequestsTest, CommandsChangeOnlyWhatTheyFind) {
    EXPECT_TRUE(requests_.SetIntValueAsStringOfElementWithID("_NS:6", -5));
    EXPECT_EQ(field_->record.valuesSet, std::vector<std::string>{"-5"});
    EXPECT_EQ(field_->record.confirms, 1);
    EXPECT_FALSE(requests_.SetIntValueAsStringOfElementWithID("_NS:59", 3));
    EXPECT_FALSE(requests_.SetIntValueAsStringOfElementWithID("_NS:5", 3));
    EXPECT_TRUE(search_->record.valuesSet.empty());

    EXPECT_TRUE(requests_.SetValueOfAXRadioGroupWithID("_NS:7", 2));
    EXPECT_FALSE(requests_.SetValueOfAXRadioGroupWithID("_NS:7", 3));
    auto buttons = *radios_->children();
    EXPECT_EQ(std::static_pointer_cast<MemoryElement>(buttons[2])->record.presses, 1);
    EXPECT_EQ(std::static_pointer_cast<MemoryElement>(buttons[0])->record.presses, 0);

    EXPECT_TRUE(requests_.PressButtonWithID("_NS:5"));
    EXPECT_EQ(button_->record.presses, 1);
    EXPECT_FALSE(requests_.PressButtonWithID("_NS:11"));
}

TEST_F(AccessibilityRequestsTest, WindowByNameIsRaisedAndNotAnsweredWhenThatFails) {
    EXPECT_TRUE(requests_.GetPosAndSizeForWindowName("Timeline", false));
    EXPECT_EQ(timeline_->record.raises, 1);
    canvas_->fail(MemoryElement::Call::Raise);
    EXPECT_FALSE(requests_.GetPosAndSizeForWindowName("Canvas", false));
}

TEST_F(AccessibilityRequestsTest, MousePositionIsAnsweredOnlyWhereTheDesktopTellsIt) {
    vnl::events::RecordingEventSink pointer;
    pointer.setPointerPosition(vnl::events::Point{0, 0});
    EXPECT_EQ(show(Requests::GetGlobalMouse(pointer)), "(0,0)");
    pointer.setPointerPosition(vnl::events::Point{12.7, 1023.9});
    EXPECT_EQ(show(Requests::GetGlobalMouse(pointer)), "(12,1023)");
    pointer.setPointerPosition(std::nullopt);
    EXPECT_EQ(show(Requests::GetGlobalMouse(pointer)), "none");
}

TEST_F(AccessibilityRequestsTest, AHungApplicationIsGivenUpOnAtTheDeadline) {
    field_->setDelay(2s);
    {
        vnl::ax::DeadlineScope deadline(ax_, clock_.now() + 500ms);
        EXPECT_FALSE(requests_.GetStringValueOfElementWithID("_NS:9"));
        EXPECT_FALSE(requests_.PressButtonWithID("_NS:10"));
    }
    EXPECT_EQ(show(requests_.GetValueOfElementWithID("_NS:9")), "0");
}

}  // namespace
