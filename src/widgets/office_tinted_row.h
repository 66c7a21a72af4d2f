#pragma once

#include <QAbstractButton>
#include <QColor>

// A table or list row that is clicked as a whole and drawn on a tint of its own (none when the
// colour is invalid). It holds whatever layout its maker gives it; buttons inside keep their
// own clicks.
class OfficeTintedTapRow final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeTintedTapRow)

public:
    explicit OfficeTintedTapRow(QColor tint = {}, QWidget *parent = nullptr);
    ~OfficeTintedTapRow() override;

    QColor tint() const { return m_tint; }
    // A thin rule along the bottom edge, for every row but a table's last.
    void setBottomRule(bool shown);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_tint;
    bool m_bottomRule = false;
};
