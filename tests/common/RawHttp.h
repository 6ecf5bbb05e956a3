#pragma once

#include <QByteArray>
#include <QString>

// A plain TCP client for loopback servers, for what an HTTP library will not send: bytes one at
// a time, endless chunked bodies, many connections from chosen source addresses.
class RawConnection {
public:
    RawConnection() = default;
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    RawConnection(RawConnection&& other) noexcept : fd(other.fd) { other.fd = -1; }

    // Connects to 127.0.0.1:port from `source` (any 127.x.y.z address).
    bool open(int port, const char* source = "127.0.0.1");
    // Sends all of `bytes`; false once the peer has closed or refused.
    bool send(const QByteArray& bytes);
    // Sends `first`, then `chunk` again and again up to `total` bytes, stopping as soon as an
    // answer arrives; returns the answer.
    QByteArray sendUntilAnswered(const QByteArray& first, const QByteArray& chunk, qint64 total);
    // Whether the peer closes the connection within `milliseconds`.
    bool closedWithin(int milliseconds);
    // What arrives until the peer closes or `milliseconds` pass.
    QByteArray readAll(int milliseconds = 5000);
    void close();
    bool isOpen() const { return fd >= 0; }

private:
    int fd = -1;
};

// The status of a complete answer ("HTTP/1.1 413 ..." gives 413), or 0.
int statusOf(const QByteArray& answer);
// The body of a complete answer.
QByteArray bodyOf(const QByteArray& answer);

// One GET on a fresh connection, answer whole.
QByteArray rawGet(int port, const QByteArray& target, const char* source = "127.0.0.1");

// A photo upload request as the app sends it: multipart part "userfile", the values
// percent-encoded; none for an empty key or title.
inline const QByteArray testTeamKey = "5f0c1e2d3b4a69788796a5b4c3d2e1f0";
QByteArray uploadRequest(const QString& event, const QString& challenge, const QString& team,
                         const QByteArray& photo, const QByteArray& teamKey = testTeamKey,
                         const QString& title = {});
