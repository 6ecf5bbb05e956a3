/*
 * Serves one folder over HTTP: event feeds, logos, and photos that teams upload and the organiser
 * looks at. The constructor fixes the canonical root, clears dead partial files and registers the
 * routes; bind and listen then hand control to the HTTP server. An upload is checked by
 * startUpload, streamed to a partial file by an Upload object, and put in place by its finish and
 * store steps. Upload names pass through storedName, so each becomes one path segment that can be
 * decoded for display. Team keys are bound either by bindTeam or by a first photo, and the storing
 * mutex makes those two take turns.
 */
#include "QuestServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace questserver {

namespace fs = std::filesystem;

namespace {

// Accepts a name that adds exactly one segment when joined to a path: no separators, no dot
// folders, no control bytes. Bytes above 0x7f pass, so UTF-8 names work.
bool isPlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, UTF-8 bytes are negative and would wrongly count as below 0x20
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
    });
}

// The result keeps its dot, so "a.JPG" gives ".jpg", and a name without an extension gives an
// empty string.
std::string lowerExtension(const fs::path& file)
{
    std::string extension = file.extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

std::string imageType(const fs::path& file)
{
    const std::string extension = lowerExtension(file);
    if (extension == ".png")
        return "image/png";
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".gif")
        return "image/gif";
    return "application/octet-stream";
}

void refuse(HttpResponse& response, int status, const std::string& why)
{
    response.setText(status, why);
}

// A partial file's name: its writer's process id in it, so a later start can tell a dead
// writer's leftovers from a live one's.
std::string partSuffix()
{
    // Atomic because several threads may ask for a name at once; process 412 gets
    // ".larkway-412-1.part", then ".larkway-412-2.part".
    static std::atomic<unsigned> serial{0};
    return ".larkway-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".part";
}

// Writes all of `data` to `fd`; 0, or the errno of the failure.
int writeAll(int fd, const char* data, size_t size)
{
    // One write may take fewer bytes than asked, so the loop moves on by what was really written.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        // A signal that interrupts the call before anything was written is no failure; the same
        // bytes are tried again.
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno, so it is reported as a full disk instead of looping
        // for ever.
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        data += written;
        size -= size_t(written);
    }
    return 0;
}

// Writes `content` beside `file` as a partial file and returns its name, or sets `failure`.
fs::path writePart(const fs::path& file, const std::string& content, int& failure)
{
    // The suffix is added to the full path, which keeps the partial file in the target's folder,
    // where a rename can replace the target in one step.
    const fs::path temporary = file.string() + partSuffix();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    failure = fd < 0 ? errno : writeAll(fd, content.data(), content.size());
    // Some file systems report a failed write only at close, so its result counts too, but an
    // earlier failure is not overwritten.
    if (fd >= 0 && ::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure != 0) {
        std::error_code error;
        fs::remove(temporary, error);
        return {};
    }
    return temporary;
}

// Where an upload is written while it arrives: beside the event folders (so a rename puts it
// in place) but never listed as one of them.
fs::path incomingFile(const fs::path& uploads)
{
    return uploads / (".upload" + partSuffix());
}

// Whether the process that wrote a partial file is another one still running.
bool writerAlive(const std::string& name)
{
    // The 9 added below is the length of ".larkway-"; strtol then stops at the dash after the
    // process id, so ".larkway-412-3.part" gives 412. A name without the marker has no known
    // writer and counts as dead.
    const size_t at = name.find(".larkway-");
    if (at == std::string::npos)
        return false;
    const long pid = std::strtol(name.c_str() + at + 9, nullptr, 10);
    // Signal 0 sends nothing and just tests whether the process exists; EPERM means it does, under
    // another user. This process's own id counts as dead, because the check runs at start-up, when
    // such a file must come from an earlier process that had the same id.
    return pid > 0 && pid != ::getpid() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// What a killed server left half-written: every partial file of a writer no longer running.
void removeStaleParts(const fs::path& uploads)
{
    // If the uploads folder does not exist yet, the iterator sets the error and the loop does not
    // run.
    std::error_code error;
    for (fs::recursive_directory_iterator it(uploads, error), end; !error && it != end;
         it.increment(error)) {
        // Depth 0 holds events, depth 1 teams and depth 2 a team's files, so nothing deeper needs
        // a visit.
        if (it.depth() >= 2)
            it.disable_recursion_pending();
        // Kept apart from the loop's error, so that one file that cannot be removed does not end
        // the walk.
        std::error_code fileError;
        if (lowerExtension(it->path()) == ".part" && it->is_regular_file(fileError) &&
            !writerAlive(it->path().filename().string()))
            fs::remove(it->path(), fileError);
    }
}

// Disk full, quota used up and file size limit reached: the failures answered with 507 instead of
// 500.
bool noRoom(int failure)
{
    return failure == ENOSPC || failure == EDQUOT || failure == EFBIG;
}

// Reads at most 256 bytes, enough for a 64-digit key digest. A missing file gives an empty string,
// which sameSecret refuses to match.
std::string readSmallFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char text[256];
    in.read(text, sizeof text);
    return std::string(text, size_t(std::max<std::streamsize>(in.gcount(), 0)));
}

