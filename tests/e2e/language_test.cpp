// The real helper in the language of its locale, on a private Xvfb: read as a screen reader
// reads it, and answered with the keyboard.
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "helper_on_xvfb.h"

#include <X11/keysym.h>

namespace vornik::e2e {
namespace {

class GermanHelper : public ::testing::Test, public HelperOnXvfb {
  protected:
    static void SetUpTestSuite() { startServer(1280, 800, {}); }
    static void TearDownTestSuite() { stopServer(); }

    void SetUp() override {
        // LANG alone chooses, as on a German desktop; the locale itself need not be installed.
        locale_ = {{"LANG", "de_DE.UTF-8"},
                   {"LANGUAGE", std::nullopt},
                   {"LC_ALL", std::nullopt},
                   {"LC_MESSAGES", std::nullopt}};
        ASSERT_NO_FATAL_FAILURE(startHelper());
    }

    void waitForScreenShowing(std::string_view text) {
        ASSERT_TRUE(waitForShown(text)) << "no screen shows \"" << text << "\"" << log();
    }
};

TEST_F(GermanHelper, OffersInGermanAndReturnAllows) {
    service_.send({{"type", "need-code"}});
    ASSERT_NO_FATAL_FAILURE(waitForScreenShowing("Geben Sie die Referenznummer ein"));
    service_.send({{"type", "offer"},
                   {"techName", "Dana"},
                   {"customer", "Sam Weller"},
                   {"code", "123456"}});
    ASSERT_NO_FATAL_FAILURE(waitForScreenShowing("Dana möchte diesen Computer steuern"));
    EXPECT_TRUE(waitForShown("Erlauben")) << log();
    EXPECT_TRUE(waitForShown("Nicht erlauben")) << log();
    ASSERT_NO_FATAL_FAILURE(focusOn(*window_));
    tapKey(display(), XK_Return);
    ASSERT_TRUE(service_.waitForMessage(ofType("bind"))) << log();
}

}  // namespace
}  // namespace vornik::e2e
