#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "scan/HuntFlow.h"

// Stands in for the home screen: records every request in order and answers the reachability
// probe with `connected`.
class RecordingHuntFlow : public HuntFlow {
public:
    struct Call {
        QString name;
        QStringList arguments;
    };

    bool connected = true;
    QList<Call> calls;

    bool connectedToInternet() override
    {
        record("connectedToInternet");
        return connected;
    }
    void questCodeScanned(const QString& eventId) override
    {
        record("questCodeScanned", {eventId});
    }
    void getQuestLogo(const QString& logoName, const QString& picLogoName) override
    {
        record("getQuestLogo", {logoName, picLogoName});
    }
    void teamNamePrompt() override { record("teamNamePrompt"); }
    void resetHunt() override { record("resetHunt"); }
    void dismissReader() override { record("dismissReader"); }
    void setScanButtonImage(const QString& imageName) override
    {
        record("setScanButtonImage", {imageName});
    }

    // The names of the calls in order, leaving out those named in `except`.
    QStringList names(const QStringList& except = {}) const
    {
        QStringList result;
        for (const Call& call : calls)
            if (!except.contains(call.name))
                result << call.name;
        return result;
    }
    int count(const QString& name) const { return int(argumentsOf(name).size()); }
    // The arguments of every call named `name`, in order.
    QList<QStringList> argumentsOf(const QString& name) const
    {
        QList<QStringList> result;
        for (const Call& call : calls)
            if (call.name == name)
                result << call.arguments;
        return result;
    }
    void clear() { calls.clear(); }

private:
    void record(const char* name, QStringList arguments = {})
    {
        calls.append({QString::fromLatin1(name), std::move(arguments)});
    }
};