// Compared in full whatever differs first, so the time taken says nothing about a secret.
bool sameSecret(const std::string& given, const std::string& secret)
{
    // An empty stored secret matches nothing, not even an empty given one, so a missing or empty
    // key file cannot let a request through.
    if (given.size() != secret.size() || secret.empty())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < secret.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ secret[i]);
    return difference == 0;
}

// The title a photo's challenge goes by on the board: one line, whole characters, capped.
std::string cleanTitle(const std::string& sent)
{
    QString title = QString::fromUtf8(sent.data(), qsizetype(sent.size()));
    // Line breaks are among the control characters removed here, which is what keeps the title on
    // one line.
    title.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")));
    QByteArray bytes = title.toUtf8();
    if (bytes.size() > qsizetype(QuestServer::maxTitleBytes))
        bytes = QString::fromUtf8(bytes.left(qsizetype(QuestServer::maxTitleBytes))).toUtf8();
    return bytes.toStdString();
}

// The real name of an event or team folder whose name was shortened.
const char realNameFile[] = ".name";
// The digest of the key the team's first photo came with.
const char teamKeyFile[] = ".team-key";
const char titleExtension[] = ".title";
const char organiserKeyFile[] = ".organiser-key";
const char organiserCookie[] = "larkway_organiser";
const char teamTakenText[] =
    "This team name is already taken by another phone in this event: choose another team name";
const char noTeamKeyText[] =
    "No team key: this server takes photos only from an app that sends its team key";

