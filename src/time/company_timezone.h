#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One zone office staff can pick for their workplace.
struct CompanyTimezoneOption
{
    QString id;
    QString label;

    bool operator==(const CompanyTimezoneOption &other) const = default;
};

// The zones a workplace can choose, whether an id is acceptable, and what a zone selection
// control shows and preselects.
class CompanyTimezone
{
public:
    CompanyTimezone() = delete;

    // The fixed list, in the order it is offered.
    static const QList<CompanyTimezoneOption> &options();

    // Any zone of the time-zone database (not only the listed ones), or one of the UTC ids;
    // surrounding blanks are ignored.
    static bool isRecognized(const QString &id);
    // Null when valid, else the message to show.
    static std::optional<QString> validate(const QString &id);
    // The id, without surrounding blanks, when recognised, else Europe/London.
    static QString dropdownValue(const QString &id);
    // The listed ids, preceded by the current zone when that is recognised but not listed.
    static QStringList selectableIds(const QString &currentId);
    // How a selection control shows an id: "United Kingdom · Europe/London", or the id alone
    // when it is not listed.
    static QString displayText(const QString &id);
};
