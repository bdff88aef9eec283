"use strict";

// What the technician's typing becomes on the customer's computer: keys by their physical
// position, or, by character, the characters themselves whatever the customer's layout.
const vornikTyping = (() => {
    // The most UTF-16 code units one text event carries; the service drops a longer one.
    const maxTextUnits = 256;
    const graphemes = new Intl.Segmenter(undefined, { granularity: "grapheme" });

    return Object.freeze({
        maxTextUnits,

        // Whether a key press goes as the character it made: a single character, made without
        // Ctrl, Alt or Meta, so that shortcuts still go by position. AltGr reports Ctrl and Alt
        // on Windows, yet makes characters.
        asCharacter(event) {
            if ([...event.key].length !== 1) return false;
            if (event.getModifierState("AltGraph")) return true;
            return !event.ctrlKey && !event.altKey && !event.metaKey;
        },

        // Text cut into pieces that each fit one event, never inside a character a person sees
        // as one (a letter and its accents, an emoji), unless that alone is too long.
        pieces(text) {
            const result = [];
            let piece = "";
            for (const { segment } of graphemes.segment(text)) {
                for (const part of fitting(segment)) {
                    if (piece.length + part.length > maxTextUnits) {
                        result.push(piece);
                        piece = "";
                    }
                    piece += part;
                }
            }
            if (piece !== "") result.push(piece);
            return result;
        },
    });

    // A grapheme too long for one event is cut between its code points.
    function fitting(segment) {
        if (segment.length <= maxTextUnits) return [segment];
        const parts = [];
        let part = "";
        for (const point of segment) {
            if (part.length + point.length > maxTextUnits) {
                parts.push(part);
                part = "";
            }
            part += point;
        }
        parts.push(part);
        return parts;
    }
})();

// The pages' unit tests load this file in Node as well.
if (typeof module === "object") module.exports = vornikTyping;