// The value a safe name stands for.
std::string unsafeName(const std::string& name)
{
    // safeName writes empty text as "-" and a real dash as "%2D", so this case is unambiguous.
    if (name == "-")
        return "";
    std::string value;
    for (size_t i = 0; i < name.size(); ++i) {
        // Both digits must be there and be hex before stoi sees them, so it cannot throw; a stray
        // '%' is copied as it is. "Team%20A" gives "Team A".
        if (name[i] == '%' && i + 2 < name.size() &&
            std::isxdigit(static_cast<unsigned char>(name[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2]))) {
            value += char(std::stoi(name.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            value += name[i];
        }
    }
    return value;
}

// The name a folder stands for: the one kept beside it when it had to be shortened.
std::string folderValue(const fs::path& folder)
{
    // The name file exists just for shortened folders. When it is missing or empty, the folder's
    // own name is decoded instead.
    std::ifstream in(folder / realNameFile, std::ios::binary);
    std::string value;
    if (in) {
        char text[256];
        in.read(text, sizeof text);
        value.assign(text, size_t(in.gcount()));
        if (!value.empty())
            return value;
    }
    return unsafeName(folder.filename().string());
}

// Both kinds of quote are escaped as well, so the result also fits inside an attribute value.
// Working character by character keeps an added '&' from being escaped again.
std::string htmlEscaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A file name as one path segment of a link.
std::string linkSegment(const std::string& name)
{
    // Stored names already contain %XX, and that text is the real file name. Escaping the percent
    // sign turns "Team%20A" into "Team%2520A", which decodes once to the name on disk.
    std::string out;
    for (const char c : name)
        out += c == '%' ? std::string("%25") : std::string(1, c);
    return out;
}

// Lists either the subfolders or the .jpg files, so title, key and partial files stay out of the
// photo list. A folder that cannot be opened gives an empty list.
std::vector<fs::path> sortedEntries(const fs::path& folder, bool folders)
{
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (folders ? it->is_directory(error)
                    : (it->is_regular_file(error) && lowerExtension(it->path()) == ".jpg"))
            entries.push_back(it->path());
    }
    // Directory iteration has no defined order; sorting keeps the page the same from one reload to
    // the next.
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

// The root is made absolute and canonical once, because inside() compares it part by part with
// canonical paths.
QuestServer::QuestServer(fs::path folder, HttpServer::Options options)
    : root(fs::weakly_canonical(fs::absolute(folder))), server(std::move(options))
{
    // Done before any route exists, so no upload of this server can be under way while partial
    // files are removed.
    removeStaleParts(root / "uploads");
    server.get("/", [](const HttpRequest&, HttpResponse& response) {
        response.setText(200, "Larkway quest server");
    });
    server.get("/QuestFeed.php", [this](const HttpRequest& request, HttpResponse& response) {
        feed(request, response);
    });
    server.get("/QuestLogos/*", [this](const HttpRequest& request, HttpResponse& response) {
        logo(request, response);
    });
    server.upload(
        "/QuestPics/PicUpload.php",
        [this](const HttpRequest& request, HttpResponse& response) {
            return startUpload(request, response);
        },
        maxUploadBytes, true);
    server.get("/uploads", [this](const HttpRequest& request, HttpResponse& response) {
        if (organiserOnly(request, response))
            uploadsPage(response);
    });
    server.get("/uploads/*", [this](const HttpRequest& request, HttpResponse& response) {
        if (!organiserOnly(request, response))
            return;
        // uploads/EVENT/TEAM/PHOTO, each one plain name
        const std::string rest = request.path.substr(std::string("/uploads/").size());
        // Empty segments are kept, so "E//C.jpg" or a trailing slash yields an empty part, which
        // isPlainName then refuses.
        std::vector<std::string> parts;
        for (size_t at = 0;;) {
            const size_t slash = rest.find('/', at);
            parts.push_back(rest.substr(at, slash == std::string::npos ? slash : slash - at));
            if (slash == std::string::npos)
                break;
            at = slash + 1;
        }
        if (parts.size() != 3 || !isPlainName(parts[0]) || !isPlainName(parts[1]) ||
            !isPlainName(parts[2])) {
            refuse(response, 404, "No such photo");
            return;
        }
        const fs::path file = root / "uploads" / parts[0] / parts[1] / parts[2];
        // The team folder also holds the key digest and the titles; this check keeps them from
        // being served by this route.
        if (lowerExtension(file) != ".jpg") {
            refuse(response, 404, "No such photo");
            return;
        }
        if (!serveFile(file, imageType(file), response))
            return;
        // A photo's address changes with it (?v=), so it is kept and only checked by its tag.
        struct stat info {};
        ::fstat(response.fileDescriptor, &info);
        // Size, modification time in nanoseconds and inode, each at most 16 hex digits, with
        // dashes, quotes and the end mark take 53 bytes at most. They are read from the open
        // descriptor, so the tag describes the very file being sent, even if a retake is renamed
        // over it meanwhile.
        char tag[64];
        std::snprintf(tag, sizeof tag, "\"%llx-%llx-%lx\"", (unsigned long long)info.st_size,
                      (unsigned long long)info.st_mtim.tv_sec * 1000000000ull +
                          (unsigned long long)info.st_mtim.tv_nsec,
                      (unsigned long)info.st_ino);
        response.setHeader("ETag", tag);
        response.setHeader("Cache-Control", "private, max-age=31536000, immutable");
        // Just the exact tag matches; a request listing several tags gets the whole photo, which
        // is still a correct answer.
        if (request.header("if-none-match") == tag) {
            ::close(response.fileDescriptor);
            // The closed number must not stay in the response, since the system may soon give it
            // to another file.
            response.fileDescriptor = -1;
            response.status = 304;
            response.body.clear();
        }
    });
    server.setLogger([this](const std::string& line) { log.add(line); });
}

// The thread starts while the members are being initialised, which works because writer is
// declared last: the mutex, condition, buffer and flag exist before it runs. Keep it last.
QuestServer::RequestLog::RequestLog()
    : writer([this] {
          std::unique_lock<std::mutex> lock(mutex);
          for (;;) {
              // The condition is tested before sleeping, so a line added before the thread got
              // here is not missed.
              ready.wait(lock, [this] { return closing || !pending.empty(); });
              // Waking with nothing pending means closing is set. Lines still pending at that
              // point are written first, and the next round ends the thread.
              if (pending.empty())
                  return;
              std::string lines;
              // Swapping takes the whole batch and leaves an empty buffer, so the lock can be
              // released during the slow write and add() does not wait for stdout.
              lines.swap(pending);
              lock.unlock();
              std::fwrite(lines.data(), 1, lines.size(), stdout);
              std::fflush(stdout);
              lock.lock();
          }
      })
{
}

QuestServer::RequestLog::~RequestLog()
{
    {
        // The flag is set under the lock; otherwise the writer could test it, miss the change and
        // the notification, and sleep on while join waits for ever.
        std::lock_guard<std::mutex> lock(mutex);
        closing = true;
    }
    ready.notify_one();
    // Waits until the remaining lines are out; destroying a thread that is still joinable would
    // end the program.
    writer.join();
}

void QuestServer::RequestLog::add(const std::string& line)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending += line;
        pending += '\n';
    }
    // Notified after the lock is released, so the woken writer does not at once block on it.
    ready.notify_one();
}

