#pragma once

// Lays out, now, what was shown, hidden or taken out since the last frame, and takes the
// requests to draw that showing widgets posts: the next frame then draws the window as it
// stays, once. Without it, layout requests travel up one parent per turn of the event loop,
// and a frame drawn halfway is laid out and drawn again right after.
void settleFrame();
