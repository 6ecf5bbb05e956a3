#pragma once

#include "common/RecordingHuntView.h"
#include "common/TestDevice.h"
#include "hunt/CodeInterpreter.h"
#include "hunt/Hunt.h"
#include "store/QuestFeed.h"

// A fresh device with the hunt built as the app builds it (real quest store, log file, feed and
// interpreter), its view recorded in place of the home screen.
struct InterpreterRig {
    InterpreterRig() { hunt.attach(&view); }
    ~InterpreterRig() { hunt.detach(&view); }

    // The reachability probe answers from a loopback server when one is given, and fails at
    // once otherwise (nothing listens on port 1).
    void setReachable(const QUrl& server)
    {
        device.settings.reachabilityHost = server.isEmpty() ? QUrl("http://127.0.0.1:1/") : server;
    }

    TestDevice device;
    RecordingHuntView view;
    Hunt hunt{device.platform, &view};
    QuestStore& store = hunt.store;
    FileLogger& logger = device.logger;
    PendingHunt& pending = hunt.pending;
    CodeInterpreter& interpreter = *hunt.interpreter;
    QuestFeed& feed = *hunt.feed;
};