int QuestServer::bind(const std::string& host, int port)
{
    return server.bind(host, port);
}

// Blocks the calling thread until the server ends; false means it could not start.
bool QuestServer::listen()
{
    if (!server.start())
        return false;
    server.wait();
    return true;
}

void QuestServer::stop()
{
    server.stop();
}

// Dots are escaped too, so no value can become "..", or clash with the server's own dot files.
// "Team A" gives "Team%20A" and "." gives "%2E".
std::string QuestServer::safeName(const std::string& value)
{
    if (value.empty())
        return "-";
    static const char digits[] = "0123456789ABCDEF";
    std::string name;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '_') {
            name += c;
        } else {
            name += '%';
            // The high half of the byte comes first: the two UTF-8 bytes of an é, 0xC3 and 0xA9,
            // become "%C3%A9".
            name += digits[byte >> 4];
            name += digits[byte & 0x0f];
        }
    }
    return name;
}

std::string QuestServer::unsafeName(const std::string& name)
{
    return questserver::unsafeName(name);
}

std::string QuestServer::folderValue(const fs::path& folder)
{
    return questserver::folderValue(folder);
}

std::string QuestServer::storedName(const std::string& value)
{
    std::string name = safeName(value);
    // The limit leaves room for an extension and a partial file's suffix within the 255 bytes that
    // common file systems allow for a name.
    if (name.size() <= maxStoredName)
        return name;
    // FNV-1a over the whole value: 16 hex digits.
    uint64_t hash = 14695981039346656037ull;
    for (const char c : value) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char tail[18];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
    // The tail is '~' and 16 digits, so 200 - 17 = 183 bytes of the name remain. If an escape
    // starts at index 182 or 181 it would be cut, and the loop moves the end back to 182 or 181. A
    // '~' in the value itself is stored as "%7E", so a shortened name cannot equal an unshortened
    // one.
    size_t keep = maxStoredName - (sizeof tail - 1);
    // Never half of a %XX.
    for (size_t back = 1; back <= 2; ++back)
        if (name[keep - back] == '%')
            keep -= back;
    name.resize(keep);
    return name + tail;
}

// Four 32-bit words come out as 32 hex digits.
std::string QuestServer::newKey()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex().toStdString();
}

std::string QuestServer::organiserKeyIn(const fs::path& folder, std::string& failure)
{
    const fs::path file = folder / organiserKeyFile;
    std::string key = readSmallFile(file);
    // The file ends in a newline, written below, which is not part of the key.
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back())))
        key.pop_back();
    if (!key.empty())
        return key;
    key = newKey();
    // Readable by the organiser alone: whoever holds it sees every photo.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes the open fail when the file already exists, so a key that another process has
    // just made is not overwritten. The temporary string lives until the end of this statement,
    // long enough for the write.
    int error = fd < 0 ? errno : writeAll(fd, (key + "\n").data(), key.size() + 1);
    if (fd >= 0 && ::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        failure =
            "cannot keep the organiser's key in " + file.string() + ": " + std::strerror(error);
        return {};
    }
    return key;
}

// organiserOnly reads the key without a lock, so set it before requests are served.
void QuestServer::setOrganiserKey(std::string key)
{
    organiserKey = std::move(key);
}

