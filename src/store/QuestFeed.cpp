/*
 * Fetches a quest's XML feed and its logos and hands what they hold to the host. The public entry
 * points show a prompt and queue the slow work, so the downloads run after they have returned. A
 * feed goes from downloadFeed() to parseFeed(), whose walk passes each Code and Answer element to
 * the host. Logos are saved in the documents folder, and the hosted-by picture is then loaded from
 * there. Failed downloads are logged, and the prompts queued behind them do not depend on the
 * result.
 */
#include "store/QuestFeed.h"

#include <QFileInfo>
#include <QImage>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "app/PreferenceKeys.h"
#include "platform/Console.h"
#include "platform/Documents.h"
#include "platform/Http.h"
#include "platform/LeadingInteger.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/ServerAddress.h"
#include "platform/WholeFile.h"
#include "store/FeedHost.h"
#include "store/FeedRequests.h"
#include "store/HexRecord.h"
#include "store/LogoName.h"

namespace {

bool isElement(pugi::xml_node node)
{
    return node.type() == pugi::node_element;
}

pugi::xml_node elementFrom(pugi::xml_node node)
{
    // Skips text, comments and other nodes between elements. A null node comes back null, which is
    // how the loops over siblings end.
    while (node && !isElement(node))
        node = node.next_sibling();
    return node;
}

pugi::xml_node firstChildElement(pugi::xml_node node)
{
    return elementFrom(node.first_child());
}

pugi::xml_node nextSiblingElement(pugi::xml_node node)
{
    return elementFrom(node.next_sibling());
}

bool named(pugi::xml_node node, const char* name)
{
    return std::strcmp(node.name(), name) == 0;
}

// The UTF-8 texts of the first direct child elements called `names`, read in place in one pass
// over the children; empty for a name that no child has.
template <size_t N>
std::array<QByteArrayView, N> childTexts(pugi::xml_node node, const char* const (&names)[N])
{
    std::array<QByteArrayView, N> texts;
    // Kept apart from the texts because a first child with empty text still counts: a later child
    // of the same name must not replace it.
    std::array<bool, N> found{};
    for (pugi::xml_node child = firstChildElement(node); child; child = nextSiblingElement(child))
        for (size_t i = 0; i < N; ++i)
            if (!found[i] && named(child, names[i])) {
                found[i] = true;
                // The view points into the parsed document, so it may be used only while that
                // document lives.
                texts[i] = QByteArrayView(child.text().get());
                break;
            }
    return texts;
}

} // namespace

QuestFeed::QuestFeed(Platform& platform, FeedRequests& pending, FeedHost& host)
    : platform(platform), pending(pending), host(host)
{
}

QuestFeed::~QuestFeed() = default;

void QuestFeed::schedule(MainQueue::Work work)
{
    platform.queue.after(delay, std::move(work), &context);
}

void QuestFeed::questCodeScanned(const QString& eventId)
{
    // While a logo is pending, the wait prompt and the team name prompt are left to
    // getQuestLogo(), which clears the flag. Showing them here too would ask twice.
    const bool ownPrompt = !pending.logoPending;
    if (ownPrompt)
        host.showWaitPrompt();
    // The id is captured by copy, since the caller's string may be gone when the work runs.
    schedule([this, eventId] { downloadFeed(eventId); });
    if (ownPrompt)
        schedule([this] {
            host.removeWaitPrompt();
            host.teamNamePrompt();
        });
}

void QuestFeed::getQuestLogo(const QString& logoName, const QString& picLogoName)
{
    host.showWaitPrompt();
    schedule([this, logoName, picLogoName] { downloadLogos(logoName, picLogoName); });
    schedule([this] {
        host.removeWaitPrompt();
        // Cleared before the team name prompt, so a quest code scanned from then on handles its
        // own prompts again.
        pending.logoPending = false;
        host.teamNamePrompt();
    });
}

void QuestFeed::setQuestName(const QString& eventId)
{
    ::setQuestName(platform.preferences, eventId);
}

void QuestFeed::downloadFeed(const QString& eventId)
{
    // Set before the download, so the quest has its name even when the feed cannot be fetched.
    setQuestName(eventId);
    HttpReply reply;
    if (platform.http)
        reply =
            platform.http->get(feedAddress(eventId), Http::feedMaxBytes, pending.requestsDeadline);
    else
        reply.error = QStringLiteral("No network");
    // Only completion is tested, not the status. An error page goes on to the parser, and the
    // status is logged if it cannot be read.
    if (!reply.completed) {
        Console::log(QStringLiteral("Quest feed not fetched: ") + reply.error);
        return;
    }
    const FeedParse parse = parseFeed(reply.body);
    if (parse.read)
        Console::log(QStringLiteral("Quest feed read: %1 codes, %2 answers")
                         .arg(parse.walk.codes)
                         .arg(parse.walk.answers));
    else
        Console::log(QStringLiteral("Quest feed not read (status %1, %2 bytes): ")
                         .arg(reply.status)
                         .arg(reply.body.size()) +
                     parse.error);
}

FeedParse QuestFeed::parseFeed(const QByteArray& body)
{
    FeedParse parse;
    // An element's first text is kept in the element itself rather than a node of its own: a
    // third of the nodes for a feed, and every text still reads the same.
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(body.constData(), size_t(body.size()),
                             pugi::parse_default | pugi::parse_embed_pcdata, pugi::encoding_utf8);
    if (!result) {
        parse.error = QString::fromUtf8(result.description());
        parse.offset = qint64(result.offset);
        return parse;
    }
    const pugi::xml_node root = document.document_element();
    if (!root) {
        parse.error = QStringLiteral("No root element");
        return parse;
    }
    // From here on the parse counts as read, even if the walk finds no codes. No return lies
    // between the two host calls, so a started walk is also reported as ended.
    parse.read = true;
    host.feedWalkStarted();
    parse.walk = traverseElement(root);
    host.feedWalkEnded();
    return parse;
}

