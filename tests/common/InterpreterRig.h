#pragma once

#include "app/FileLogger.h"
#include "common/RecordingHuntFlow.h"
#include "common/TestDevice.h"
#include "scan/CodeInterpreter.h"
#include "store/PendingHunt.h"
#include "store/QuestStore.h"

// A fresh device with the code interpreter on its real quest store and log file, and the home
// screen's side of the hunt flow recorded.
struct InterpreterRig {
    TestDevice device;
    QuestStore store{device.alerts, device.documents};
    FileLogger logger{device.documents, device.clock};
    PendingHunt pending;
    RecordingHuntFlow flow;
    CodeInterpreter interpreter{device.platform, store, logger, pending, flow};
};
