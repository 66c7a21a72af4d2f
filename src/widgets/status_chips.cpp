/*
 * Translates compliance, availability and incident states into a label with a tone, and draws such
 * pairs as small rounded chips. The argument's type picks the mapping overload, and
 * OfficeStatusChip then derives its text, background and border colours from the one tone. The
 * built-in availability chip skips that path and uses fixed colours. Several states share a tone,
 * so the label is what tells them apart.
 */
#include "widgets/status_chips.h"

#include "app/ui/app_theme.h"

StatusChipStyle StatusChipStyles::of(ComplianceRecordStatus status)
{
    // There is no default case here or in the overloads below, so compilers that check enum
    // switches can point out an enumerator without a case. A value matching no case falls through
    // to the empty style.
    switch (status) {
    case ComplianceRecordStatus::valid:
        return {QStringLiteral("Valid"), StatusTone::success};
    case ComplianceRecordStatus::expiringSoon:
        return {QStringLiteral("Expiring soon"), StatusTone::warning};
    case ComplianceRecordStatus::expired:
        return {QStringLiteral("Expired"), StatusTone::danger};
    // Missing has the same tone as expired; only the wording differs.
    case ComplianceRecordStatus::missing:
        return {QStringLiteral("Missing"), StatusTone::danger};
    case ComplianceRecordStatus::awaitingVerification:
        return {QStringLiteral("Awaiting verification"), StatusTone::info};
    case ComplianceRecordStatus::archived:
        return {QStringLiteral("Archived"), StatusTone::muted};
    }
    return {};
}

StatusChipStyle StatusChipStyles::of(ComplianceRiskSeverity severity)
{
    switch (severity) {
    case ComplianceRiskSeverity::low:
        // The severity labels are lower case, unlike those of the other overloads here, and
        // OfficeStatusChip shows a label exactly as given.
        return {QStringLiteral("low"), StatusTone::neutral};
    case ComplianceRiskSeverity::medium:
        return {QStringLiteral("medium"), StatusTone::info};
    case ComplianceRiskSeverity::high:
        return {QStringLiteral("high"), StatusTone::warning};
    case ComplianceRiskSeverity::critical:
        return {QStringLiteral("critical"), StatusTone::danger};
    }
    return {};
}

StatusChipStyle StatusChipStyles::of(ComplianceScoreBand band)
{
    // Five bands map to three tones: the top two are success, the bottom two danger, and only
    // needsAttention is a warning.
    switch (band) {
    case ComplianceScoreBand::excellent:
        return {QStringLiteral("Excellent"), StatusTone::success};
    case ComplianceScoreBand::good:
        return {QStringLiteral("Good"), StatusTone::success};
    case ComplianceScoreBand::needsAttention:
        return {QStringLiteral("Needs Attention"), StatusTone::warning};
    case ComplianceScoreBand::highRisk:
        return {QStringLiteral("High Risk"), StatusTone::danger};
    case ComplianceScoreBand::critical:
        return {QStringLiteral("Critical"), StatusTone::danger};
    }
    return {};
}

StatusChipStyle StatusChipStyles::of(AvailabilityRequestStatus status)
{
    switch (status) {
    case AvailabilityRequestStatus::draft:
        return {QStringLiteral("Draft"), StatusTone::muted};
    // The wording departs from the enumerator: a submitted request reads "Pending", so a search
    // for the visible text will not lead to the enumerator's name.
    case AvailabilityRequestStatus::submitted:
        return {QStringLiteral("Pending"), StatusTone::warning};
    case AvailabilityRequestStatus::approved:
        return {QStringLiteral("Approved"), StatusTone::success};
    case AvailabilityRequestStatus::rejected:
        return {QStringLiteral("Rejected"), StatusTone::danger};
    case AvailabilityRequestStatus::cancelled:
        return {QStringLiteral("Cancelled"), StatusTone::neutral};
    case AvailabilityRequestStatus::recordedByOffice:
        return {QStringLiteral("Recorded by office"), StatusTone::info};
    case AvailabilityRequestStatus::completed:
        return {QStringLiteral("Completed"), StatusTone::success};
    case AvailabilityRequestStatus::archived:
        return {QStringLiteral("Archived"), StatusTone::muted};
    }
    return {};
}

