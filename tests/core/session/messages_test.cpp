/*
 * Checks the conversion between the text of a frame and the messages the program works with, in
 * both directions. readMessage gives nothing for a frame it cannot use, but a known kind with
 * missing or mistyped members is still accepted with default values. Callers therefore test the
 * optional and the kind it holds before taking the message out. writeMessage gives compact JSON
 * text, or nothing when the content cannot be encoded.
 */
#include "core/session/messages.h"

#include <limits>

#include <gtest/gtest.h>

namespace vornik {
namespace {

using nlohmann::json;

TEST(ReadMessage, UnusableFramesAreIgnored) {
    // These fail at different stages: text that is not JSON, JSON that is not an object, a type
    // that is missing, not text or not an exact match, and an input without a usable event.
    // "hello" is refused because the helper sends it and does not receive it. The last frame holds
    // the byte 0xff, which is never valid in UTF-8.
    const char* frames[] = {
        "",
        "not json",
        "[1, 2]",
        R"("offer")",
        "null",
        R"({"kind": "offer"})",
        R"({"type": 5})",
        R"({"type": "Offer"})",
        R"({"type": "offer "})",
        R"({"type": "hello"})",
        R"({"type": "input"})",
        R"({"type": "input", "e": [1]})",
        R"({"type": "input", "e": "move"})",
        R"({"type": "input", "e": {"t": "click"}})",
        "{\"type\": \"offer\", \"techName\": \"\xff\"}",
    };
    for (const char* frame : frames) {
        SCOPED_TRACE(frame);
        EXPECT_FALSE(readMessage(frame).has_value());
    }
}

TEST(ReadMessage, Offer) {
    struct Row {
        const char* frame;
        std::string tech;
        std::string customer;
        std::string code;
    };
    // A member of the wrong type counts as missing, so the number 123456 gives an empty code
    // rather than "123456". An empty techName is present, and so does not get the default name.
    const Row rows[] = {
        {R"({"type": "offer"})", "A technician", "", ""},
        {R"({"type": "offer", "techName": "Ann", "customer": "Bo", "code": "123456"})", "Ann", "Bo",
         "123456"},
        {R"({"type": "offer", "techName": 7, "customer": null, "code": 123456})", "A technician",
         "", ""},
        {R"({"type": "offer", "techName": ""})", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frame);
        const auto m = readMessage(row.frame);
        ASSERT_TRUE(m && std::holds_alternative<message::Offer>(*m));
        const auto& offer = std::get<message::Offer>(*m);
        EXPECT_EQ(offer.techName, row.tech);
        EXPECT_EQ(offer.customer, row.customer);
        EXPECT_EQ(offer.code, row.code);
    }
}

TEST(ReadMessage, Error) {
    struct Row {
        const char* frame;
        std::string message;
        bool retry;
    };
    // Only the JSON value true asks for a retry; the text "true" and the number 1 do not. An empty
    // message is kept, while a missing or mistyped one gets the default sentence.
    const Row rows[] = {
        {R"({"type": "error"})", "Something went wrong.", false},
        {R"({"type": "error", "message": 5, "retry": true})", "Something went wrong.", true},
        {R"({"type": "error", "message": "Wrong number.", "retry": "true"})", "Wrong number.",
         false},
        {R"({"type": "error", "retry": 1})", "Something went wrong.", false},
        {R"({"type": "error", "message": "", "retry": false})", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frame);
        const auto m = readMessage(row.frame);
        ASSERT_TRUE(m && std::holds_alternative<message::Error>(*m));
        EXPECT_EQ(std::get<message::Error>(*m).message, row.message);
        EXPECT_EQ(std::get<message::Error>(*m).retry, row.retry);
    }
}

TEST(ReadMessage, BoundScreen) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    struct Row {
        const char* frame;
        std::int64_t width;
        std::int64_t height;
    };
    // Fractions are cut toward zero, so 1920.7 gives 1920 and -3.9 gives -3, and 1e30 is held at
    // the largest 64-bit value. Each side is read on its own: a height given as text becomes 0
    // without spoiling the width. Sizes outside a "screen" object are not looked at.
    const Row rows[] = {
        {R"({"type": "bound", "screen": {"width": 2560, "height": 1440}})", 2560, 1440},
        {R"({"type": "bound", "screen": {"width": 1920.7, "height": "1080"}})", 1920, 0},
        {R"({"type": "bound", "screen": {"width": -3.9, "height": 1e30}})", -3, max},
        {R"({"type": "bound", "screen": [1920, 1080]})", 0, 0},
        {R"({"type": "bound", "width": 1920, "height": 1080})", 0, 0},
        {R"({"type": "bound"})", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frame);
        const auto m = readMessage(row.frame);
        ASSERT_TRUE(m && std::holds_alternative<message::Bound>(*m));
        EXPECT_EQ(std::get<message::Bound>(*m).width, row.width);
        EXPECT_EQ(std::get<message::Bound>(*m).height, row.height);
    }
}

TEST(ReadMessage, OtherKinds) {
    auto m = readMessage(R"({"type": "need-code", "extra": 1})");
    EXPECT_TRUE(m && std::holds_alternative<message::NeedCode>(*m));

    m = readMessage(R"({"type": "unbound"})");
    ASSERT_TRUE(m && std::holds_alternative<message::Unbound>(*m));
    EXPECT_EQ(std::get<message::Unbound>(*m).reason, "");
    m = readMessage(R"({"type": "unbound", "reason": "expired"})");
    EXPECT_EQ(std::get<message::Unbound>(*m).reason, "expired");

    // The missing y is read as 0, so a move with one coordinate is still a move.
    m = readMessage(R"({"type": "input", "e": {"t": "move", "x": 0.5}})");
    ASSERT_TRUE(m && std::holds_alternative<message::Input>(*m));
    EXPECT_EQ(std::get<message::Input>(*m).event, (InputEvent{input::Move{{0.5, 0}}}));
}

TEST(WriteMessage, CompactWithExactMembers) {
    struct Row {
        json message;
        std::string text;
    };
    // The members come out in alphabetical order, since nlohmann::json keeps object keys sorted,
    // and without spaces. Quotes are escaped, angle brackets are not.
    const Row rows[] = {
        {helloMessage("linux", "1.2.3"),
         R"({"platform":"linux","type":"hello","version":"1.2.3"})"},
        {codeMessage("123456"), R"({"code":"123456","type":"code"})"},
        {typeOnlyMessage("bind"), R"({"type":"bind"})"},
        {pointerMessage(0.25, -1.5, false), R"({"type":"pointer","v":false,"x":0.25,"y":-1.5})"},
        {codeMessage("\"<b>\""), R"({"code":"\"<b>\"","type":"code"})"},
    };
    for (const Row& row : rows) EXPECT_EQ(writeMessage(row.message), row.text);
}

TEST(WriteMessage, DoublesReadBackExactly) {
    // 0.30000000000000004 is the double next to 0.3, so writing too few digits would read back as
    // a different number.
    for (double value :
         {0.1, 1.0 / 3.0, 0.30000000000000004, 1e-300, -123456.789012345678, 0.0005}) {
        const auto text = writeMessage(pointerMessage(value, value, true));
        ASSERT_TRUE(text);
        EXPECT_EQ(json::parse(*text)["x"].get<double>(), value);
    }
}

TEST(WriteMessage, TextThatIsNotUtf8IsNotWritten) {
    // nlohmann::json throws by default when it writes invalid UTF-8; here the caller gets an empty
    // result instead.
    EXPECT_EQ(writeMessage(codeMessage("12\xff")), std::nullopt);
}

}  // namespace
}  // namespace vornik
