/*
 * Starts programs by fork and exec and owns the resulting process until it is reaped. spawnChild
 * prepares the argument and environment arrays before it forks, so that the child only has to
 * redirect its output and exec. ChildProcess then holds the pid; wait gives it up, after which
 * signal and the destructor do nothing.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/captured_output.h"

namespace vornik::test {
namespace {

// Mutable copies, because exec takes char* arrays.
class CStrings {
  public:
    explicit CStrings(std::vector<std::string> strings) : strings_(std::move(strings)) {
        // Taken only once the strings are in their final place: a short string keeps its
        // characters inside the string object, so strings_ must not change or move after this.
        for (std::string& s : strings_) pointers_.push_back(s.data());
        pointers_.push_back(nullptr);
    }
    char* const* get() { return pointers_.data(); }

  private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

}  // namespace

std::vector<std::string> currentEnvironment() {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    return environment;
}

std::string findProgram(const std::string& program) {
    const char* path = getenv("PATH");
    const std::string folders = std::string(path == nullptr ? "" : path) + ":/usr/sbin:/sbin";
    // With PATH "/bin" the list is "/bin:/usr/sbin:/sbin": start goes 0, 5, 15 and stops at 21,
    // past the size of 20. Empty entries are skipped.
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

pid_t spawnChild(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const ChildOutput& output) {
    CStrings argv(arguments);
    CStrings envp(environment);
    const std::string execFailed = "cannot run " + arguments.at(0) + "\n";
    const pid_t parent = getpid();
    // Fork and exec rather than posix_spawn: only the child can ask to end with its parent.
    const pid_t pid = fork();
    if (pid < 0) throw systemError("fork");
    if (pid == 0) {
        // The parent may have died before prctl took effect, and then no signal would ever come; a
        // changed parent pid shows that.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
        if (output.standardOutput >= 0 && dup2(output.standardOutput, STDOUT_FILENO) < 0) {
            _exit(127);
        }
        if (output.standardError >= 0 && dup2(output.standardError, STDERR_FILENO) < 0) {
            _exit(127);
        }
        // Clears close-on-exec in the child alone; the parent's descriptor keeps its flag.
        if (output.passed >= 0 && fcntl(output.passed, F_SETFD, 0) != 0) _exit(127);
        execvpe(argv.get()[0], argv.get(), envp.get());
        static_cast<void>(write(STDERR_FILENO, execFailed.data(), execFailed.size()));
        _exit(127);
    }
    return pid;
}

ChildProcess::~ChildProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    wait();
}

void ChildProcess::signal(int number) const {
    if (pid_ > 0) kill(pid_, number);
}

int ChildProcess::wait() {
    int status = 0;
    // waitpid(-1) would reap any child of the test.
    if (pid_ <= 0) return status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // The system may give a reaped pid to another process, so it must not be signalled again.
    pid_ = -1;
    return status;
}

}  // namespace vornik::test
