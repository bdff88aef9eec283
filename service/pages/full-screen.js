"use strict";

// Full screen for the console's view. There the page locks the keyboard where the browser
// offers it (Keyboard Lock, in Chromium), so that Alt+Tab, the Super key and Ctrl+W reach the
// customer's computer; the browser then leaves full screen only when Esc is held.
const vornikFullScreen = Object.freeze({
    // button: enters and leaves; view: the element shown in full screen; note: says how to
    // leave; settled(): after each change, once the keyboard is locked or not.
    attach({ button, view, note, settled }) {
        const tell = (text) => {
            note.textContent = text;
            note.hidden = document.fullscreenElement !== view;
        };
        button.addEventListener("click", () => {
            if (document.fullscreenElement !== null) {
                document.exitFullscreen().catch(() => {});
                return;
            }
            view.requestFullscreen()
                .then(() => navigator.keyboard?.lock?.())
                .then(() =>
                    tell(
                        navigator.keyboard?.lock
                            ? "System shortcuts go to the customer's computer. Hold Esc to leave full screen."
                            : "Press Esc to leave full screen.",
                    ),
                )
                .catch(() => tell("Press Esc to leave full screen."))
                .finally(settled);
        });
        document.addEventListener("fullscreenchange", () => {
            const on = document.fullscreenElement === view;
            button.textContent = on ? "Leave full screen" : "Full screen";
            if (!on) {
                navigator.keyboard?.unlock?.();
                note.hidden = true;
            }
            settled();
        });
    },
});
