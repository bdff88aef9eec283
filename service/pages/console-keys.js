"use strict";

// The key combinations a browser keeps for itself or for the technician's own system, sent to
// the customer's computer from the console's keys menu by physical position.
const vornikConsoleKeys = (() => {
    const combos = Object.freeze([
        // Windows lets no program send the secure attention sequence: it comes only from the
        // keyboard itself, so SendInput's Ctrl+Alt+Del does nothing there.
        { label: "Ctrl+Alt+Del", codes: ["ControlLeft", "AltLeft", "Delete"], refusedBy: ["windows"] },
        { label: "Alt+Tab", codes: ["AltLeft", "Tab"], refusedBy: [] },
        { label: "Super", codes: ["MetaLeft"], refusedBy: [] },
        { label: "Alt+F4", codes: ["AltLeft", "F4"], refusedBy: [] },
        { label: "Print Screen", codes: ["PrintScreen"], refusedBy: [] },
    ]);
    const systemNames = { windows: "Windows", macos: "macOS", linux: "Linux" };

    return Object.freeze({
        combos,

        // The key events of one combination: each key down in order, then up in reverse, as
        // fingers press and let go of a chord.
        events(combo) {
            const downs = combo.codes.map((code) => ({ t: "key", code, down: true }));
            const ups = [...combo.codes].reverse().map((code) => ({ t: "key", code, down: false }));
            return [...downs, ...ups];
        },

        // The sentence that says the customer's system refuses the combination, or "".
        refusal(combo, platform) {
            if (!combo.refusedBy.includes(platform)) return "";
            return systemNames[platform] + " doesn't take " + combo.label + " from a program: ask the customer to press it.";
        },
    });
})();

// The pages' unit tests load this file in Node as well.
if (typeof module === "object") module.exports = vornikConsoleKeys;
