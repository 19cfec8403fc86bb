#pragma once

class QWidget;

// Lays out, now, what was shown, hidden or taken out since the last frame, and takes the
// requests to draw that showing widgets posts: the next frame then draws the window as it
// stays, once. Without it, layout requests travel up one parent per turn of the event loop,
// and a frame drawn halfway is laid out and drawn again right after.
void settleFrame();

// Hides `widget`, takes it out of its window and deletes it on a later turn of the event
// loop (a flow may still be running inside it). Deleted inside the window, a hidden widget
// has its whole area drawn again, a frame after what replaced it was drawn.
void retireWidget(QWidget *widget);