StatusChipStyle StatusChipStyles::of(IncidentStatus status)
{
    // Fetched before the switch because every branch uses it, the fallback included; an unmatched
    // status therefore still gets a muted chip with this label rather than an empty style.
    const QString label = IncidentStatusX::label(status);
    switch (status) {
    case IncidentStatus::submitted:
    case IncidentStatus::underReview:
        return {label, StatusTone::info};
    // Investigation and awaitingInformation stand out as warnings, while submitted and underReview
    // above are only informative.
    case IncidentStatus::investigation:
    case IncidentStatus::awaitingInformation:
        return {label, StatusTone::warning};
    case IncidentStatus::resolved:
        return {label, StatusTone::success};
    case IncidentStatus::closed:
        return {label, StatusTone::neutral};
    case IncidentStatus::draft:
    case IncidentStatus::archived:
        return {label, StatusTone::muted};
    }
    return {label, StatusTone::muted};
}

// The base class is initialised before the members, so QLabel reads style.label before style is
// moved into m_style. The body has to use m_style from then on.
OfficeStatusChip::OfficeStatusChip(StatusChipStyle style, QWidget *parent)
    : QLabel(style.label, parent)
    , m_style(std::move(style))
{
    setObjectName(QStringLiteral("statusChipLabel"));
    // Stops QLabel from guessing at rich text, so characters such as < appear as typed.
    setTextFormat(Qt::PlainText);
    const QColor tone = statusToneColor(m_style.tone);
    // Set before the radius is worked out, because fontMetrics() measures the current font.
    setFont(OfficeFonts::font(11, AppWeight::bold));
    // Fully rounded: the radius is half the height of one line plus the vertical padding.
    const int radius = (fontMetrics().height() + 4 + 2) / 2;
    // In the radius, 4 is the 2 px padding above and below and 2 is the two 1 px borders: a 15 px
    // line gives (15 + 4 + 2) / 2 = 10 in whole pixels. The first arg() call fills %1 to %3 in one
    // go, leaving %4 for the number.
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                                 " border-radius: %4px; padding: 2px 8px; }")
                      .arg(AppPalette::css(tone),
                           AppPalette::css(AppPalette::statusBackground(tone)),
                           AppPalette::css(AppPalette::statusBorder(tone)))
                      .arg(radius));
    // Keeps the chip from stretching: its size hint is the widest it gets in a layout, and its
    // height is fixed.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

OfficeStatusChip::~OfficeStatusChip() = default;
OfficeComplianceStatusChip::~OfficeComplianceStatusChip() = default;
OfficeComplianceSeverityChip::~OfficeComplianceSeverityChip() = default;
OfficeComplianceBandChip::~OfficeComplianceBandChip() = default;
OfficeAvailabilityStatusChip::~OfficeAvailabilityStatusChip() = default;

// Takes its text straight from the caller, with no status or tone behind it.
OfficeAvailabilityBuiltinChip::OfficeAvailabilityBuiltinChip(const QString &label, QWidget *parent)
    : QLabel(label, parent)
{
    setObjectName(QStringLiteral("builtinChipLabel"));
    setTextFormat(Qt::PlainText);
    setFont(OfficeFonts::font(11, AppWeight::semiBold));
    // The radius is a constant 8 px here, so unlike the status chip's it does not follow the font
    // height.
    setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: white; border: 1px solid %2;"
                       " border-radius: 8px; padding: 2px 8px; }")
            .arg(AppPalette::css(AppPalette::slate), AppPalette::css(AppPalette::borderBlue)));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

OfficeAvailabilityBuiltinChip::~OfficeAvailabilityBuiltinChip() = default;
