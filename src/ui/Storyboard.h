#pragma once

#include <QMap>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;
struct Platform;

// The screens of the app by identifier, and the layout in use. Both layouts hold the same
// identifiers; a screen that lays itself out differently reads layoutName() or screenSize().
// main.cpp registers every screen before the app delegate builds the window; a test registers
// the ones it needs on its own device.
class Storyboard {
public:
    using Factory = std::function<QWidget*(Platform& platform)>;

    static inline const QString iPhone35 = QStringLiteral("Storyboard_iPhone35");
    static inline const QString iPhone4Plus = QStringLiteral("Storyboard_iPhone4Plus");
    // Every layout is a phone this wide, in points.
    static constexpr int screenWidth = 320;

    explicit Storyboard(Platform& platform) : platform(platform) {}

    // A later registration under the same identifier replaces the earlier one.
    void registerScreen(const QString& identifier, Factory factory);
    bool contains(const QString& identifier) const { return factories.contains(identifier); }
    // A new screen, without parent; none for an identifier nobody registered.
    QWidget* instantiateViewControllerWithIdentifier(const QString& identifier) const;

    void setLayout(const QString& name, QSize screenSize);
    const QString& layoutName() const { return name; }
    QSize screenSize() const { return size; }

private:
    Platform& platform;
    QMap<QString, Factory> factories;
    QString name;
    QSize size{screenWidth, 568};
};
