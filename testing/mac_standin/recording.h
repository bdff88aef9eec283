#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornik::standin {

// Test-only. What the stand-in's functions do and what they were asked: a test creates one
// Recording, which the stand-in's functions then reach through Recording::active() until it
// is destroyed. Nothing of this exists in a product build.

struct Display {
    CGDirectDisplayID id = 0;
    CGRect bounds{};
    struct Mode {
        std::size_t pixelWidth = 0;
        std::size_t pixelHeight = 0;
    };
    std::optional<Mode> mode;  // absent: the display has no current mode
};

enum class BundleVersion { Text, Absent, NotText, NoBundle };

// Every object a stand-in function hands out; its address is the handle.
struct Object {
    virtual ~Object() = default;
    std::string name;    // as the call log shows it
    std::string kind;    // "event", "source", "mode", "dict", "string", "number", ...
    bool owned = false;  // created or copied by the caller, who has to release it
    int releases = 0;
};

class Recording {
  public:
    Recording();
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    static Recording& active();

    // What the stand-in answers.
    std::vector<Display> displays;
    bool displayListFails = false;
    CGDirectDisplayID mainDisplay = 0;
    bool trusted = false;
    CGPoint pointer{};
    bool sourceCreationFails = false;
    bool eventCreationFails = false;
    BundleVersion bundleVersion = BundleVersion::Absent;
    std::string versionText;
    bool applicationActive = true;

    // One line per call, e.g. "CGEventPost(0, event1)"; created objects are named by kind and
    // creation order, NULL as "NULL".
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    int creations(std::string_view kind) const;
    int releases(std::string_view kind) const;
    // Every object released other than as owned ("event1 released 0 times"), every release of
    // NULL or of an unknown handle, and every call given NULL or an object of the wrong kind
    // where it needs one: empty when the adapters used the objects as the platform requires.
    std::vector<std::string> faults() const;

    // For the stand-in's functions.
    void record(std::string call) { calls_.push_back(std::move(call)); }
    // Keeps `object` for the recording's life; without a name it is "<kind><n>".
    void keep(std::unique_ptr<Object> object, std::string kind, bool owned, std::string name = {});
    // Makes `object`, which lives elsewhere, known under `name`, as not owned.
    void know(Object& object, std::string kind, std::string name);
    // The object behind a handle, or nullptr for NULL and unknown handles.
    Object* find(const void* handle) const;
    Object* named(std::string_view name) const;
    std::string nameOf(const void* handle) const;
    void release(const void* handle);
    void fault(std::string what) { faults_.push_back(std::move(what)); }

  private:
    void add(Object& object, const void* handle, std::string kind, bool owned, std::string name);

    std::vector<std::string> calls_;
    std::deque<std::unique_ptr<Object>> objects_;
    std::map<const void*, Object*> byHandle_;
    std::map<std::string, int> serials_;
    std::vector<std::string> faults_;
};

}  // namespace vornik::standin
