/*
 * Flattens an accessible tree that was already read into the lines a screen reader would speak or
 * the objects holding focus, by depth-first walks that skip everything below an object that is not
 * showing.
 */
#include "support/atspi_tree.h"

namespace vornik::test {
namespace {

bool groupsOnly(const AccessibleNode& node) {
    return node.name.empty() &&
           (node.role == "filler" || node.role == "panel" || node.role == "frame");
}

// A skipped container is still searched: an unnamed filler holding the button Allow yields only
// "push button: Allow".
void collectReadable(const AccessibleNode& node, std::vector<std::string>& out) {
    for (const AccessibleNode& child : node.children) {
        if (!child.showing) continue;
        if (!groupsOnly(child)) out.push_back(spoken(child));
        collectReadable(child, out);
    }
}

// The pointers refer into the caller's tree and are valid only while it lives unchanged.
void collectFocused(const AccessibleNode& node, std::vector<const AccessibleNode*>& out) {
    if (!node.showing) return;
    if (node.focused) out.push_back(&node);
    for (const AccessibleNode& child : node.children) collectFocused(child, out);
}

}  // namespace

std::string spoken(const AccessibleNode& node) {
    return node.role + ": " + node.name;
}

std::vector<std::string> readingOrder(const AccessibleNode& root) {
    std::vector<std::string> order;
    collectReadable(root, order);
    return order;
}

std::vector<const AccessibleNode*> focusedObjects(const AccessibleNode& root) {
    std::vector<const AccessibleNode*> focused;
    collectFocused(root, focused);
    return focused;
}

}  // namespace vornik::test