bool QuestServer::organiserOnly(const HttpRequest& request, HttpResponse& response) const
{
    // With no key set, the check is off and the photo pages are open.
    if (organiserKey.empty())
        return true;
    // A key in the query is judged before the cookie, so a wrong one is refused even when the
    // browser holds a good cookie.
    if (request.hasParam("key")) {
        if (!sameSecret(request.param("key"), organiserKey)) {
            refuse(response, 403, "Wrong organiser key");
            return false;
        }
        // From now on the browser proves it without the key in its addresses.
        response.setHeader("Set-Cookie", std::string(organiserCookie) + "=" + organiserKey +
                                             "; Path=/; HttpOnly; SameSite=Strict" +
                                             (request.secure ? "; Secure" : ""));
        return true;
    }
    const auto cookie = request.cookies.find(organiserCookie);
    // No proof at all is answered with 401 and a hint; a wrong proof gets 403.
    if (cookie == request.cookies.end()) {
        refuse(response, 401,
               "This page is the organiser's: open the Board address that larkway-organiser "
               "serve printed");
        return false;
    }
    if (!sameSecret(cookie->second, organiserKey)) {
        refuse(response, 403, "Wrong organiser key");
        return false;
    }
    return true;
}

// An é typed as one character and one typed as e plus a combining accent give the same bytes here,
// and so the same folder and key. Callers must normalise before calling storedName.
std::string QuestServer::teamOf(const std::string& typed)
{
    return QString::fromUtf8(typed.data(), qsizetype(typed.size()))
        .normalized(QString::NormalizationForm_C)
        .toStdString();
}

// SHA-256 in hex, 64 characters, compared as text with the team's key file.
std::string QuestServer::keyDigest(const std::string& key)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Uploads read the listener without a lock, so set it before the server starts.
void QuestServer::setPhotoListener(std::function<void(const StoredPhoto&)> listener)
{
    photoListener = std::move(listener);
}

int QuestServer::bindTeam(const std::string& eventId, const std::string& typedTeam,
                          const std::string& key, std::string& why)
{
    // startUpload applies the same limits, so a key accepted here is accepted with a photo too.
    if (key.empty() || key.size() > 256) {
        why = noTeamKeyText;
        return 403;
    }
    const std::string teamName = teamOf(typedTeam);
    const std::string event = storedName(eventId);
    const std::string team = storedName(teamName);
    const fs::path eventFolder = root / "uploads" / event;
    const fs::path folder = eventFolder / team;
    const fs::path keyFile = folder / teamKeyFile;
    if (!inside(keyFile)) {
        why = "No such place";
        return 404;
    }
    const std::string digest = keyDigest(key);
    // The same files and lock as the photos', so a name has one key whichever came first.
    std::lock_guard<std::mutex> lock(storing);
    std::error_code error;
    if (fs::exists(keyFile, error)) {
        if (sameSecret(digest, readSmallFile(keyFile)))
            return 0;
        why = teamTakenText;
        return 403;
    }
    // Both answers are needed from before the folders are made: they decide whether a name file is
    // written and what a failure may delete.
    const bool newEvent = !fs::exists(eventFolder, error);
    const bool newTeam = !fs::exists(folder, error);
    fs::create_directories(folder, error);
    std::vector<std::pair<fs::path, std::string>> files;
    // A name file is needed just when storedName had to shorten the value, since the folder name
    // can then no longer be decoded in full.
    if (newEvent && event != safeName(eventId))
        files.emplace_back(eventFolder / realNameFile, eventId);
    if (newTeam && team != safeName(teamName))
        files.emplace_back(folder / realNameFile, teamName);
    // Added last, so that it is also renamed last: the team counts as bound once its other files
    // are in place.
    files.emplace_back(keyFile, digest);
    int failed = error ? error.value() : 0;
    std::vector<std::pair<fs::path, fs::path>> parts;
    // Stops at the first failure, so parts holds whole files alone.
    for (const auto& [place, content] : files) {
        if (failed != 0)
            break;
        const fs::path part = writePart(place, content, failed);
        if (failed == 0)
            parts.emplace_back(part, place);
    }
    for (const auto& [part, place] : parts)
        if (failed == 0) {
            fs::rename(part, place, error);
            failed = error ? error.value() : 0;
        }
    if (failed != 0) {
        // Files already renamed are gone from their partial names, and removing a missing file
        // does nothing.
        for (const auto& [part, place] : parts)
            fs::remove(part, error);
        // The lock is still held, so a folder made in this call cannot contain another upload's
        // files. Folders that existed before are left alone.
        if (newTeam)
            fs::remove_all(folder, error);
        if (newEvent)
            fs::remove_all(eventFolder, error);
        // The errno was copied to failed earlier, because the clean-up calls overwrite error.
        why = noRoom(failed) ? "Not enough room on the server: nothing was stored"
                             : std::string("Cannot bind the team: ") + std::strerror(failed);
        return noRoom(failed) ? 507 : 500;
    }
    return 0;
}

