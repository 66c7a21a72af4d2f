/*
 * Chooses the colour and the wording with which a calendar event is drawn. The accent is settled
 * in order of urgency: a status that calls for attention wins, then a colour carried in the
 * event's own metadata, then the fixed colour of its kind. The first two steps return an empty
 * optional when they have nothing to say, which passes the choice on, while the kind lookup always
 * yields a colour. No state is kept between calls, so they may come in any order.
 */
#include "screens/office/calendar/operations_calendar_colors.h"

#include "app/ui/app_theme.h"
#include "rota/shift_note_calendar_color.h"

// Fallback colour by kind alone; it ignores status, so an expiry kind gets the same shade whether
// or not the date has passed. The switch has no default, which lets compilers that check enum
// switches warn when a new kind is added without a case.
QColor OperationsCalendarColors::forKind(OperationsCalendarEventKind kind)
{
    switch (kind) {
    case OperationsCalendarEventKind::shift:
        return AppPalette::green;
    case OperationsCalendarEventKind::holiday:
    case OperationsCalendarEventKind::sickness:
    case OperationsCalendarEventKind::availability:
    case OperationsCalendarEventKind::training:
    case OperationsCalendarEventKind::cpcExpiry:
    case OperationsCalendarEventKind::medicalExpiry:
    case OperationsCalendarEventKind::licenceExpiry:
    case OperationsCalendarEventKind::complianceExpiry:
    case OperationsCalendarEventKind::insuranceExpiry:
    case OperationsCalendarEventKind::taxExpiry:
    case OperationsCalendarEventKind::vehicleDocumentExpiry:
    case OperationsCalendarEventKind::companyDocumentExpiry:
        return QColor(0xFFCA8A04);
    case OperationsCalendarEventKind::pmi:
        return QColor(0xFF7C3AED);
    case OperationsCalendarEventKind::mot:
        return QColor(0xFFEA580C);
    case OperationsCalendarEventKind::majorService:
    case OperationsCalendarEventKind::minorService:
    case OperationsCalendarEventKind::oilService:
    case OperationsCalendarEventKind::service:
    case OperationsCalendarEventKind::inspection:
        return QColor(0xFF2563EB);
    case OperationsCalendarEventKind::repair:
        return AppPalette::red;
    case OperationsCalendarEventKind::vehicleUnavailable:
        return QColor(0xFF7F1D1D);
    case OperationsCalendarEventKind::job:
        return QColor(0xFF0F766E);
    case OperationsCalendarEventKind::announcement:
    case OperationsCalendarEventKind::broadcast:
    case OperationsCalendarEventKind::reminder:
    case OperationsCalendarEventKind::vehicleAllocation:
    case OperationsCalendarEventKind::depotEvent:
    case OperationsCalendarEventKind::other:
        // These kinds share the neutral slate below, as would a value outside the enum.
        break;
    }
    return AppPalette::slate;
}

