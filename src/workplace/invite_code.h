#pragma once

#include <QByteArray>
#include <QString>

// The codes new members type when they join: "QV-" and upper-case base 36.
namespace InviteCode {

// A new code from the system's secure random source (128 bits), so codes can be neither guessed
// from the time they were made nor repeated by two invites made together.
QString generate();
// The code for the given random bytes, read as one big-endian number.
QString fromRandomBytes(const QByteArray &bytes);

} // namespace InviteCode