bool QuestServer::inside(const fs::path& path) const
{
    std::error_code error;
    // Resolves symbolic links and dots in the part of the path that exists, so a link leading out
    // of the folder is seen for what it is; the rest need not exist yet.
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (error)
        return false;
    // Compared part by part, not as text, so "/srv/quest2" does not count as inside "/srv/quest".
    // The root itself does not count as inside either.
    const auto [rootEnd, pathAt] =
        std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    return rootEnd == root.end() && pathAt != resolved.end();
}

// On false the caller must leave the response alone; for a path outside the root it already holds
// the 404.
bool QuestServer::serveFile(const fs::path& file, const std::string& contentType,
                            HttpResponse& response)
{
    if (!inside(file)) {
        refuse(response, 404, "Not found");
        return false;
    }
    // Sent as it is on disk: no copy in memory, and no compression on the fly.
    return response.setFile(file.string(), contentType);
}

void QuestServer::feed(const HttpRequest& request, HttpResponse& response)
{
    const std::string event = request.param("eventID");
    // The event id is used here as a folder name unchanged, unlike under uploads, so it has to be
    // a plain name.
    if (!isPlainName(event)) {
        refuse(response, 404, "No such event");
        return;
    }
    serveFile(root / "events" / event / "feed.xml", "text/xml; charset=utf-8", response);
}

void QuestServer::logo(const HttpRequest& request, HttpResponse& response)
{
    const std::string name = request.path.substr(std::string("/QuestLogos/").size());
    // The route's wildcard may match more than one segment; a slash in the rest is refused here.
    if (!isPlainName(name)) {
        refuse(response, 404, "No such logo");
        return;
    }
    const fs::path file = root / "logos" / name;
    serveFile(file, imageType(file), response);
}

