// Text typed through the real SendInput under wine, read back from a Win32 edit control.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "adapters/win/win32_input_calls.h"
#include "adapters/win/win_displays.h"
#include "adapters/win/win_event_sink.h"
#include "core/input/injector.h"
#include "core/input/input_event.h"
#include "edit_field.h"
#include "fakes/fake_clock.h"

namespace vornik {
namespace {

// Printed as UTF-8, so that a failure shows the characters.
std::string utf8(const std::wstring& text) {
    // The first call only measures. As the length is passed explicitly, no terminator is counted
    // or written, and both strings keep their exact size.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                          converted.data(), size, nullptr, nullptr);
    return converted;
}

TEST(WinTypingTest, TextArrivesInAnEditControlExactly) {
    Win32InputCalls calls;
    WinDisplays displays;
    WinEventSink sink(calls);
    FakeClock clock;
    Injector injector(displays, sink, clock);
    test::EditField field({0, 0, 800, 200});
    // SendInput goes to whichever window has the focus, so without this check the text could land
    // elsewhere and the wait would run to its end.
    ASSERT_EQ(::GetForegroundWindow(), field.frame());

    const auto event = readInputEvent(
        nlohmann::json{{"t", "text"}, {"s", "Grüße, ½ ✓ 123 \U0001F600\nnext"}});
    ASSERT_TRUE(event);
    injector.handle(*event);
    // The single \n sent must arrive as the \r\n that an edit control uses for a line break. The
    // emoji takes two wchar_t here, so it also proves that surrogate pairs arrive whole.
    const std::wstring expected = L"Gr\u00FC\u00DFe, \u00BD \u2713 123 \U0001F600\r\nnext";
    EXPECT_EQ(utf8(field.waitForText(expected)), utf8(expected));
    injector.releaseAll();
}

}  // namespace
}  // namespace vornik
