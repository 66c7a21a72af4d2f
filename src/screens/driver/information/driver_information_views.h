#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <optional>

class QLabel;
class StatusBadge;

// What a tile of the driver's information lists shows: an icon tile, the title over its meta
// line, an optional detail (at most two lines) and an optional blue note, and on the right a
// badge with an attachment mark and a chevron where asked.
struct DriverInformationTileContent
{
    QString icon;
    QColor iconColor;
    QString title;
    QString meta;
    QString detail;
    QString note;
    StatusBadge *badge = nullptr;
    bool attachment = false;
    bool chevron = false;
};

// A tile of the announcements, documents, incidents and compliance lists, drawn as a driver
// card. Only a tappable tile takes focus and clicks; the others are read-only.
class DriverInformationTile final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverInformationTile)

public:
    DriverInformationTile(const DriverInformationTileContent &content, bool tappable,
                          QWidget *parent = nullptr);
    ~DriverInformationTile() override;

    bool isTappable() const { return m_tappable; }
    // Where a tile adds a control of its own (the compliance upload) under the badge.
    void addTrailingWidget(QWidget *widget);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_tappable;
    class QVBoxLayout *m_side = nullptr;
};

// A fully rounded badge with the label in the colour on its status fill and border.
StatusBadge *driverInformationBadge(const QString &label, const QColor &color);
// The square tile of an icon in the colour on its status fill.
QLabel *driverInformationIconTile(const QString &icon, const QColor &color, int size = 44);

// Who and where the driver's reports and receipts are for: the active membership's workplace,
// else the signed-in user's; the signed-in user. Either is none when unknown.
struct DriverInformationSender
{
    std::optional<QString> workplaceId;
    std::optional<QString> driverId;
};
DriverInformationSender driverInformationSender();
