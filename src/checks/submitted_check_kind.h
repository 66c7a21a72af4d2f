#pragma once

#include <QString>

struct WalkaroundCheck;

// What a submitted check was: a full walkaround or one of the readings-only records.
enum class SubmittedCheckKind { plimsorra, fuel, tread };

namespace SubmittedCheckKindX {
// A check with checklist items is a full walkaround whatever its template key says.
SubmittedCheckKind of(const WalkaroundCheck &check);
QString label(SubmittedCheckKind kind); // "Plimsorra", "Fuel check", "Tread depth check"
} // namespace SubmittedCheckKindX
