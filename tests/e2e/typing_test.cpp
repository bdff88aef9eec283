// Text typed by the technician, through the real helper under a private Xvfb whose keyboard
// layout is German, arriving in a real text field exactly as sent.
#include <optional>
#include <string>
#include <vector>

#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "helper_on_xvfb.h"
#include "support/held_on_server.h"
#include "support/timeouts.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace vornik::e2e {
namespace {

using nlohmann::json;

constexpr int screenWidth = 1280;
constexpr int screenHeight = 800;

// Characters of the German layout's own keys, of its AltGr level, of no key at all, and a
// newline that submits the field.
constexpr const char* sample = "Grüße, ½ ✓ 123";

json input(json event) {
    return {{"type", "input"}, {"e", std::move(event)}};
}

json text(const std::string& s) {
    return input({{"t", "text"}, {"s", s}});
}

json key(const char* code, bool down) {
    return input({{"t", "key"}, {"code", code}, {"down", down}});
}

// The characters of UTF-8 text, each as its own UTF-8 text.
std::vector<std::string> characters(const std::string& utf8) {
    std::vector<std::string> split;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        split.push_back(utf8.substr(i, length));
        i += length;
    }
    return split;
}

class TypingOnXvfb : public ::testing::Test, public HelperOnXvfb {
  protected:
    static void SetUpTestSuite() {
        startServer(screenWidth, screenHeight, {});
        if (!server_) return;
        HelperProcess layout({"setxkbmap", "-display", server_->displayName(), "-layout", "de"},
                             {});
        if (!layout.waitForEnd() || layout.status() != 0) {
            startError_ = "setxkbmap -layout de failed: " + layout.standardError();
            server_.reset();
        }
    }
    static void TearDownTestSuite() { stopServer(); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startHelper());
        ASSERT_NO_FATAL_FAILURE(toControl());
        mappingBefore_ = keyboardMapping(display());
        ASSERT_FALSE(mappingBefore_.empty());
        field_.emplace(std::vector<std::string>{"/usr/bin/python3", VORNIK_TEXT_FIELD},
                       Environment{{"DISPLAY", server_->displayName()}, {"LC_ALL", "C.UTF-8"}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fieldOutput().empty(); }, deadlineMs))
            << "the text field did not take the focus: " << field_->standardError();
        heard_ = 1;
    }

    void toControl() {
        service_.send({{"type", "need-code"}});
        ASSERT_TRUE(waitForShown("Enter the reference number")) << log();
        ASSERT_NO_FATAL_FAILURE(focusOn(*window_));
        ASSERT_NO_FATAL_FAILURE(typeAndSubmit("123 456", "123 456"));
        ASSERT_TRUE(service_.waitForMessage(ofType("code"))) << log();
        service_.send({{"type", "offer"},
                       {"techName", "Dana"},
                       {"customer", "Sam Weller"},
                       {"code", "123456"}});
        ASSERT_TRUE(waitForShown("Dana wants to control this computer")) << log();
        ASSERT_NO_FATAL_FAILURE(focusOn(*window_));
        tapKey(display(), XK_Return);
        ASSERT_TRUE(service_.waitForMessage(ofType("bind"))) << log();
        service_.send({{"type", "bound"},
                       {"screen", {{"width", screenWidth}, {"height", screenHeight}}}});
        ASSERT_TRUE(waitForShown("Dana is controlling this computer")) << log();
    }

    // What the field told, one object a line.
    std::vector<json> fieldOutput() const {
        std::vector<json> told;
        const std::string out = field_->standardOutput();
        std::size_t start = 0;
        for (std::size_t end = out.find('\n'); end != std::string::npos;
             start = end + 1, end = out.find('\n', start)) {
            told.push_back(json::parse(out.substr(start, end - start)));
        }
        return told;
    }

    // Waits until the field tells `what` with that value, after what it told before.
    bool fieldTells(const char* what, const std::string& value) {
        return QTest::qWaitFor(
            [&] {
                const std::vector<json> told = fieldOutput();
                for (std::size_t i = heard_; i < told.size(); ++i) {
                    if (told[i].value(what, json()) == value) {
                        heard_ = i + 1;
                        return true;
                    }
                }
                return false;
            },
            deadlineMs);
    }

    // The field's latest text, for failure messages.
    std::string fieldLog() const { return "\nthe field told: " + field_->standardOutput(); }

    // Control ends; the helper lets go of everything and puts the keyboard back as it was.
    void expectKeyboardAsItWas() {
        service_.send({{"type", "unbound"}, {"reason", "ended"}});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return keyboardMapping(display()) == mappingBefore_; }, deadlineMs))
            << "the keyboard mapping was not put back" << log();
        EXPECT_FALSE(test::heldOnServer(display()).anything());
    }

    std::vector<KeySym> mappingBefore_;
    std::optional<HelperProcess> field_;
    std::size_t heard_ = 0;
};

TEST_F(TypingOnXvfb, PastedTextArrivesExactly) {
    service_.send(text(std::string(sample) + "\n"));
    EXPECT_TRUE(fieldTells("submitted", sample)) << fieldLog() << log();
    ASSERT_NO_FATAL_FAILURE(expectKeyboardAsItWas());
}

// Each character lands before the next is sent, as keys typed by a person do.
TEST_F(TypingOnXvfb, TextTypedCharacterByCharacterArrivesTheSame) {
    std::string typed;
    for (const std::string& c : characters(sample)) {
        service_.send(text(c));
        typed += c;
        ASSERT_TRUE(fieldTells("holds", typed)) << fieldLog() << log();
    }
    service_.send(text("\n"));
    EXPECT_TRUE(fieldTells("submitted", sample)) << fieldLog() << log();
    ASSERT_NO_FATAL_FAILURE(expectKeyboardAsItWas());
}

// A shortcut goes by position beside typed text: Ctrl+A takes the cursor to the start of the
// field, and text typed while Ctrl is held is still text.
TEST_F(TypingOnXvfb, ShortcutsStayShortcutsBesideText) {
    service_.send(text("ße"));
    ASSERT_TRUE(fieldTells("holds", "ße")) << fieldLog() << log();
    service_.send(key("ControlLeft", true));
    service_.send(key("KeyA", true));
    service_.send(key("KeyA", false));
    service_.send(text("Grü"));
    ASSERT_TRUE(fieldTells("holds", "Grüße")) << fieldLog() << log();
    service_.send(key("ControlLeft", false));
    service_.send(text("\n"));
    EXPECT_TRUE(fieldTells("submitted", "Grüße")) << fieldLog() << log();
    ASSERT_NO_FATAL_FAILURE(expectKeyboardAsItWas());
}

// A script types one character an event, with no pause between them nor before a shortcut.
TEST_F(TypingOnXvfb, CharactersSentOneAnEventAsFastAsAScriptTypes) {
    for (const char* c : {"a", "b", "c"}) service_.send(text(c));
    service_.send(key("ControlLeft", true));
    service_.send(key("KeyA", true));
    service_.send(key("KeyA", false));
    service_.send(key("ControlLeft", false));
    service_.send(text("X"));
    service_.send(text("\n"));
    EXPECT_TRUE(fieldTells("submitted", "Xabc")) << fieldLog() << log();
    ASSERT_NO_FATAL_FAILURE(expectKeyboardAsItWas());
}

}  // namespace
}  // namespace vornik::e2e
