/*
 * Builds a card for a single check as a button with labels laid over it. A click beside the
 * vehicle link becomes the card's own clicked signal, because the labels and the badge let mouse
 * events through. The content is set once in the constructor from the check and the clock; after
 * that the class just measures its layout and paints the frame behind it.
 */
#include "widgets/driver_history_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "checks/check_formatters.h"
#include "checks/driver_history_filters.h"
#include "widgets/check_status_badges.h"
#include "widgets/office_style.h"

// m_tappable is taken before onTap is moved into the connection, and stands for it afterwards.
DriverHistoryCard::DriverHistoryCard(const WalkaroundCheck &check, const CompanyClock &clock,
                                     std::function<void()> onTap,
                                     std::function<void()> onVehicleTap, QWidget *parent)
    : QAbstractButton(parent)
    , m_tappable(static_cast<bool>(onTap))
{
    setObjectName(QStringLiteral("historyCard"));
    setProperty("checkId", check.id);
    const QString vehicle = DriverHistoryFilters::vehicleName(check.vehicle);
    setAccessibleName(vehicle);
    // Without an action the card is skipped by Tab and takes no focus, so its border stays thin.
    setFocusPolicy(m_tappable ? Qt::StrongFocus : Qt::NoFocus);
    if (m_tappable) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, std::move(onTap));
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppSpacing::lg, 14, AppSpacing::lg, 14);
    layout->setSpacing(AppSpacing::xs);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    // As a child button the link consumes its own clicks, so onVehicleTap runs without onTap. Left
    // alignment keeps it as wide as its text, leaving the space beside it to the card.
    if (onVehicleTap) {
        auto *link = new QPushButton(vehicle);
        link->setObjectName(QStringLiteral("vehicleLink"));
        link->setAccessibleName(vehicle);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; "
                                           "color: %1; font-weight: 700; font-size: 16px; "
                                           "text-align: left; padding: 0; }")
                                .arg(AppPalette::css(AppPalette::brandBlue)));
        connect(link, &QPushButton::clicked, this, std::move(onVehicleTap));
        top->addWidget(link, 1, Qt::AlignLeft);
        top->addStretch(1);
    } else {
        QLabel *name = OfficeFonts::wrappedLabel(vehicle, AppType::bodyLarge, AppWeight::bold,
                                                 AppPalette::ink);
        name->setObjectName(QStringLiteral("vehicleLabel"));
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        top->addWidget(name, 1);
    }
    auto *badge = new CheckStatusBadge(check.status);
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(badge, 0, Qt::AlignTop);
    layout->addLayout(top);
    const auto addLine = [&](const char *name, const QString &text) {
        QLabel *label = OfficeFonts::wrappedLabel(text, AppType::label, AppWeight::regular,
                                                  AppPalette::slate);
        label->setObjectName(QString::fromLatin1(name));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label);
    };
    addLine("startedLabel", CheckFormatters::startedLabel(check.startedAt, clock));
    // A check without a submission time falls back on its start: one begun at 08:00 gets 08:00 for
    // both lines.
    addLine("finishedLabel",
            CheckFormatters::finishedLabel(check.submittedAt.value_or(check.startedAt), clock));
    if (const std::optional<QString> mileage = mileageLine(check))
        addLine("mileageLabel", *mileage);
    // A name made of spaces alone counts as missing and gets no line.
    const QString checkedBy = check.driverNameSnapshot.trimmed();
    if (!checkedBy.isEmpty())
        addLine("checkedByLabel", QStringLiteral("Checked by ") + checkedBy);
}

DriverHistoryCard::~DriverHistoryCard() = default;

std::optional<QString> DriverHistoryCard::mileageLine(const WalkaroundCheck &check)
{
    const OdometerUnit unit = check.vehicle.odometerUnit;
    const std::optional<QString> start = CheckFormatters::historyMileage(check.mileage, unit);
    // endMileage may be absent, and a reading that is present may still not format; both leave end
    // empty.
    const std::optional<QString> end = check.endMileage
        ? CheckFormatters::historyMileage(*check.endMileage, unit)
        : std::nullopt;
    // With start "A" and end "B" the line is "A – B"; with one of them it is that one, without a
    // dash.
    if (start && end)
        return *start + QStringLiteral(" – ") + *end;
    if (start)
        return start;
    return end;
}

QSize DriverHistoryCard::sizeHint() const
{
    return layout()->sizeHint();
}

QSize DriverHistoryCard::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void DriverHistoryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel in on each side puts the 1 px pen on pixel centres: on a card 300 px wide the
    // outline runs from 0.5 to 299.5.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    painter.fillPath(path, AppPalette::white);
    // This override draws no style focus frame, so the pen has to carry the focus mark.
    painter.setPen(
        QPen(hasFocus() ? AppPalette::brandBlue : AppPalette::borderBlue, hasFocus() ? 2 : 1));
    painter.drawPath(path);
}
