#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "backend/demo_mode.h"
#include "workplace/app_user.h"

// Who is offered the rota import: the signed-in user's e-mail address, trimmed and in lower
// case, must be on the deployment's allow-list (the build's comma-separated list; tests give
// their own).
class RotaSpreadsheetImportAccess
{
public:
    explicit RotaSpreadsheetImportAccess(const QStringList &addresses);
    // The list the build was configured with; when it is blank and the app runs on the demo's
    // own backend, the demo office alone; otherwise empty unless the deployment names someone.
    static RotaSpreadsheetImportAccess fromBuildConfig();
    // The same from a configured list and the demo's sign-in, when the demo runs.
    static RotaSpreadsheetImportAccess forDeployment(const QString &configured,
                                                     const std::optional<DemoSignInDetails> &demo);
    // Addresses separated by commas, blanks around them ignored.
    static QStringList parseList(const QString &commaSeparated);

    bool allowsUser(const std::optional<AppUser> &user) const;

private:
    QSet<QString> m_addresses;
};
