/*
 * Starts the demo once and joins its tables by id to check the drivers' compliance records.
 * Profiles give the names and compliance types the kinds; each record is looked up in both, must
 * be the only one of its kind for its driver and, for a driving licence, must carry the driver's
 * surname. The demo driver, found by sign-in email, has the licence number on the company profile
 * checked in the same way.
 */
#include "localbackend/demo_compliance_seed.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "localbackend/demo_backend.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace demo_compliance_seed_test {

using platform::json::stringAt;

// The first five letters of the surname, as a British licence number begins, padded with 9s.
QString licenceSurnamePart(const QString &displayName)
{
    // The last word of the name is the surname. Upper case comes first because the pattern below
    // drops whatever is not A to Z: O'Neil becomes ONEIL, while Lee ends as LEE99.
    QString surname = displayName.section(QLatin1Char(' '), -1).toUpper();
    surname.remove(QRegularExpression(QStringLiteral("[^A-Z]")));
    return surname.left(5).leftJustified(5, QLatin1Char('9'));
}

TEST(DemoComplianceSeed, EachDriverHoldsOneRecordOfEachKindAndTheirLicenceIsInTheirName)
{
    localbackend::DemoBackend::setPasswordHashIterations(1000);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto demo = localbackend::DemoBackend::start(dir.path(), QDate(2026, 12, 16));
    const localbackend::LocalBackend &backend = demo->backend();

    QHash<QString, QString> names;
    for (const Json &profile : backend.rows(QStringLiteral("profiles")))
        names.insert(stringAt(profile, "id"), stringAt(profile, "display_name"));
    QHash<QString, QString> typeNames;
    QSet<QString> typesOfWorkplaces;
    for (const Json &type : backend.rows(QStringLiteral("compliance_types"))) {
        const QString name = stringAt(type, "name");
        typeNames.insert(stringAt(type, "id"), name);
        // Two workplaces may each have a type of the same name; one workplace may not have two.
        const QString key = stringAt(type, "company_id") + QLatin1Char('/') + name;
        EXPECT_FALSE(typesOfWorkplaces.contains(key)) << "two types named " << name.toStdString();
        typesOfWorkplaces.insert(key);
    }

    QSet<QString> held;
    int licences = 0;
    for (const Json &record : backend.rows(QStringLiteral("driver_compliance_records"))) {
        const QString driver = stringAt(record, "driver_id");
        const QString type = typeNames.value(stringAt(record, "compliance_type_id"));
        SCOPED_TRACE((names.value(driver) + QStringLiteral(": ") + type).toStdString());
        // Keyed by the type's name and not its id, so types of the same name in two workplaces
        // count as one kind.
        const QString key = driver + QLatin1Char('/') + type;
        EXPECT_FALSE(held.contains(key)) << "held twice";
        held.insert(key);
        if (type != QLatin1String("Driving licence"))
            continue;
        ++licences;
        EXPECT_TRUE(stringAt(record, "reference_number")
                        .startsWith(licenceSurnamePart(names.value(driver))))
            << stringAt(record, "reference_number").toStdString();
    }
    // Without this, a demo with no licences would pass the loop above unchecked.
    EXPECT_GE(licences, 3);

    // The licence number on the demo driver's profile is in their name too.
    const QString demoDriver = [&] {
        for (const Json &profile : backend.rows(QStringLiteral("profiles"))) {
            if (stringAt(profile, "email") == demo->driverSignIn().email)
                return stringAt(profile, "id");
        }
        // Reached when no profile has the sign-in email; the assertion below then stops the test.
        return QString();
    }();
    ASSERT_FALSE(demoDriver.isEmpty());
    for (const Json &member : backend.rows(QStringLiteral("company_user_profiles"))) {
        if (stringAt(member, "user_id") != demoDriver)
            continue;
        const QString licence = stringAt(member, "licence_number");
        EXPECT_TRUE(licence.startsWith(licenceSurnamePart(names.value(demoDriver))))
            << licence.toStdString();
    }
}

} // namespace demo_compliance_seed_test
