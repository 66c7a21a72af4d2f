#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <functional>
#include <optional>

// A row of the driver cards: an icon on a tile, a bold title over a grey detail and, when it
// has a tap action, a chevron; the whole row is the tap target (mouse, Return or Space). Painted
// as a plain frame so the app's button style does not apply.
class DriverActionRow final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverActionRow)

public:
    struct Look
    {
        // The tile's fill; the icon is white on it unless tinted is set.
        QColor tile;
        // The icon in the tile colour on the colour's pale status background.
        bool tinted = false;
        // The row's own background, none for transparent.
        std::optional<QColor> background{};
    };

    DriverActionRow(const QString &icon, const QString &title, const QString &detail, Look look,
                    std::function<void()> onTap = {}, QWidget *parent = nullptr);
    ~DriverActionRow() override;

    QString title() const { return m_title; }
    QString detail() const { return m_detail; }
    bool isTappable() const { return bool(m_onTap); }
    // What a tap does (a test may call it as a tap).
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_title;
    QString m_detail;
    std::function<void()> m_onTap;
};
