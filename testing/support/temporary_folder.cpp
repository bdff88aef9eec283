#include "support/temporary_folder.h"

#include <stdlib.h>

#include <string>
#include <system_error>

#include "support/captured_output.h"

namespace vornik::test {

TemporaryFolder::TemporaryFolder(const char* prefix) {
    // Short paths, because a unix socket's path has room for about a hundred bytes.
    std::string pattern = "/tmp/" + std::string(prefix) + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw systemError("mkdtemp");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace vornik::test
