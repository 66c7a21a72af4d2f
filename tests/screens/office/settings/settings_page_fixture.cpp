/*
 * Opens the settings page inside the test host and works it as a user would, by clicks, typed keys
 * and picks. The typed finders go through widgetNamed, so a missing page, a missing widget and a
 * widget of another type all come back as null. Opening and saving pump the event loop until the
 * page reports the end, then drain what is left, so a test can read widgets and rows straight
 * afterwards.
 */
#include "settings_page_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "localbackend/local_backend.h"
#include "screens/office/settings/office_settings_views.h"
#include "support/await_task.h"
#include "support/manual_time.h"

namespace testsupport {

QWidget *SettingsPageFixture::widgetNamed(const char *name) const
{
    return page ? page->findChild<QWidget *>(QLatin1String(name)) : nullptr;
}

QPushButton *SettingsPageFixture::buttonNamed(const char *name) const
{
    return qobject_cast<QPushButton *>(widgetNamed(name));
}

QComboBox *SettingsPageFixture::comboNamed(const char *name) const
{
    return qobject_cast<QComboBox *>(widgetNamed(name));
}

QLineEdit *SettingsPageFixture::lineEditNamed(const char *name) const
{
    return qobject_cast<QLineEdit *>(widgetNamed(name));
}

QLabel *SettingsPageFixture::labelNamed(const char *name) const
{
    return qobject_cast<QLabel *>(widgetNamed(name));
}

void SettingsPageFixture::TearDown()
{
    // The page goes before the base fixture takes down what it was built on. If the test already
    // deleted it, the QPointer is null and this does nothing.
    delete page.data();
    CompanyAdminPagesFixture::TearDown();
}

void SettingsPageFixture::setCompany(const Json &columns)
{
    Json row{{"id", kCompany}, {"name", "Alpha Haulage"}};
    // The given columns are laid over the defaults, so a "name" among them replaces "Alpha
    // Haulage".
    for (auto it = columns.begin(); it != columns.end(); ++it)
        row[it.key()] = it.value();
    // Emptying the table first leaves one row, which companyRow relies on when it takes the first.
    backend().clearTable(QStringLiteral("companies"));
    seed(QStringLiteral("companies"), row);
}

Json SettingsPageFixture::companyRow()
{
    return backend().rows(QStringLiteral("companies")).value(0);
}

void SettingsPageFixture::open()
{
    OfficeSettingsScreen::Options options;
    options.dialogs = &dialogs;
    options.desktopApplication = false;
    page = new OfficeSettingsScreen(options, host());
    place(page);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(pumpUntil([this] { return !page->isLoading(); }));
    drainEvents();
}

QCheckBox *SettingsPageFixture::toggle(const char *rowName) const
{
    auto *row = widgetNamed(rowName);
    // Rows share one object name for their switches, so the search starts at the row and not at
    // the page.
    return row ? row->findChild<QCheckBox *>(QStringLiteral("switchToggle")) : nullptr;
}

QString SettingsPageFixture::rowSubtitle(const char *rowName) const
{
    auto *row = qobject_cast<OfficeSettingsViews::SettingsSwitchRow *>(widgetNamed(rowName));
    return row ? row->subtitle() : QStringLiteral("<missing row>");
}

void SettingsPageFixture::chooseInCombo(const char *name, const QString &itemText)
{
    auto *combo = comboNamed(name);
    ASSERT_NE(combo, nullptr) << name;
    const int index = combo->findText(itemText);
    ASSERT_GE(index, 0) << itemText.toStdString();
    // What a pick from the popup does: the index changes and the choice is reported.
    combo->setCurrentIndex(index);
    // Qt keeps activated for picks made by the user, so setCurrentIndex alone would not send it.
    Q_EMIT combo->activated(index);
    drainEvents();
}

void SettingsPageFixture::type(const char *name, const QString &text)
{
    auto *field = lineEditNamed(name);
    ASSERT_NE(field, nullptr) << name;
    // Clearing first stops the keys from joining the old text: "12" typed after "5" would give
    // "512". An empty text just leaves the field empty.
    field->selectAll();
    field->del();
    QTest::keyClicks(field, text);
}

void SettingsPageFixture::save()
{
    click(widgetNamed("saveSettingsButton"));
    ASSERT_TRUE(pumpUntil([this] { return !page->isSaving(); }));
    drainEvents();
}

qsizetype SettingsPageFixture::companyWrites()
{
    qsizetype writes = 0;
    for (const localbackend::LoggedRequest &request : backend().requestLog()) {
        if (request.method == "PATCH"
            && request.path.endsWith(QStringLiteral("/rest/v1/companies")))
            ++writes;
    }
    return writes;
}

} // namespace testsupport
