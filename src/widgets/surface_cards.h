#pragma once

#include <QColor>
#include <QFrame>
#include <QMargins>

class QVBoxLayout;

// A rounded card with a soft shadow below it, holding one child inside its padding. The base of
// every card surface; the subclasses fix the corner radius and the highlight tint.
class SurfaceCard : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SurfaceCard)

public:
    SurfaceCard(QWidget *child, QMargins padding, double cornerRadius, QWidget *parent = nullptr);
    ~SurfaceCard() override;

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    double cornerRadius() const { return m_cornerRadius; }
    QColor fillColor() const;
    QWidget *child() const { return m_child; }
    // Replaces the child (the old one is deleted).
    void setChild(QWidget *child);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_layout;
    QWidget *m_child = nullptr;
    double m_cornerRadius;
    bool m_highlighted = false;
};

// The office card: white, or pale blue when highlighted, corner radius 20. With expand set it
// takes all the space it is offered.
class OfficeDashboardSurfaceCard final : public SurfaceCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDashboardSurfaceCard)

public:
    static inline const QMargins defaultPadding{16, 16, 16, 16};

    explicit OfficeDashboardSurfaceCard(QWidget *child = nullptr, QMargins padding = defaultPadding,
                                        bool highlighted = false, bool expand = false,
                                        QWidget *parent = nullptr);
    ~OfficeDashboardSurfaceCard() override;
};

// The office card with a corner radius of the caller's choosing.
class OfficeHubSurfaceCard final : public SurfaceCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeHubSurfaceCard)

public:
    explicit OfficeHubSurfaceCard(QWidget *child = nullptr,
                                  QMargins padding = OfficeDashboardSurfaceCard::defaultPadding,
                                  bool highlighted = false, double cornerRadius = 20,
                                  QWidget *parent = nullptr);
    ~OfficeHubSurfaceCard() override;
};
