"use strict";

// The size of the pad that shows the customer's screen: fitted into the room the window
// leaves, or one picture pixel to one device pixel.
const vornikPadScale = Object.freeze({
    // mode: "fit" or "actual"; screen: the picture's size in its pixels; room: the CSS pixels
    // the window leaves for it; pixelRatio: device pixels per CSS pixel.
    size(mode, screen, room, pixelRatio) {
        if (mode === "actual") {
            return { width: screen.width / pixelRatio, height: screen.height / pixelRatio };
        }
        const scale = Math.max(0, Math.min(room.width / screen.width, room.height / screen.height));
        return { width: screen.width * scale, height: screen.height * scale };
    },
});

// The pages' unit tests load this file in Node as well.
if (typeof module === "object") module.exports = vornikPadScale;
