#pragma once

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QWidget>

// A soft shadow under a card, painted by a sibling stacked just beneath it from one blurred
// nine-slice image shared by every card of the same look. A graphics effect would instead render
// the whole card into an image and blur it again on every repaint of anything inside it: a
// blinking cursor or a hover in one field re-blurred the card, and a page of cards spent more
// time blurring than drawing.
class CardShadow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardShadow)

public:
    struct Look
    {
        QColor color;
        QPoint offset;
        int blurRadius = 0;
        double cornerRadius = 0;
    };

    // The shadow follows the card's parent, geometry, stacking and visibility; it dies with the
    // card.
    static CardShadow *attach(QWidget *card, const Look &look);
    ~CardShadow() override;

    QWidget *card() const { return m_card; }
    const Look &look() const { return m_look; }
    // Where the shadow is drawn, in the card's parent: the card's rectangle grown by the blur and
    // moved by the offset.
    QRect shadowGeometry() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    CardShadow(QWidget *card, const Look &look);
    void followParent();
    void follow();

    QPointer<QWidget> m_card;
    Look m_look;
};