FeedWalk QuestFeed::traverseElement(pugi::xml_node element)
{
    // Post-order without recursion, so a deeply nested document cannot exhaust the stack.
    FeedWalk walk;
    // Holds the elements whose children are being visited, the innermost last. For a Feed holding
    // a Code with an ID, then an Answer, the order handled is ID, Code, Answer, Feed.
    std::vector<pugi::xml_node> parents;
    pugi::xml_node node = elementFrom(element);
    for (;;) {
        if (node) {
            if (const pugi::xml_node child = firstChildElement(node)) {
                parents.push_back(node);
                node = child;
                continue;
            }
        } else if (parents.empty()) {
            break;
        } else {
            // A popped element has had its children handled, so it goes straight to
            // handleElement(). Testing it for children again would loop forever.
            node = parents.back();
            parents.pop_back();
        }
        handleElement(node, walk);
        node = nextSiblingElement(node);
    }
    return walk;
}

void QuestFeed::handleElement(pugi::xml_node element, FeedWalk& walk)
{
    static constexpr const char* codeFields[] = {"ID", "Content"};
    static constexpr const char* answerFields[] = {"CodeID", "AnswerID", "AnswerContent"};
    // The walk hands over elements from any depth, so Code and Answer match wherever they are
    // nested. Their fields, though, are looked for among direct children only.
    if (named(element, "Code")) {
        const auto [id, content] = childTexts(element, codeFields);
        // Hex of odd length gives no record, and that empty optional is passed on for the host to
        // deal with. The code is counted either way.
        host.checkQuestCode(leadingInteger(id), stringFromHexString(content));
        ++walk.codes;
    } else if (named(element, "Answer")) {
        const auto [codeId, answerId, content] = childTexts(element, answerFields);
        // A choice that does not decode is stored as empty text.
        const QString answer = stringFromHexString(content).value_or(QString());
        // The answer's id goes first here, although the fields above are listed with the code's id
        // first.
        host.saveAnswerData(leadingInteger(answerId), leadingInteger(codeId), answer);
        ++walk.answers;
    }
}

void QuestFeed::downloadLogos(const QString& logoName, const QString& picLogoName)
{
    if (!logoName.isEmpty()) {
        // The name is stored before the download, so it stays in the preferences even when the
        // logo is refused or cannot be fetched.
        platform.preferences.setString(Key::logoName, logoName);
        platform.preferences.synchronize();
        fetchLogo(logoName);
        // The hosted-by rule writes the image size and the laid-out size to the console.
        host.showHostedByLogo(hostedByImage(logoName));
    }
    // `noPicLogo` is a name that stands for having no picture logo, so it is neither stored nor
    // fetched.
    if (!picLogoName.isEmpty() && picLogoName != noPicLogo) {
        platform.preferences.setString(Key::picLogoName, picLogoName);
        platform.preferences.synchronize();
        fetchLogo(picLogoName);
    }
}

void QuestFeed::fetchLogo(const QString& name)
{
    // A refused name is an unreachable logo: nothing fetched or written.
    if (!isLogoFileName(name)) {
        Console::log(QStringLiteral("Logo name refused: ") + name);
        return;
    }
    if (!platform.http)
        return;
    const HttpReply reply =
        platform.http->get(logoAddress(name), Http::logoMaxBytes, pending.requestsDeadline);
    // An error page is not a logo: only a successful, non-empty answer is kept.
    if (!reply.completed || reply.status < 200 || reply.status > 299 || reply.body.isEmpty()) {
        Console::log(QStringLiteral("Logo not fetched: ") + name + QStringLiteral(" ") +
                     (reply.completed ? QString::number(reply.status) : reply.error));
        return;
    }
    // Reached only with a complete, successful body, so a failed download leaves an earlier file
    // of this name as it was.
    const QString error = WholeFile::replace(platform.documents.filePath(name), reply.body);
    if (!error.isEmpty())
        Console::log(QStringLiteral("Logo not written: ") + name + QStringLiteral(" ") + error);
}

QImage QuestFeed::hostedByImage(const QString& name) const
{
    QImage image;
    // The same name test as in fetchLogo(), so a refused name cannot open one of the app's other
    // files as a picture. It falls through to the default image, as a missing file does.
    if (isLogoFileName(name)) {
        const QString path = platform.documents.filePath(name);
        if (QFileInfo(path).isFile())
            image.load(path);
    }
    // A file that is there but is no picture would leave the view with no size to lay out.
    if (image.isNull())
        image.load(defaultLogoImage);
    return image;
}

QUrl QuestFeed::feedAddress(const QString& eventId) const
{
    // Encoding keeps the id within its parameter: "a&b" is sent as "a%26b" instead of starting a
    // second parameter.
    return questServerAddress(platform.settings,
                              "QuestFeed.php?eventID=" + QUrl::toPercentEncoding(eventId));
}

QUrl QuestFeed::logoAddress(const QString& name) const
{
    // The name becomes one path segment, with spaces and accented letters encoded.
    return questServerAddress(platform.settings, "QuestLogos/" + QUrl::toPercentEncoding(name));
}
