#pragma once

#include <QCheckBox>

// A check box whose text wraps onto further lines instead of widening the page: a plain
// QCheckBox keeps its text on one line, so a sentence next to a tick made a phone page wider
// than the screen. The whole box, text included, toggles it.
class WrappingCheckBox final : public QCheckBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WrappingCheckBox)

public:
    explicit WrappingCheckBox(const QString &text, QWidget *parent = nullptr);
    ~WrappingCheckBox() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QRect indicatorRect() const;
    QRect textRect(int width) const;
};
