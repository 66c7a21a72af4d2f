#include "client_backend_fixture.h"

namespace testsupport {

namespace {

// vehicles 1-n items (items.vehicle_id), settings unique per company; the workplaces and their
// members, whose folders in the bucket are theirs.
const char *kDeclaration = R"json(
{
  "buckets": ["evidence"],
  "tables": {
    "vehicles": {
      "columns": {
        "id": "uuid primary default=uuid",
        "registration": "text not null unique",
        "odometer_unit": "text"
      }
    },
    "items": {
      "columns": {
        "id": "uuid primary default=uuid",
        "name": "text",
        "n": "int",
        "level": "numeric",
        "active": "bool",
        "note": "text",
        "at": "timestamptz",
        "vehicle_id": "uuid references vehicles(id)"
      }
    },
    "settings": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null unique",
        "label": "text",
        "count": "int default=0"
      }
    },
    "companies": {
      "columns": {
        "id": "uuid primary default=uuid",
        "name": "text"
      }
    },
    "company_memberships": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null references companies(id)",
        "user_id": "uuid not null",
        "role": "text",
        "is_active": "bool"
      }
    }
  }
}
)json";

} // namespace

void ClientBackendFixture::configure(localbackend::LocalBackendOptions &options)
{
    LocalBackendFixture::configure(options);
    options.schema = localbackend::Schema::fromDeclaration(Json::parse(kDeclaration));
    options.clock
        = [this] { return QDateTime::currentDateTimeUtc().addSecs(m_backendOffsetSeconds); };
}

platform::supabase::SupabaseClient ClientBackendFixture::makeClient(bool autoRefresh)
{
    platform::supabase::ClientOptions options;
    options.secureStore = m_store;
    options.storageKey = QStringLiteral("client-test-session");
    options.autoRefreshToken = autoRefresh;
    options.requestTimeoutMs = 5000;
    return platform::supabase::SupabaseClient(baseUrl(), anonKey(), options);
}

void ClientBackendFixture::advanceBackendClock(qint64 seconds)
{
    m_backendOffsetSeconds += seconds;
}

AuthStateRecorder::AuthStateRecorder(platform::supabase::SupabaseAuthClient &auth)
{
    connect(&auth, &platform::supabase::SupabaseAuthClient::authStateChanged, this,
            [this](const platform::supabase::AuthState &state) { states.append(state); });
}

} // namespace testsupport
