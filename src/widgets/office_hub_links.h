#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

// An office page a hub links to: opened (the location replaced) when its tile or row is tapped.
struct OfficeHubEntry
{
    QString title;
    std::optional<QString> subtitle;
    QString routePath;
    QString icon; // a Material icon name

    bool operator==(const OfficeHubEntry &) const = default;
};

// A titled group of hub links: a two-column tile grid on wide layouts, a card of rows on
// compact ones. Empty, it takes no space at all.
class OfficeHubPremiumLinkSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeHubPremiumLinkSection)

public:
    OfficeHubPremiumLinkSection(const QString &title, QList<OfficeHubEntry> entries, bool onBrand,
                                QWidget *parent = nullptr);
    ~OfficeHubPremiumLinkSection() override;
};

// One card listing the links as rows, thin rules between: the compact form of a tile grid.
class OfficeHubPremiumLinkCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeHubPremiumLinkCard)

public:
    explicit OfficeHubPremiumLinkCard(const QList<OfficeHubEntry> &entries,
                                      QWidget *parent = nullptr);
    ~OfficeHubPremiumLinkCard() override;
};

// Two columns of 148-high tiles with 12 between columns and rows.
class OfficeHubPremiumTileGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeHubPremiumTileGrid)

public:
    explicit OfficeHubPremiumTileGrid(const QList<OfficeHubEntry> &entries,
                                      QWidget *parent = nullptr);
    ~OfficeHubPremiumTileGrid() override;
};

class OfficeHubPremiumGridTile final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeHubPremiumGridTile)

public:
    explicit OfficeHubPremiumGridTile(const OfficeHubEntry &entry, QWidget *parent = nullptr);
    ~OfficeHubPremiumGridTile() override;
};

class OfficeHubPremiumLinkTile final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeHubPremiumLinkTile)

public:
    explicit OfficeHubPremiumLinkTile(const OfficeHubEntry &entry, QWidget *parent = nullptr);
    ~OfficeHubPremiumLinkTile() override;
};

// Small shortcut tiles, two to five to a row by the available width.
class OfficeHubDesktopShortcutStrip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeHubDesktopShortcutStrip)

public:
    explicit OfficeHubDesktopShortcutStrip(const QList<OfficeHubEntry> &entries,
                                           QWidget *parent = nullptr);
    ~OfficeHubDesktopShortcutStrip() override;

    // floor(width / 212), kept within 2..5.
    static int columnsForWidth(int width);
};

class OfficeHubDesktopShortcutTile final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeHubDesktopShortcutTile)

public:
    // A tap runs the action when one is given, else opens the entry's page.
    explicit OfficeHubDesktopShortcutTile(const OfficeHubEntry &entry,
                                          std::function<void()> onTap = {},
                                          QWidget *parent = nullptr);
    ~OfficeHubDesktopShortcutTile() override;
};
