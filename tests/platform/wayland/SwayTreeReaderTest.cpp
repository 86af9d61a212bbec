// sway's tree as its IPC sends it: every window with its content's frame
// (rect moved by window_rect), tiled, floating and hidden alike, and
// answers that are not such a tree refused or cut to the reader's bounds.

#include <gtest/gtest.h>

#include <string>

#include "platform/wayland/SwayTreeReader.h"

namespace vnl::wayland {
namespace SwayTreeReaderTest {

// A tree as sway 1.7 sends it, cut to what matters: an output with a
// workspace holding a native window beside an X window, a floating window,
// and a window in the scratchpad, which does not show.
constexpr char kTree[] = R"({
  "id": 1, "type": "root", "name": "root", "rect": {"x": 0, "y": 0, "width": 1280, "height": 1024},
  "nodes": [
    {"id": 2147483646, "type": "workspace", "name": "__i3_scratch", "nodes": [],
     "floating_nodes": [
       {"id": 9, "type": "floating_con", "name": "Notes", "pid": 77, "app_id": "org.example.Notes",
        "visible": false, "focused": false,
        "rect": {"x": 10, "y": 10, "width": 300, "height": 200},
        "window_rect": {"x": 2, "y": 2, "width": 296, "height": 196}}]},
    {"id": 3, "type": "output", "name": "HEADLESS-1",
     "rect": {"x": 0, "y": 0, "width": 1280, "height": 1024},
     "nodes": [
       {"id": 4, "type": "workspace", "name": "1", "layout": "splith",
        "nodes": [
          {"id": 5, "type": "con", "name": "Editor \u00e9 \ud83d\ude00 \"one\"", "pid": 4242,
           "app_id": "org.example.Editor", "visible": true, "focused": true,
           "rect": {"x": 0, "y": 27, "width": 640, "height": 997},
           "window_rect": {"x": 2, "y": 0, "width": 636, "height": 995},
           "marks": [], "shell": "xdg_shell", "idle_inhibitors": {"user": "none"}},
          {"id": 6, "type": "con", "name": "Viewer", "pid": 4343, "app_id": null,
           "window_properties": {"class": "Viewer", "instance": "viewer", "transient_for": null},
           "visible": true, "focused": false, "shell": "xwayland",
           "rect": {"x": 640, "y": 27, "width": 640, "height": 997},
           "window_rect": {"x": 2, "y": 0, "width": 636, "height": 995}}],
        "floating_nodes": [
          {"id": 7, "type": "floating_con", "name": "Palette", "pid": 4242,
           "app_id": "org.example.Editor", "visible": true, "focused": false,
           "rect": {"x": 500, "y": 400, "width": 200, "height": 100},
           "window_rect": {"x": 0, "y": 0, "width": 200, "height": 100}}]}]}]
})";

TEST(SwayTreeReader, ReadsEveryWindowWithItsContentsFrame) {
    std::string whyNot;
    auto tree = SwayTreeReader::read(kTree, whyNot);
    ASSERT_TRUE(tree) << whyNot;
    ASSERT_EQ(tree->windows.size(), 4u);
    EXPECT_EQ(tree->skipped, 0u);

    const auto& hidden = tree->windows[0];
    EXPECT_EQ(hidden.appId, "org.example.Notes");
    EXPECT_FALSE(hidden.visible);

    const auto& editor = tree->windows[1];
    EXPECT_EQ(editor.frame.title, "Editor \xC3\xA9 \xF0\x9F\x98\x80 \"one\"");
    EXPECT_EQ(editor.appId, "org.example.Editor");
    EXPECT_EQ(editor.pid, 4242);
    EXPECT_TRUE(editor.focused && editor.visible);
    EXPECT_EQ(editor.frame.x, 2);
    EXPECT_EQ(editor.frame.y, 27);
    EXPECT_EQ(editor.frame.width, 636);
    EXPECT_EQ(editor.frame.height, 995);

    const auto& viewer = tree->windows[2];
    EXPECT_EQ(viewer.appId, "Viewer") << "an X window goes by its class";
    EXPECT_FALSE(viewer.focused);
    EXPECT_EQ(viewer.frame.x, 642);

    const auto& palette = tree->windows[3];
    EXPECT_EQ(palette.frame.title, "Palette");
    EXPECT_EQ(palette.frame.x, 500);
    EXPECT_EQ(palette.frame.height, 100);
}

TEST(SwayTreeReader, RefusesWhatIsNotOneJsonObject) {
    const std::string deep = std::string(SwayTreeReader::kMaxDepth + 1, '[');
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"nothing", ""},
        {"an array", "[]"},
        {"cut short", R"({"nodes": [{"name": "Edi)"},
        {"a missing comma", R"({"name": "a" "pid": 1})"},
        {"a bare word", R"({"visible": yes})"},
        {"a control character", "{\"name\": \"a\tb\"}"},
        {"an unknown escape", R"({"name": "\q"})"},
        {"a lone surrogate", R"({"name": "\ud83d"})"},
        {"a number out of range", R"({"pid": 1e999})"},
        {"text after the tree", R"({} {})"},
        {"nesting past the bound",
         R"({"marks": )" + deep + std::string(SwayTreeReader::kMaxDepth + 1, ']') + "}"},
    };
    for (const auto& c : cases) {
        std::string whyNot;
        EXPECT_FALSE(SwayTreeReader::read(c.text, whyNot)) << c.what;
        EXPECT_FALSE(whyNot.empty()) << c.what;
    }
}

TEST(SwayTreeReader, KeepsItsBounds) {
    const std::string longTitle = std::string(SwayTreeReader::kMaxTextBytes - 1, 'a') + "\u00e9";
    std::string text = R"({"nodes": [)";
    for (std::size_t i = 0; i < SwayTreeReader::kMaxWindows + 3; ++i) {
        text += (i == 0 ? "" : ",");
        text += R"({"name": ")" + longTitle +
                R"(", "pid": 99999999999, "app_id": "a",)"
                R"( "rect": {"x": 0, "y": 0, "width": 1e9, "height": 10}})";
    }
    text += "]}";
    std::string whyNot;
    auto tree = SwayTreeReader::read(text, whyNot);
    ASSERT_TRUE(tree) << whyNot;
    EXPECT_EQ(tree->windows.size(), SwayTreeReader::kMaxWindows);
    EXPECT_EQ(tree->skipped, 3u);
    const auto& window = tree->windows.front();
    EXPECT_EQ(window.frame.title, std::string(SwayTreeReader::kMaxTextBytes - 1, 'a'))
        << "cut before the character that would pass the bound";
    EXPECT_EQ(window.pid, workspace::kNoProcess);
    EXPECT_EQ(window.frame.width, 0) << "an implausible frame is left out";
}

}  // namespace SwayTreeReaderTest
}  // namespace vnl::wayland
