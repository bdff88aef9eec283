"use strict";

// What the technician's typing becomes on the customer's computer: keys by their physical
// position, or, by character, the characters themselves whatever the customer's layout.
const vornikTyping = Object.freeze({
    // The most UTF-16 code units one text event carries, as the service takes them. The helper
    // types a text whole or not at all, and at most this much at once, so a longer text is
    // refused here rather than sent in parts of which only the first would arrive.
    maxTextUnits: 1000,

    // Whether a key press goes as the character it made: a single character, made without
    // Ctrl, Alt or Meta, so that shortcuts still go by position. AltGr reports Ctrl and Alt
    // on Windows, yet makes characters.
    asCharacter(event) {
        if ([...event.key].length !== 1) return false;
        if (event.getModifierState("AltGraph")) return true;
        return !event.ctrlKey && !event.altKey && !event.metaKey;
    },

    // Whether a text can go as one event.
    fits(text) {
        return text.length > 0 && text.length <= this.maxTextUnits;
    },
});

// The pages' unit tests load this file in Node as well.
if (typeof module === "object") module.exports = vornikTyping;
