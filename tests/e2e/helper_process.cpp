/*
 * Runs a child program with its output going to two logs, and reaps it. Its wait status is stored
 * by ended() alone, which waitForEnd() polls while Qt's event loop runs and the destructor polls
 * between SIGTERM and SIGKILL. A temporary directory tied to an object's lifetime is handled here
 * too.
 */
#include "helper_process.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <QTest>

#include "support/timeouts.h"
#include "support/child_process.h"

namespace vornik::e2e {
namespace {

using test::makeLog;
using test::readLog;

// Inherited entries named in `changes` are left out first, so a changed variable is not passed
// twice: with LC_ALL=C inherited and LC_ALL mapped to no value, the child gets no LC_ALL.
std::vector<std::string> childEnvironment(const Environment& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (changes.contains(std::string(text.substr(0, text.find('='))))) continue;
        environment.emplace_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (value) environment.push_back(name + "=" + *value);
    }
    return environment;
}

}  // namespace

HelperProcess::HelperProcess(const std::vector<std::string>& arguments, const Environment& changes)
    : output_(makeLog("stdout")), errors_(makeLog("stderr")) {
    pid_ =
        test::spawnChild(arguments, childEnvironment(changes), {output_.get(), errors_.get(), -1});
}

HelperProcess::~HelperProcess() {
    if (ended()) return;
    signal(SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    while (!ended() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended()) return;
    signal(SIGKILL);
    int status = 0;
    // Reaps the killed child so that no zombie stays, and waits again when a signal interrupts the
    // call.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

void HelperProcess::signal(int number) const {
    // After the child is reaped its pid may belong to another process, so nothing is sent then.
    if (!status_) kill(pid_, number);
}

bool HelperProcess::ended() {
    if (status_) return true;
    int status = 0;
    // Gives 0 while the child runs. A child can be reaped once, so the stored status has to answer
    // later calls.
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = status;
    return true;
}

bool HelperProcess::waitForEnd() {
    return QTest::qWaitFor([this] { return ended(); }, deadlineMs);
}

std::string HelperProcess::standardOutput() const {
    return readLog(output_);
}

std::string HelperProcess::standardError() const {
    return readLog(errors_);
}

std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vornik-e2e-XXXXXX").string();
    // mkdtemp writes the chosen name over the Xs in place.
    if (mkdtemp(pattern.data()) == nullptr) throw test::systemError("mkdtemp");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace vornik::e2e