// One photo arriving: straight to disk beside the event folders, renamed into place when whole,
// with its team's and title's files. Either all of them are stored or none.
class QuestServer::Upload : public HttpUpload {
public:
    Upload(QuestServer& server, fs::path incoming) : server(server), incoming(std::move(incoming))
    {
        // A constructor cannot answer the request, so the errno is kept for receive and finish.
        // The member is used because the parameter of the same name has been moved from.
        fd = ::open(this->incoming.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        failure = fd < 0 ? errno : 0;
    }
    // An upload that is dropped before it is stored, for whatever reason, takes its partial file
    // with it.
    ~Upload() override
    {
        if (fd >= 0)
            ::close(fd);
        std::error_code error;
        if (!kept)
            fs::remove(incoming, error);
    }

    // Called with one piece of a form part at a time; a change of field name marks the start of
    // another part.
    bool receive(const std::string& field, const char* data, size_t size) override
    {
        // Only the first part named userfile is the photo; others are passed over.
        if (field != current) {
            current = field;
            inPhoto = field == "userfile" && !hasPhoto;
            hasPhoto = hasPhoto || inPhoto;
        }
        // Pieces of other parts are accepted and dropped. After a failed write nothing more is
        // written, and the false returned below reports it.
        if (inPhoto && failure == 0) {
            failure = writeAll(fd, data, size);
            photoBytes += size;
        }
        return failure == 0;
    }

    void finish(HttpBodyEnd end, const HttpRequest& request, HttpResponse& response) override
    {
        // Closed before anything is judged, so that a late write error is known before the photo
        // could be stored. The descriptor becomes -1 so the destructor does not close it again.
        if (fd >= 0 && ::close(fd) != 0 && failure == 0)
            failure = errno;
        fd = -1;
        if (end == HttpBodyEnd::tooLarge)
            return refuse(response, 413, "Photo too large");
        if (failure != 0)
            return refuseWrite(response, failure);
        if (end == HttpBodyEnd::incomplete)
            return refuse(response, 400,
                          "Upload cut off: the form ended after " +
                              std::to_string(request.bodyBytes) + " bytes, " +
                              (hasPhoto ? std::to_string(photoBytes) + " of them the photo's,"
                                        : std::string("no photo among them,")) +
                              " before its closing boundary; nothing was stored");
        if (!hasPhoto)
            return refuse(response, 400, "No userfile: the form has no part named userfile");
        store(request, response);
    }

private:
    void refuseWrite(HttpResponse& response, int error)
    {
        if (noRoom(error))
            refuse(response, 507, "Not enough room on the server: nothing was stored");
        else
            refuse(response, 500,
                   std::string("Cannot store the photo: ") + std::strerror(error) +
                       "; nothing was stored");
    }

    void store(const HttpRequest& request, HttpResponse& response)
    {
        const std::string eventId = request.param("eventID");
        const std::string teamName = teamOf(request.param("teamName"));
        const std::string event = storedName(eventId);
        const std::string team = storedName(teamName);
        const fs::path eventFolder = server.root / "uploads" / event;
        const fs::path folder = eventFolder / team;
        // The file is named by the challenge, so a team's new photo for the same challenge
        // replaces the old one.
        const fs::path file = folder / (storedName(request.param("chlgID")) + ".jpg");
        if (!server.inside(file))
            return refuse(response, 404, "No such place");

        // One team's uploads bind its key one after the other.
        std::lock_guard<std::mutex> lock(server.storing);
        std::error_code error;
        // Taken before the folders are made, since undo may delete just what this upload created.
        const bool newEvent = !fs::exists(eventFolder, error);
        const bool newTeam = !fs::exists(folder, error);
        std::vector<fs::path> parts;
        int failed = 0;
        const auto undo = [&] {
            for (const fs::path& part : parts)
                fs::remove(part, error);
            if (newTeam)
                fs::remove_all(folder, error);
            if (newEvent)
                fs::remove_all(eventFolder, error);
        };
        const auto keyFile = folder / teamKeyFile;
        const std::string key = request.param("teamKey");
        // startUpload made this check without the lock, before the photo arrived. Another phone
        // may have bound the name since, so it is made again under the lock.
        if (!newTeam && fs::exists(keyFile, error) &&
            !sameSecret(keyDigest(key), readSmallFile(keyFile)))
            return refuse(response, 403, teamTakenText);
        fs::create_directories(folder, error);
        if (error)
            failed = error.value();
        // Written beside their places first; only whole files are renamed in.
        std::vector<std::pair<fs::path, std::string>> files;
        if (newEvent && event != safeName(eventId))
            files.emplace_back(eventFolder / realNameFile, eventId);
        if (newTeam && team != safeName(teamName))
            files.emplace_back(folder / realNameFile, teamName);
        // A team folder that has no key file yet is bound by this photo.
        if (newTeam || !fs::exists(keyFile, error))
            files.emplace_back(keyFile, keyDigest(key));
        // The title lies beside the photo: "C.jpg" gets "C.title". storedName leaves no dots in a
        // name, so nothing but the ".jpg" is replaced.
        fs::path title = file;
        title.replace_extension(titleExtension);
        const std::string titleText = cleanTitle(request.param("chlgTitle"));
        if (!titleText.empty())
            files.emplace_back(title, titleText);
        std::vector<fs::path> places;
        for (const auto& [place, content] : files) {
            if (failed != 0)
                break;
            // parts and places match by index. A failed write adds an empty path, which undo's
            // remove passes over.
            parts.push_back(writePart(place, content, failed));
            places.push_back(place);
        }
        if (failed != 0) {
            undo();
            return refuseWrite(response, failed);
        }
        for (size_t i = 0; i < parts.size() && !error; ++i)
            fs::rename(parts[i], places[i], error);
        if (titleText.empty())
            fs::remove(title, error); // a retake from an app that sends none
        error.clear();
        // The partial file lies under the same uploads folder, so no bytes are copied, and someone
        // viewing an older photo of this challenge does not see half of the new one.
        if (failed == 0)
            fs::rename(incoming, file, error);
        if (error) {
            undo();
            return refuseWrite(response, error.value());
        }
        kept = true;
        response.setText(200, "Stored " + fs::relative(file, server.root).string());
        // The listener runs while storing is held: a slow one delays other uploads, and one that
        // calls bindTeam would deadlock, because the mutex is not recursive.
        if (server.photoListener) {
            const auto written = fs::last_write_time(file, error);
            // The file clock need not count from 1970, so the time is converted to system time
            // first; 0 stands for a time that could not be read.
            const int64_t arrived =
                error ? 0
                      : std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::file_clock::to_sys(written).time_since_epoch())
                            .count();
            // The values must follow the order of StoredPhoto's fields, as most are strings and a
            // swap would still compile.
            server.photoListener({eventId, teamName, request.param("chlgID"), titleText, event,
                                  team, file.filename().string(), arrived});
        }
    }

