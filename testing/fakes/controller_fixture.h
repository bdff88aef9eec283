/*
 * Test fixture that drives a controller through its phases by playing the service's messages. The
 * `to...` helpers build on each other, each running the one before it and adding one step, so a
 * test calls just the one for the phase it needs, on a fresh fixture. Phases the controller
 * publishes collect in `published`, and what it sends is read back as JSON from the latest
 * connection.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/fake_event_sink.h"
#include "fakes/fake_system.h"
#include "core/session/controller.h"

namespace vornik {

// A controller wired to fakes, with the service played by the test.
class ControllerTest : public ::testing::Test, public FakeSystem {
  public:  // the table rows of the tests drive the fixture from lambdas
    ControllerTest() {
        controller = Controller::create(services(sink), settings());
        controller->observePhase([this](const Phase& p) { published.push_back(p); });
    }

    FakeConnection& connection() { return connector.last(); }

    // The failure is only queued by fail(); running the scheduler is what delivers it to the
    // controller.
    void connectionFails() {
        connection().fail();
        scheduler.runPending();
    }

    // What the helper sent on a connection, parsed.
    static std::vector<nlohmann::json> sentOn(const FakeConnection& c) {
        std::vector<nlohmann::json> messages;
        for (const std::string& text : c.sent) messages.push_back(nlohmann::json::parse(text));
        return messages;
    }
    std::vector<nlohmann::json> sent() { return sentOn(connection()); }
    // Every message must be an object with a string `type`; anything else makes the JSON library
    // throw and fails the test.
    std::vector<std::string> sentTypes() {
        std::vector<std::string> types;
        for (const auto& m : sent()) types.push_back(m["type"].get<std::string>());
        return types;
    }

    void toNeedCode() {
        controller->start();
        serviceSends(R"({"type": "need-code"})");
    }
    void toOffer() {
        toNeedCode();
        serviceSends(R"({"type": "offer", "techName": "Ann", "customer": "Bo", "code": "123456"})");
    }
    // Counts on the permission being granted, since allow() otherwise waits for it.
    void toStarting() {
        toOffer();
        controller->allow();
    }
    void toActive() {
        toStarting();
        serviceSends(R"({"type": "bound", "screen": {"width": 2560, "height": 1440}})");
    }

    // Declared before `controller`, so the sink is destroyed after the fixture has let go of the
    // controller that uses it.
    FakeEventSink sink;
    std::shared_ptr<Controller> controller;
    std::vector<Phase> published;
};

}  // namespace vornik
