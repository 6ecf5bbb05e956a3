#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QStackedWidget;

struct TabBarItem {
    QString title;
    QPixmap selectedImage;
    QPixmap unselectedImage;
};

// The tab bar along the bottom edge and the screens it switches between.
class TabBarController : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 49;

    explicit TabBarController(QWidget* parent = nullptr);

    // Adds a tab showing `screen` (usually a navigation controller); returns its index.
    int addTab(QWidget* screen, const QString& title);
    // Adds a tab whose screen is made by `make` when it is first selected or asked for.
    int addTab(std::function<QWidget*()> make, const QString& title);
    int count() const { return int(tabs.size()); }
    QWidget* viewControllerAt(int index) const;
    int selectedIndex() const { return selected; }
    void setSelectedIndex(int index);
    // The tab whose screen is `widget` or holds it; -1 for none.
    int indexOf(const QWidget* widget) const;

    const TabBarItem& item(int index) const { return items[index]; }
    void setItemImages(int index, const QPixmap& selectedImage, const QPixmap& unselectedImage);
    // For a screen inside one of the tabs: sets that tab's images. False when it is in none.
    bool setItemImagesFor(const QWidget* screen, const QPixmap& selectedImage,
                          const QPixmap& unselectedImage);

    // The look of the bar.
    void setBackgroundImage(const QPixmap& image);
    void setSelectionIndicatorImage(const QPixmap& image);
    void setTitleFont(const QFont& font);
    void setTitleColors(const QColor& normal, const QColor& selectedColor);
    const QPixmap& backgroundImage() const { return background; }
    const QPixmap& selectionIndicatorImage() const { return indicator; }
    const QFont& titleFont() const { return font; }
    QColor titleColor(bool selectedState) const { return selectedState ? selectedTitle : title; }

    QWidget* tabBar() const { return bar; }
    QRect contentRect() const { return QRect(0, 0, width(), qMax(0, height() - barHeight)); }

    // The tab bar controller that holds `widget`, or none.
    static TabBarController* of(const QWidget* widget);

signals:
    void selectedIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TabBar;
    QStackedWidget* content;
    QWidget* bar;
    QWidget* screenAt(int index) const;
    void switchByKey(int index);

    // Filled in as lazy tabs are first needed.
    mutable QList<QWidget*> tabs;
    mutable QList<std::function<QWidget*()>> makers;
    QList<TabBarItem> items;
    int selected = -1;
    QPixmap background;
    QPixmap indicator;
    QFont font;
    QColor title{224, 224, 224};
    QColor selectedTitle{Qt::white};
};
