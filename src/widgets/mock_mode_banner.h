#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// Wraps a page. On the demo workplace a band above it says so and gives the office sign-in the
// demo was seeded with; otherwise it shows the page alone.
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

    static QString textFor(const QString &email, const QString &password);

private:
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_band = nullptr;
    QPointer<QWidget> m_child;
};
