#pragma once

#include <string>
#include <vector>

namespace vornik::test {

// One object of an application's accessible tree, as an assistive technology reads it.
struct AccessibleNode {
    // The AT-SPI role name: "label", "push button", "filler".
    std::string role;
    std::string name;
    std::string description;
    // What an editable text holds.
    std::string text;
    bool focused = false;
    bool showing = false;
    std::vector<AccessibleNode> children;
};

// What a screen reader says of an object: its role and its name, "push button: Allow".
std::string spoken(const AccessibleNode& node);

// The showing objects below `root`, depth first, that a screen reader reads out: every one but
// the unnamed containers (fillers, panels, frames), which have nothing to say.
std::vector<std::string> readingOrder(const AccessibleNode& root);

// Every showing object at or below `root` in the focused state.
std::vector<const AccessibleNode*> focusedObjects(const AccessibleNode& root);

}  // namespace vornik::test
