#pragma once

#include "platform/Alerts.h"

class QWidget;

// Shows recorded alerts as non-modal message boxes over `parent`.
void installQtAlertPresenter(Alerts& alerts, QWidget* parent);
