#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "support/backend/signed_in_backend_fixture.h"

class AnnouncementService;
class QWidget;

namespace platform {
class Router;
namespace ui {
class RouterView;
}
} // namespace platform

namespace testsupport {

// The office pages of the announcements shown through the office shell on a router, against the
// local backend, signed in as the office member of the signed-in fixture.
class AnnouncementScreensFixture : public SignedInBackendFixture
{
protected:
    AnnouncementScreensFixture();
    ~AnnouncementScreensFixture() override;

    void SetUp() override;
    void TearDown() override;

    // Replaces the router's stack with the location and waits until its page shows.
    void go(const QString &location);
    // Opens the location over the current page and waits until its page shows.
    void push(const QString &location);
    QString location() const;
    bool canGoBack() const;
    // The announcement page on top, null before it shows.
    QWidget *page() const;
    // Waits until the page on top shows nothing that is still loading.
    bool settled();
    void click(QWidget *widget);

    AnnouncementService &service();
    // The workplace's active categories in the backend's order (the built-in ones at first).
    QStringList categoryIds();
    // A draft made through the office's own calls; its id.
    QString draft(const QString &title, const QString &body = QStringLiteral("Details follow."));
    QString published(const QString &title);

    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;

private:
    std::unique_ptr<AnnouncementService> m_service;
};

} // namespace testsupport
