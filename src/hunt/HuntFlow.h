#pragma once

#include <QString>

#include <optional>

// The scan button's two images: no hunt yet (or time is up), and a hunt under way.
namespace ScanButton {
inline const QString start = QStringLiteral("scan_start.png");
inline const QString inHunt = QStringLiteral("scan_code.png");
} // namespace ScanButton

// What the code interpreter asks of the hunt: the downloads, the prompts, the reset, the scan
// button. The hunt implements it.
class HuntFlow {
public:
    virtual ~HuntFlow() = default;
    virtual bool connectedToInternet() = 0;
    virtual void questCodeScanned(const QString& eventId) = 0;
    virtual void getQuestLogo(const QString& logoName, const QString& picLogoName) = 0;
    virtual void teamNamePrompt() = 0;
    virtual void resetHunt() = 0;
    virtual void setScanButtonImage(const QString& imageName) = 0;
    // A scanned code's row was written: its points (none for a prize) or its prize's title.
    virtual void codeStored(const QString& category, qint64 codeId, std::optional<qint64> points,
                            const QString& prize) = 0;
};