    // A plain reference: the server must outlive its uploads.
    QuestServer& server;
    fs::path incoming;
    int fd = -1;
    // Differs from an empty field name, so even an unnamed first part counts as a new one.
    std::string current = "\n";
    bool inPhoto = false;
    bool hasPhoto = false;
    uint64_t photoBytes = 0;
    // The errno of the first failure, 0 while all is well.
    int failure = 0;
    bool kept = false;
};

// A null result means the request is refused and the response already says why; otherwise the
// returned object takes in the body.
std::unique_ptr<HttpUpload> QuestServer::startUpload(const HttpRequest& request,
                                                     HttpResponse& response)
{
    // Known before a byte of the photo is read: a team name another phone holds.
    const std::string key = request.param("teamKey");
    if (key.empty() || key.size() > 256) {
        refuse(response, 403, noTeamKeyText);
        return nullptr;
    }
    const fs::path keyFile = root / "uploads" / storedName(request.param("eventID")) /
                             storedName(teamOf(request.param("teamName"))) / teamKeyFile;
    std::error_code error;
    // An early check without the lock, to spare a phone a long upload in vain; store makes the
    // binding decision.
    if (fs::exists(keyFile, error) && !sameSecret(keyDigest(key), readSmallFile(keyFile))) {
        refuse(response, 403, teamTakenText);
        return nullptr;
    }
    const fs::path uploads = root / "uploads";
    // The error is not looked at here: without the folder the Upload cannot open its file, and
    // finish reports that.
    fs::create_directories(uploads, error);
    return std::make_unique<Upload>(*this, incomingFile(uploads));
}

void QuestServer::uploadsPage(HttpResponse& response)
{
    // The page holds no script; the refresh tag reloads it every 10 seconds to bring in new
    // photos.
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                       "<meta http-equiv=\"refresh\" content=\"10\">"
                       "<title>Quest photos</title><style>"
                       "body{font-family:sans-serif;margin:2em;background:#faf6ec;color:#3b2a1a}"
                       "figure{display:inline-block;margin:0 1em 1em 0}"
                       "img{max-width:240px;max-height:240px;border:6px solid white;"
                       "box-shadow:0 1px 4px #0004}</style></head><body>\n<h1>Quest photos</h1>\n";
    int photos = 0;
    for (const fs::path& event : sortedEntries(root / "uploads", true)) {
        const std::string eventName = event.filename().string();
        page += "<h2>Event " + htmlEscaped(folderValue(event)) + "</h2>\n";
        for (const fs::path& team : sortedEntries(event, true)) {
            const std::string teamName = team.filename().string();
            page += "<h3>Team " + htmlEscaped(folderValue(team)) + "</h3>\n";
            for (const fs::path& photo : sortedEntries(team, false)) {
                const std::string photoName = photo.filename().string();
                std::error_code timeError;
                const auto written = fs::last_write_time(photo, timeError);
                // The file's time in the address makes a retake a new address, which the year-long
                // caching of photos depends on.
                const std::string link = "/uploads/" + linkSegment(eventName) + "/" +
                                         linkSegment(teamName) + "/" + linkSegment(photoName) +
                                         "?v=" + std::to_string(written.time_since_epoch().count());
                // The caption is decoded from the file name. A shortened challenge name shows its
                // cut text and hash, because just events and teams keep a name file.
                page += "<figure><a href=\"" + link + "\"><img src=\"" + link +
                        "\" alt=\"\"></a>"
                        "<figcaption>Challenge " +
                        htmlEscaped(unsafeName(photo.stem().string())) + "</figcaption></figure>\n";
                ++photos;
            }
        }
    }
    if (photos == 0)
        page += "<p>No photos yet.</p>\n";
    page += "</body></html>\n";
    response.contentType = "text/html; charset=utf-8";
    response.body = page;
}

} // namespace questserver
