#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

#include "app/driver_profile_links.h"

namespace platform {
class Router;
}

// A row of the profile's lists: an icon in a tinted square, the title over its subtitle and a
// chevron. The whole row is the tap target.
class DriverProfileLinkTile final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverProfileLinkTile)

public:
    DriverProfileLinkTile(const QString &icon, const QColor &iconColor, const QString &title,
                          const QString &subtitle, QWidget *parent = nullptr);
    ~DriverProfileLinkTile() override;

    QString title() const { return m_title; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};

// The driver's other screens on one card, thin dividers between; a tap pushes the screen so
// that going back returns to the profile. Follows the session (the zero-hours link).
class DriverProfileWorkLinks final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverProfileWorkLinks)

public:
    explicit DriverProfileWorkLinks(platform::Router &router, QWidget *parent = nullptr);
    ~DriverProfileWorkLinks() override;

    QList<DriverProfileLinkTile *> tiles() const { return m_tiles; }

private:
    void rebuild();

    platform::Router &m_router;
    QWidget *m_card = nullptr;
    QList<DriverProfileLinkTile *> m_tiles;
};

// The account actions: settings, the legal links, the note that the company manages the
// account, the app switch, switching workplace and signing out.
class DriverProfileAccountCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverProfileAccountCard)

public:
    DriverProfileAccountCard(platform::Router &router, bool canSwitchWorkplace,
                             QWidget *parent = nullptr);
    ~DriverProfileAccountCard() override;

private:
    QCoro::Task<> openLegalLink(bool privacy);
    QCoro::Task<> signOut();
    QCoro::Task<> switchApp();

    platform::Router &m_router;
    bool m_signingOut = false;
};

namespace DriverProfileAccount {
// Drops the active workplace and goes to the workplace choice; no confirmation.
void switchWorkplace(platform::Router &router);
} // namespace DriverProfileAccount
