#pragma once

class QAbstractScrollArea;

// The app's vertical scroll bar: a slim rounded handle on a clear track, with no arrow
// buttons, `endMargin` pixels from the area's top and bottom. It is styled by a sheet on the
// bar alone: a sheet on the area would style all of its contents by sheet as well, which
// makes every widget shown in it slower to polish. Fusion's own bar fills several rectangles
// as high as the bar on every paint, over a millisecond a frame for a window-high bar.
void useSlimScrollBar(QAbstractScrollArea *area, int endMargin = 2);
