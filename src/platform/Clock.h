/*
 * Gives the current time through an interface, so code that asks for it can run on the system's
 * UTC time or on a moment set by hand.
 */
#pragma once

#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

// A clock that only moves when told to; virtual time in tests.
class SettableClock : public Clock {
public:
    explicit SettableClock(QDateTime start = QDateTime(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC))
        : current(std::move(start))
    {
    }
    QDateTime now() const override { return current; }
    void set(const QDateTime& moment) { current = moment; }
    // Fractions of a millisecond are cut off: 1.2345 seconds moves the clock by 1234 ms.
    void advance(double seconds) { current = current.addMSecs(qint64(seconds * 1000.0)); }

private:
    QDateTime current;
};