// Display text for a kind, as fixed English literals that do not pass through translation. A new
// kind needs a case here as well as in forKind, or it shows as the generic "Event".
QString OperationsCalendarColors::kindLabel(OperationsCalendarEventKind kind)
{
    switch (kind) {
    case OperationsCalendarEventKind::shift:
        return QStringLiteral("Shift");
    case OperationsCalendarEventKind::holiday:
        return QStringLiteral("Holiday");
    case OperationsCalendarEventKind::sickness:
        return QStringLiteral("Sickness");
    case OperationsCalendarEventKind::availability:
        return QStringLiteral("Availability");
    case OperationsCalendarEventKind::training:
        return QStringLiteral("Training");
    case OperationsCalendarEventKind::cpcExpiry:
        return QStringLiteral("CPC expiry");
    case OperationsCalendarEventKind::medicalExpiry:
        return QStringLiteral("Medical expiry");
    case OperationsCalendarEventKind::licenceExpiry:
        return QStringLiteral("Licence expiry");
    case OperationsCalendarEventKind::complianceExpiry:
        return QStringLiteral("Compliance expiry");
    case OperationsCalendarEventKind::pmi:
        return QStringLiteral("PMI");
    case OperationsCalendarEventKind::mot:
        return QStringLiteral("MOT");
    case OperationsCalendarEventKind::majorService:
        return QStringLiteral("Major Service");
    case OperationsCalendarEventKind::minorService:
        return QStringLiteral("Minor Service");
    case OperationsCalendarEventKind::oilService:
        return QStringLiteral("Oil Service");
    case OperationsCalendarEventKind::service:
        return QStringLiteral("Service");
    case OperationsCalendarEventKind::inspection:
        return QStringLiteral("Inspection");
    case OperationsCalendarEventKind::repair:
        return QStringLiteral("Repair");
    case OperationsCalendarEventKind::vehicleUnavailable:
        return QStringLiteral("Vehicle unavailable");
    case OperationsCalendarEventKind::insuranceExpiry:
        return QStringLiteral("Insurance expiry");
    case OperationsCalendarEventKind::taxExpiry:
        return QStringLiteral("Tax expiry");
    case OperationsCalendarEventKind::vehicleDocumentExpiry:
        return QStringLiteral("Vehicle document expiry");
    case OperationsCalendarEventKind::companyDocumentExpiry:
        return QStringLiteral("Company document expiry");
    case OperationsCalendarEventKind::announcement:
        return QStringLiteral("Announcement");
    case OperationsCalendarEventKind::broadcast:
        return QStringLiteral("Broadcast");
    case OperationsCalendarEventKind::reminder:
        return QStringLiteral("Reminder");
    case OperationsCalendarEventKind::job:
        return QStringLiteral("Job");
    case OperationsCalendarEventKind::vehicleAllocation:
        return QStringLiteral("Vehicle allocation");
    case OperationsCalendarEventKind::depotEvent:
        return QStringLiteral("Depot event");
    case OperationsCalendarEventKind::other:
        break;
    }
    return QStringLiteral("Event");
}

// Searches the free-form status text for warning words and returns red, amber or nothing. An empty
// result means "no opinion", so the caller can try another source.
std::optional<QColor>
OperationsCalendarColors::statusAttention(const std::optional<QString> &status)
{
    if (!status || status->isEmpty())
        return std::nullopt;
    // Lowercasing first makes the match ignore case, so "Overdue" and "OVERDUE" both turn red.
    const QString text = status->toLower();
    // The red words are tested before the amber ones, so a text holding both, such as "expired,
    // due soon", comes out red. Matching is by substring, so "MOT overdue" counts too.
    for (const char *word : {"overdue", "expired", "unavailable", "critical"}) {
        if (text.contains(QLatin1String(word)))
            return AppPalette::red;
    }
    // Both the underscore and the spaced spelling are accepted.
    if (text.contains(QLatin1String("due_soon")) || text.contains(QLatin1String("due soon")))
        return AppPalette::amber;
    return std::nullopt;
}

// Reads the colour stored under "calendarColor" in the event's metadata. A missing key and a value
// that does not parse both give an empty result, so the accent falls back to the kind.
std::optional<QColor> OperationsCalendarColors::jobTypeColor(const OperationsCalendarEvent &event)
{
    const auto entry = event.metadata.constFind(QStringLiteral("calendarColor"));
    if (entry == event.metadata.cend())
        return std::nullopt;
    const std::optional<quint32> argb = ShiftNoteCalendarColor::tryParse(*entry);
    if (!argb)
        return std::nullopt;
    // Forces full opacity whatever alpha was parsed: 0x002563EB becomes 0xFF2563EB. Without it,
    // fromRgba would keep the zero alpha and the colour would be invisible.
    return QColor::fromRgba(*argb | 0xFF000000u);
}

// For example, a shift with status "due_soon" and a stored colour is amber; without the status it
// takes the stored colour, and with neither it is green.
QColor OperationsCalendarColors::eventAccent(const OperationsCalendarEvent &event)
{
    if (const std::optional<QColor> attention = statusAttention(event.status))
        return *attention;
    if (const std::optional<QColor> jobType = jobTypeColor(event))
        return *jobType;
    return forKind(event.kind);
}

QColor OperationsCalendarColors::tinted(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}
