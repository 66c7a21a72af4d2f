#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace localbackend {

// A server function's named inputs in their declared order; the last `defaults` of them may be
// left out of a call.
struct FunctionSignature
{
    QStringList arguments;
    int defaults = 0;
};

// Every server function's inputs, as the hosted project's migrations declare them: the one list
// the local backend holds a call's argument names to, as PostgREST holds them to the schema cache.
// A test keeps it equal to the migrated catalog.
const QHash<QString, FunctionSignature> &functionSignatures();

// Whether the call's argument names pick the function: each one of its inputs, and every input
// without a default among them.
bool signatureAccepts(const FunctionSignature &signature, const QStringList &names);

} // namespace localbackend
