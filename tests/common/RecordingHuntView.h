#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include "hunt/HuntView.h"
#include "scan/CodeReader.h"

// Stands in for the home screen and its reader: records what the hunt shows and when the reader
// is closed, in order.
class RecordingHuntView : public HuntView, public CodeReader {
public:
    struct Call {
        QString name;
        QStringList arguments;
    };

    QList<Call> calls;

    void teamNamePrompt() override { record("teamNamePrompt"); }
    void showWaitPrompt() override { record("showWaitPrompt"); }
    void removeWaitPrompt() override { record("removeWaitPrompt"); }
    void dismissReader() override { record("dismissReader"); }
    void setScanButtonImage(const QString& imageName) override
    {
        record("setScanButtonImage", {imageName});
    }
    QSizeF showHostedByLogo(const QImage& image) override
    {
        record("showHostedByLogo",
               {QStringLiteral("%1x%2").arg(image.width()).arg(image.height())});
        return image.size();
    }
    void hideHostedBy() override { record("hideHostedBy"); }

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
