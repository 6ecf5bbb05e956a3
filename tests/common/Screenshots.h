#pragma once

#include <QString>

class QWidget;

// Saves what `widget` shows as <name>.png in the folder named by LARKWAY_SCREENSHOTS, so a
// person can look at screens rendered offscreen. Does nothing when the variable is not set.
void saveScreenshot(QWidget* widget, const QString& name);
