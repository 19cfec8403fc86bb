#pragma once

class QWidget;

// Fills `page` with the page background colour (primaryBackground) behind its children.
void fillWithPageBackground(QWidget *page);
