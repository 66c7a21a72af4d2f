#pragma once

#include <QAbstractButton>
#include <QColor>
#include <chrono>

class QVariantAnimation;

// A table or list row that is clicked as a whole and drawn on a tint of its own (none when the
// colour is invalid). It holds whatever layout its maker gives it; buttons inside keep their
// own clicks. A new tint is reached over tintChange, from the one shown.
class OfficeTintedTapRow final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeTintedTapRow)

public:
    static constexpr std::chrono::milliseconds tintChange{200};

    explicit OfficeTintedTapRow(QColor tint = {}, QWidget *parent = nullptr);
    ~OfficeTintedTapRow() override;

    // The tint the row has, or is on its way to.
    QColor tint() const { return m_tint; }
    // What is drawn now: between the former tint and the new one while the change runs.
    QColor shownTint() const;
    // Changes to the tint over tintChange, starting from what is shown now.
    void setTint(QColor tint);
    // A thin rule along the bottom edge, for every row but a table's last.
    void setBottomRule(bool shown);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_from;
    QColor m_tint;
    double m_progress = 1;
    QVariantAnimation *m_change = nullptr;
    bool m_bottomRule = false;
};
