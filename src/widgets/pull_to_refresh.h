#pragma once

#include <QObject>
#include <optional>

class QScrollArea;

// A downward pull that starts with the scroll area at its top: pressed (a finger is a press
// too) and let go at least `pullDistance` lower, it asks for a reload. The owner decides what
// the reload is and what shows meanwhile.
class PullToRefreshGesture final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PullToRefreshGesture)

public:
    static constexpr int pullDistance = 64;

    // Watches the area's viewport and goes with the area.
    explicit PullToRefreshGesture(QScrollArea *area);
    ~PullToRefreshGesture() override;

Q_SIGNALS:
    void pulled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScrollArea *m_area = nullptr;
    const QObject *m_viewport = nullptr;
    std::optional<int> m_startY;
};
