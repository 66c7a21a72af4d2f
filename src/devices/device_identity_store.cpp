#include "devices/device_identity_store.h"

#include "devices/document_id.h"
#include "platform/registry/platform_services.h"

QCoro::Task<QString> DeviceIdentityStore::getOrCreateIdentifier()
{
    const auto preferences = platform::PlatformServices::preferences();
    const QString stored = preferences->getString(identifierKey).value_or(QString()).trimmed();
    if (!stored.isEmpty())
        co_return stored;
    const QString created = generateDocumentId();
    preferences->setString(identifierKey, created);
    // Handed out at once (to the backend, to device tokens): a crash must not leave the next start
    // making another one.
    preferences->flush();
    co_return created;
}
