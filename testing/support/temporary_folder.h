#pragma once

#include <filesystem>

namespace vornik::test {

// A private folder under the system's temporary one, removed with everything in it when this
// object goes. Throws std::runtime_error when it cannot be made.
class TemporaryFolder {
  public:
    explicit TemporaryFolder(const char* prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace vornik::test
