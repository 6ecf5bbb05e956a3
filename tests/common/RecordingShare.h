#pragma once

#include <QList>
#include <QSet>

#include "platform/Share.h"

// The share sheets for tests: which networks are available is the test's to say; every sheet
// that would open is recorded.
class RecordingShare : public Share {
public:
    struct Sheet {
        Service service;
        QString text;
        QImage image;
    };

    QSet<Service> available{Service::Twitter, Service::Facebook};
    QList<Sheet> sheets;

    bool isAvailable(Service service) const { return available.contains(service); }
    void checkAvailable(Service service, QObject*, Availability done) override
    {
        done(isAvailable(service));
    }
    Result compose(Service service, const QString& text, const QImage& image, QWidget*) override
    {
        if (!isAvailable(service))
            return Result::Unavailable;
        sheets.append({service, text, image});
        return Result::Presented;
    }
};
