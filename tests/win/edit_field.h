#pragma once

#include <windows.h>

#include <string>

namespace vornik::test {

// A top-most window holding a multi-line edit control that has the keyboard focus: a real
// text field, read back as the user would see it.
class EditField {
  public:
    explicit EditField(RECT area);
    ~EditField();
    EditField(const EditField&) = delete;
    EditField& operator=(const EditField&) = delete;

    HWND frame() const { return frame_; }
    // Pumps messages until the field holds `expected`, and returns what it holds then; gives
    // up after a long while (the test then fails; it never sleeps).
    std::wstring waitForText(const std::wstring& expected);

  private:
    std::wstring text() const;

    HWND frame_ = nullptr;
    HWND edit_ = nullptr;
};

}  // namespace vornik::test
