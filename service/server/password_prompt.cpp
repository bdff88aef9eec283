/*
 * Reads a new password from a terminal, where each of two prompts is read with echo off, or from
 * any other stream as a single line without prompting.
 */
#include "server/password_prompt.h"

#include <string>

#include <termios.h>
#include <unistd.h>

namespace vornik::service {

namespace {

// Echo off while it lives, back as it was after, whatever way the read ends.
class EchoOff {
  public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (tcgetattr(fd_, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also discards input typed before the prompt. The destructor restores the
        // settings only if this change succeeded.
        active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

// Ends at a newline or end of input, so a last line without a newline counts. One trailing
// carriage return goes: "abc\r\n" gives "abc", and "\r\n" gives nothing.
std::optional<QByteArray> readLine(std::FILE* in) {
    std::string line;
    for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in)) {
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return std::nullopt;
    return QByteArray::fromStdString(line);
}

std::optional<QByteArray> ask(std::FILE* in, std::FILE* prompt, const char* question) {
    std::fputs(question, prompt);
    std::fflush(prompt);
    std::optional<QByteArray> typed;
    {
        const EchoOff quiet(fileno(in));
        typed = readLine(in);
    }
    // The Enter typed was not echoed either.
    std::fputc('\n', prompt);
    return typed;
}

}  // namespace

std::optional<QByteArray> readNewPassword(std::FILE* in, std::FILE* prompt) {
    if (isatty(fileno(in)) == 0) return readLine(in);
    const std::optional<QByteArray> first = ask(in, prompt, "New password: ");
    if (!first) return std::nullopt;
    const std::optional<QByteArray> second = ask(in, prompt, "Same password again: ");
    // A second answer that is missing differs from the first too, so it is refused here as well.
    if (first != second) return std::nullopt;
    return first;
}

}  // namespace vornik::service
