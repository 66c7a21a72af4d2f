/*
 * Shows a driver's holiday allowance and request status, and fetches the allowance. The card is
 * filled once in its constructor, with DriverAvailabilityPresentation supplying both the wording
 * and the decisions on what applies; its getters read the text back from the labels, so they
 * report what is displayed. The badge turns a status into a label and a colour. The fetch is a
 * coroutine that folds a missing user and a thrown error into the same empty result.
 */
#include "widgets/driver_availability_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/session_state.h"
#include "availability/driver_availability_presentation.h"
#include "availability/driver_availability_service.h"
#include "widgets/office_style.h"

namespace {

// Appends an empty label, so the order of the calls is the order of the lines from top to bottom.
// The label joins the layout before the caller sets its visibility; showing one that has no parent
// yet would open it as a window.
QLabel *balanceCardLine(QVBoxLayout *layout, const char *name, int size, QFont::Weight weight,
                        const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(QString(), size, weight, color);
    label->setObjectName(QString::fromLatin1(name));
    layout->addWidget(label);
    return label;
}

QString shownText(const QLabel *label)
{
    // isHidden() tells an explicit hide, while isVisible() would also be false for a shown line
    // until the card itself is on screen.
    return label->isHidden() ? QString() : label->text();
}

} // namespace

DriverHolidayBalanceCard::DriverHolidayBalanceCard(const DriverHolidayAllowance &allowance,
                                                   std::optional<double> requestDays,
                                                   QWidget *parent)
    : DriverHomeSurfaceCard(new QWidget, QMargins(16, 16, 16, 16), false, 20, parent)
{
    using Presentation = DriverAvailabilityPresentation;
    setObjectName(QStringLiteral("holidayBalanceCard"));
    QWidget *body = child();
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::md);
    auto *tile = MaterialIcons::label(QStringLiteral("beach_access"), 22, AppPalette::brandBlue);
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                            .arg(AppPalette::css(AppPalette::paleBlue)));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(AppSpacing::xs);
    row->addLayout(lines, 1);
    const bool has = Presentation::hasAllowance(allowance);
    m_headline
        = balanceCardLine(lines, "balanceHeadlineLabel", 18, AppWeight::bold, AppPalette::ink);
    m_headline->setText(has ? Presentation::holidayBalanceHeadline(allowance)
                            : QStringLiteral("No holiday allowance set"));
    m_subtitle = balanceCardLine(lines, "balanceSubtitleLabel", AppType::label, AppWeight::regular,
                                 AppPalette::slate);
    m_subtitle->setText(has ? Presentation::holidayBalanceSubtitle(allowance)
                            : QStringLiteral("Ask your office to set your annual allowance."));
    m_year = balanceCardLine(lines, "holidayYearLabel", AppType::label, AppWeight::semiBold,
                             AppPalette::slate);
    m_year->setText(Presentation::holidayYearLabel(allowance));
    // The text is set either way; without an allowance the line is hidden and yearLine() answers
    // empty.
    m_year->setVisible(has);
    const std::optional<QString> impact
        = requestDays ? Presentation::holidayRequestImpact(allowance, *requestDays) : std::nullopt;
    // Worked out before the label is made because it picks the label's colour. impact can hold a
    // value just when requestDays does, so the && also guards the dereference.
    m_impactWarns = impact && Presentation::holidayRequestOverdraws(allowance, *requestDays);
    m_impact = balanceCardLine(lines, "balanceImpactLabel", AppType::label, AppWeight::semiBold,
                               m_impactWarns ? AppPalette::amber : AppPalette::slate);
    m_impact->setText(impact.value_or(QString()));
    m_impact->setVisible(impact.has_value());
}

DriverHolidayBalanceCard::~DriverHolidayBalanceCard() = default;

QString DriverHolidayBalanceCard::headline() const
{
    return m_headline->text();
}

QString DriverHolidayBalanceCard::subtitle() const
{
    return m_subtitle->text();
}

QString DriverHolidayBalanceCard::yearLine() const
{
    return shownText(m_year);
}

QString DriverHolidayBalanceCard::impactLine() const
{
    return shownText(m_impact);
}

// colorFor() is static, so it can be called here while the base class is still being built.
DriverAvailabilityStatusBadge::DriverAvailabilityStatusBadge(AvailabilityRequestStatus status,
                                                             QWidget *parent)
    : StatusBadge(DriverAvailabilityPresentation::statusLabel(status), QString(),
                  StatusBadgeColors::fromTone(colorFor(status)), parent)
{
    setObjectName(QStringLiteral("statusBadge"));
}

DriverAvailabilityStatusBadge::~DriverAvailabilityStatusBadge() = default;

QColor DriverAvailabilityStatusBadge::colorFor(AvailabilityRequestStatus status)
{
    using Status = AvailabilityRequestStatus;
    // No default branch, so a compiler can warn when a status is added; the return after the
    // switch covers values outside the enum.
    switch (status) {
    case Status::draft:
    case Status::recordedByOffice:
        return AppPalette::brandBlue;
    case Status::submitted:
        return AppPalette::amber;
    case Status::approved:
    case Status::completed:
        return AppPalette::green;
    case Status::rejected:
        return AppPalette::red;
    case Status::cancelled:
    case Status::archived:
        return AppPalette::slate;
    }
    return AppPalette::slate;
}

QCoro::Task<std::optional<DriverHolidayAllowance>>
signedInHolidayAllowance(DriverAvailabilityService *service)
{
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    // A user with an empty id counts as signed out, and the service is not asked.
    if (!user || user->id.isEmpty())
        co_return std::nullopt;
    // The id is a local of the coroutine, so it lasts through the wait. The service must be
    // non-null and stay alive until the answer comes, as the catch handles exceptions alone.
    try {
        const QString driverId = user->id;
        co_return co_await service->getHolidayAllowance(driverId);
    } catch (...) { }
    co_return std::nullopt;
}
