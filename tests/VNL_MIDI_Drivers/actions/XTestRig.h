#pragma once
// A private X server for action tests: the processor's events go to it
// through XTest, and a client of its own records what the server then sends.
// Include it after the driver's headers: it brings Xlib's macros.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VNL_MIDI_Drivers/core/driver/output/VNL_EventPoster.h"
#include "platform/x11/XTestEventSink.h"
#include "tests/VNL_MIDI_Drivers/actions/ActionBench.h"
#include "tests/fixtures/servers/XvfbServer.h"

#include <X11/Xlib.h>

#include "tests/platform/x11/XEventRecorder.h"

namespace vnl::action_tests {

class XTestRig {
  public:
    using Seen = x11::test::XEventRecorder::Seen;

    // Starts the server and puts the XTest sink behind the processor's event
    // poster; a fatal test failure when either cannot be had.
    void start(ActionIOProcessor& io) {
        server = std::make_unique<test::XvfbServer>();
        ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
        recorder = std::make_unique<x11::test::XEventRecorder>(server->display());
        ASSERT_TRUE(recorder->ok());
        auto made = std::make_unique<x11::XTestEventSink>(server->display());
        sink = made.get();
        io.Parts().SetEventPoster(std::make_unique<VNL_EventPoster>(std::move(made)));
    }

    // What the server sent since the last call. The sink does not wait for
    // the server; the recorder's connection is served in no fixed order
    // beside it.
    std::vector<Seen> received() {
        sink->sync();
        return recorder->take();
    }
    // Button and motion events only, in order.
    std::vector<Seen> pointerEvents() {
        std::vector<Seen> pointer;
        for (const Seen& event : received()) {
            if (event.type == ButtonPress || event.type == ButtonRelease ||
                event.type == MotionNotify) {
                pointer.push_back(event);
            }
        }
        return pointer;
    }

    std::unique_ptr<test::XvfbServer> server;
    std::unique_ptr<x11::test::XEventRecorder> recorder;
    x11::XTestEventSink* sink = nullptr;
};

}  // namespace vnl::action_tests
