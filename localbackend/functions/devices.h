#pragma once

#include <QString>

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The company device server functions over the local backend's company_devices table, as the
// hosted backend answers them. Setup codes are six random digits, issued for the given
// workplace, or, when none is given, for the workplace the calling office member belongs to, as
// the hosted function does; each code may be used once. They are kept in the device_setup_codes
// table, so a demo's codes outlive a restart. The shared-device functions act only for an active
// registered device and only on the active drivers of its workplace.
class DeviceFunctions
{
public:
    static inline const QString refusedCodeMessage
        = QStringLiteral("Invalid or expired setup code.");

    explicit DeviceFunctions(LocalBackend &backend, QString companyId = {});

    // The code the office would read out for the next registration.
    QString issueCode();
    // A new open code for the workplace.
    static QString issue(LocalBackend &backend, const QString &companyId);

private:
    // Marks the open code used and answers its workplace; refuses a used or unknown code.
    static QString takeOpenCode(LocalBackend &backend, const QString &code);

    LocalBackend &m_backend;
    QString m_companyId;
};

} // namespace localbackend::functions
