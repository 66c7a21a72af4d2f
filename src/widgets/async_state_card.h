#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include "widgets/surface_cards.h"

class QLabel;

// The card every screen shows while it loads, when a list is empty or when a load failed: a
// spinner or an icon tile beside a short message.
class AsyncStateCard final : public SurfaceCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AsyncStateCard)

public:
    AsyncStateCard(const QString &icon, const QString &message, bool loading = false,
                   QWidget *parent = nullptr);
    ~AsyncStateCard() override;

    bool isLoading() const { return m_loading; }
    QString message() const { return m_message; }

private:
    bool m_loading;
    QString m_message;
};

// A small circular progress spinner, drawn by itself so that no style is needed.
class ProgressSpinner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressSpinner)

public:
    ProgressSpinner(int size, int stroke, QColor color, QWidget *parent = nullptr);
    ~ProgressSpinner() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int m_stroke;
    QColor m_color;
    int m_angle = 0;
    int m_timerId = 0;
};

// The pill of a status badge: icon and label in the foreground colour on the fill, thin border.
struct StatusBadgeColors
{
    QColor foreground;
    QColor fill;
    QColor border;

    // A tone's colour with the standard status fill and border.
    static StatusBadgeColors fromTone(const QColor &foreground);
    // Follows a theme colour: fill and border at 0.1 and 0.28 of it.
    static StatusBadgeColors grey(const QColor &onSurfaceVariant);

    bool operator==(const StatusBadgeColors &) const = default;
};

// Open for the badges that fix their label, icon and colours from a status.
class StatusBadge : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusBadge)

public:
    StatusBadge(const QString &label, const QString &icon, StatusBadgeColors colors,
                QWidget *parent = nullptr);
    ~StatusBadge() override;

    QString label() const { return m_label; }
    StatusBadgeColors colors() const { return m_colors; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    StatusBadgeColors m_colors;
};
