#pragma once

#include <QHash>
#include <QString>
#include <memory>

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The company device server functions over the local backend's company_devices table, as the
// hosted backend answers them. Setup codes are issued for the given workplace, or, when none is
// given, for the workplace the calling office member belongs to, as the hosted function does;
// each code may be used once.
class DeviceFunctions
{
public:
    static inline const QString refusedCodeMessage
        = QStringLiteral("Invalid or expired setup code.");

    explicit DeviceFunctions(LocalBackend &backend, QString companyId = {});

    // The code the office would read out for the next registration.
    QString issueCode();

private:
    // Open codes and the workplace each registers to; used codes leave, the count stays.
    struct Codes
    {
        QHash<QString, QString> open;
        int issued = 0;
    };

    static QString issue(Codes &codes, const QString &companyId);

    QString m_companyId;
    std::shared_ptr<Codes> m_codes = std::make_shared<Codes>();
};

} // namespace localbackend::functions
