#pragma once

#include <QPointer>
#include <QWidget>

#include "app/target_platform.h"

class QLabel;
class QVBoxLayout;
struct DemoSignInDetails;

// Wraps a page. On the demo workplace a band above it says so and gives the sign-ins the demo
// was seeded with, the office one and the driver one, the build's own app first; otherwise it
// shows the page alone.
class MockModeBanner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MockModeBanner)

public:
    explicit MockModeBanner(QWidget *child = nullptr, QWidget *parent = nullptr);

    // The page shown below the band; the banner takes it over. The earlier page is deleted.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    // The band's text, empty when not on the demo workplace.
    QString bannerText() const;

    // Both sign-ins: on phones the demo driver's first, on other builds the office one. A
    // driver at the build's driver domain is given by username, the form the sign-in takes.
    static QString textFor(const DemoSignInDetails &signIn,
                           TargetPlatform platform = buildTargetPlatform());

private:
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_band = nullptr;
    QPointer<QWidget> m_child;
};
