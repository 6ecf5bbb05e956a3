/*
 * Speaks HTTP over a bare TCP socket, so a test controls which bytes go out and when.
 * RawConnection owns one descriptor, -1 while closed, and its sending and reading loops check for
 * that. The free functions build requests and take answers apart as plain bytes; rawGet() joins
 * both into one exchange.
 */
#include "common/RawHttp.h"

#include <QDeadlineTimer>
#include <QUrl>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

RawConnection::~RawConnection()
{
    close();
}

bool RawConnection::open(int port, const char* source)
{
    close();
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // The source port stays 0, so the system picks one and bind() fixes only the address.
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close();
        return false;
    }
    return true;
}

bool RawConnection::send(const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (fd >= 0 && sent < bytes.size()) {
        // The kernel may take only part of the bytes, so the loop goes on from `sent`.
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the test.
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return fd >= 0;
}

QByteArray RawConnection::sendUntilAnswered(const QByteArray& first, const QByteArray& chunk,
                                            qint64 total)
{
    QByteArray pending = first;
    qint64 sent = 0;
    while (fd >= 0) {
        // Room to write is asked for only below `total`; after that the loop just waits, up to 10
        // seconds, for an answer. The limit is checked between sends, so the last one can pass it:
        // with a `first` of 100 bytes, chunks of 50 and a total of 120, whole sends stop at 150.
        pollfd ready{fd, short(POLLIN | (sent < total ? POLLOUT : 0)), 0};
        if (::poll(&ready, 1, 10000) <= 0)
            break;
        if (ready.revents & (POLLIN | POLLHUP | POLLERR))
            break;
        if (pending.isEmpty())
            pending = chunk;
        const ssize_t n =
            ::send(fd, pending.constData(), size_t(pending.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EAGAIN)
            continue;
        if (n <= 0)
            break;
        // A partly sent chunk keeps its tail, so the next chunk starts only after this one is
        // complete and the framing stays intact.
        pending.remove(0, n);
        sent += n;
    }
    return readAll();
}

bool RawConnection::closedWithin(int milliseconds)
{
    pollfd ready{fd, POLLIN, 0};
    if (fd < 0 || ::poll(&ready, 1, milliseconds) <= 0)
        return false;
    char byte;
    // Peeking leaves a waiting byte for readAll(). Such a byte means the answer is false; end of
    // stream or an error means closed.
    return ::recv(fd, &byte, 1, MSG_PEEK) <= 0;
}

QByteArray RawConnection::readAll(int milliseconds)
{
    QByteArray answer;
    const QDeadlineTimer deadline(milliseconds);
    char buffer[16 * 1024];
    while (fd >= 0 && !deadline.hasExpired()) {
        pollfd ready{fd, POLLIN, 0};
        // One deadline covers the whole read, so a peer that trickles bytes cannot extend it.
        if (::poll(&ready, 1, int(deadline.remainingTime())) <= 0)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, n);
    }
    return answer;
}

void RawConnection::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

int statusOf(const QByteArray& answer)
{
    if (!answer.startsWith("HTTP/1.") || answer.size() < 12)
        return 0;
    // "HTTP/1." plus the minor version and a space fill 9 characters, so the three digits start at
    // index 9; text that is no number gives 0.
    return answer.mid(9, 3).toInt();
}

QByteArray bodyOf(const QByteArray& answer)
{
    const qsizetype end = answer.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : answer.mid(end + 4);
}

QByteArray rawGet(int port, const QByteArray& target, const char* source)
{
    RawConnection connection;
    if (!connection.open(port, source) ||
        !connection.send("GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"))
        return {};
    return connection.readAll();
}

QByteArray uploadRequest(const QString& event, const QString& challenge, const QString& team,
                         const QByteArray& photo, const QByteArray& teamKey, const QString& title)
{
    const QByteArray boundary = "----LarkwayBoundary7MA4YWxk";
    const QByteArray body = "--" + boundary +
                            "\r\nContent-Disposition: form-data; name=\"userfile\"; "
                            "filename=\"photo.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" +
                            photo + "\r\n--" + boundary + "--\r\n";
    // Content-Length counts the body alone, from the first boundary to the closing one.
    return "POST /QuestPics/PicUpload.php?eventID=" + QUrl::toPercentEncoding(event) +
           "&chlgID=" + QUrl::toPercentEncoding(challenge) +
           "&teamName=" + QUrl::toPercentEncoding(team) +
           (teamKey.isEmpty() ? QByteArray() : "&teamKey=" + QUrl::toPercentEncoding(teamKey)) +
           (title.isEmpty() ? QByteArray() : "&chlgTitle=" + QUrl::toPercentEncoding(title)) +
           " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
           "Content-Type: multipart/form-data; boundary=" +
           boundary + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}
