#pragma once

#include <QString>

// A new random version-4 UUID text (lower case, 36 characters) from the system's secure source,
// for records the application names itself. Never fails.
QString generateDocumentId();
