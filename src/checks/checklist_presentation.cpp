/*
 * Turns a checklist's time, mileage and section titles into what the screen shows. The functions
 * keep no state beyond constant tables; the one chain is sectionIcon, whose result iconLigature
 * turns into a font ligature. Input that fits no rule still gives a result: unreadable mileage
 * stays as typed and an unknown title gets the general checklist icon.
 */
#include "checks/checklist_presentation.h"

#include <QList>
#include <QLocale>
#include <QStringList>

namespace ChecklistPresentation {

// The names come from fixed English tables, so the device's language does not change them. Weekday
// and month count from 1, hence the minus 1: a Monday has weekday 1 and reads entry 0, "Mon".
QString formatDateTime(const platform::DateTime &instant)
{
    static const char *const weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const months[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const platform::DateTime local = instant.toLocal();
    return QStringLiteral("%1 %2 %3 %4 \u00b7 %5:%6")
        .arg(QLatin1String(weekdays[local.weekday() - 1]))
        .arg(local.day())
        .arg(QLatin1String(months[local.month() - 1]))
        .arg(local.year())
        .arg(local.hour(), 2, 10, QLatin1Char('0'))
        .arg(local.minute(), 2, 10, QLatin1Char('0'));
}

QString formatMileage(const QString &mileageText, OdometerUnit unit)
{
    QString text = mileageText;
    // Commas are dropped first so that an already grouped "12,345" parses as 12345 and is grouped
    // again.
    text.remove(QLatin1Char(','));
    bool whole = false;
    const qlonglong value = text.toLongLong(&whole);
    // Text with a leading plus is kept as given even though it parses, and so is "1234.5", which
    // is not whole.
    if (whole && !text.startsWith(QLatin1Char('+')))
        text = QLocale(QLocale::English, QLocale::UnitedKingdom).toString(value);
    else
        text = mileageText;
    return text + (unit == OdometerUnit::miles ? QStringLiteral(" mi") : QStringLiteral(" km"));
}

ChecklistSectionIcon sectionIcon(const QString &sectionTitle)
{
    struct Row
    {
        QList<QLatin1String> keywords;
        ChecklistSectionIcon icon;
    };
    // Row order is the priority, and keywords match anywhere in the title: "Brake lights" meets
    // the light row before the brake row and gets lightBulb, and "Cabin" matches cab. Keywords
    // must stay in lower case, since the title is lower-cased before the search.
    static const QList<Row> rows{
        {{QLatin1String("exterior"), QLatin1String("outside")}, ChecklistSectionIcon::car},
        {{QLatin1String("interior"), QLatin1String("cab")}, ChecklistSectionIcon::driverSeat},
        {{QLatin1String("engine"), QLatin1String("bay")}, ChecklistSectionIcon::gear},
        {{QLatin1String("tyre"), QLatin1String("tire"), QLatin1String("wheel")},
         ChecklistSectionIcon::tyre},
        {{QLatin1String("light"), QLatin1String("lamp")}, ChecklistSectionIcon::lightBulb},
        {{QLatin1String("brake")}, ChecklistSectionIcon::stopSign},
        {{QLatin1String("fluid"), QLatin1String("oil"), QLatin1String("fuel")},
         ChecklistSectionIcon::fuelPump},
        {{QLatin1String("safety"), QLatin1String("emergency")},
         ChecklistSectionIcon::healthAndSafety},
        {{QLatin1String("document"), QLatin1String("paper")}, ChecklistSectionIcon::document},
    };
    const QString lower = sectionTitle.toLower();
    for (const Row &row : rows) {
        for (QLatin1String keyword : row.keywords) {
            if (lower.contains(keyword))
                return row.icon;
        }
    }
    return ChecklistSectionIcon::checklist;
}

QString iconLigature(ChecklistSectionIcon icon)
{
    switch (icon) {
    case ChecklistSectionIcon::car:
        return QStringLiteral("directions_car");
    case ChecklistSectionIcon::driverSeat:
        return QStringLiteral("airline_seat_recline_normal");
    case ChecklistSectionIcon::gear:
        return QStringLiteral("settings");
    case ChecklistSectionIcon::tyre:
        return QStringLiteral("tire_repair");
    case ChecklistSectionIcon::lightBulb:
        return QStringLiteral("lightbulb");
    case ChecklistSectionIcon::stopSign:
        return QStringLiteral("report");
    case ChecklistSectionIcon::fuelPump:
        return QStringLiteral("local_gas_station");
    case ChecklistSectionIcon::healthAndSafety:
        return QStringLiteral("health_and_safety");
    case ChecklistSectionIcon::document:
        return QStringLiteral("description");
    // The general icon shares the return after the switch, which also answers a value outside the
    // enum.
    case ChecklistSectionIcon::checklist:
        break;
    }
    return QStringLiteral("checklist");
}

} // namespace ChecklistPresentation
