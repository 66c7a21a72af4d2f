#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <string>

#include "platform/json/json.h"

namespace localbackend {

class TableStore;

enum class RowCommand { Select, Insert, Update, Delete };

// A row-level rule written as a policy's expression: alternatives joined by " or ", each a
// conjunction of terms joined by " and ". The terms, as they would read in PostgreSQL:
//   true                  every caller, the anon key included
//   authenticated         any signed-in user
//   member(col)           col names a workplace the caller is an active member of
//   office(col)           col names a workplace the caller is an active office member of
//   self(col)             col = auth.uid()
//   colleague(col)        col names a user with a membership of one of the caller's workplaces
//   office_colleague(col) the same, in a workplace where the caller works in the office
//   known(col)            the request itself asks for col equal to the row's value: a lookup
//                         by an identifier only its holder knows, as a definer function would
//                         answer it (a select only; a write never names such a filter)
// An empty expression grants nothing, as a command without a policy does under row security.
class PolicyExpression
{
public:
    enum class Term {
        Anyone,
        Authenticated,
        Member,
        Office,
        Self,
        Colleague,
        OfficeColleague,
        Known
    };
    struct Atom
    {
        Term term = Term::Anyone;
        std::string column;
    };

    PolicyExpression() = default;
    // Throws std::invalid_argument on a term it does not know.
    static PolicyExpression parse(const QString &text);

    const QString &text() const { return m_text; }
    const QList<QList<Atom>> &alternatives() const { return m_alternatives; }
    // The columns the expression reads; a table's rules may only read its own columns.
    QStringList columns() const;

private:
    QString m_text;
    QList<QList<Atom>> m_alternatives;
};

// One table's rules: who sees a row (select), who may add one (insert, a check on the new row),
// change one (update: which rows, then a check on the changed row) and remove one (delete).
struct RowPolicy
{
    PolicyExpression select;
    PolicyExpression insert;
    PolicyExpression update;
    PolicyExpression updateCheck;
    PolicyExpression remove;

    // Reads {"select": ..., "insert": ..., "update": ..., "update_check": ..., "delete": ...};
    // an update without its own check checks the changed row with its using expression, as
    // PostgreSQL does. Throws std::invalid_argument.
    static RowPolicy fromDeclaration(const Json &declaration);
    const PolicyExpression &forCommand(RowCommand command) const;
};

// Who a request runs as and what the rules read about them: the caller's active memberships
// and, when a rule asks, the users sharing a workplace with them.
class PolicyCaller
{
public:
    // The service role's key: every rule passes.
    static PolicyCaller serviceRole();
    // The anon key, or a signed-in user whose memberships are read from the store.
    static PolicyCaller of(const QString &userId, const TableStore &tables);

    bool bypassesRules() const { return m_bypass; }
    bool isAuthenticated() const { return !m_userId.isEmpty(); }
    const QString &userId() const { return m_userId; }

    bool satisfies(const PolicyExpression &expression, const Json &row) const;
    bool allows(const RowPolicy &policy, RowCommand command, const Json &row) const
    {
        return m_bypass || satisfies(policy.forCommand(command), row);
    }
    // The columns a select's own filters pin to one value each, for known().
    void setPinnedColumns(QHash<std::string, std::string> pinned) { m_pinned = std::move(pinned); }

private:
    bool holds(const PolicyExpression::Atom &atom, const Json &row) const;

    bool m_bypass = false;
    QString m_userId;
    // Kept as the rows hold their values, so that a rule reads a row without converting it.
    std::string m_userKey;
    QSet<std::string> m_memberOf;
    QSet<std::string> m_officeOf;
    // Each user with a membership of one of the caller's workplaces, and whether the caller
    // works in that workplace's office.
    QHash<std::string, bool> m_colleagues;
    QHash<std::string, std::string> m_pinned;
};

// Whether a membership row makes its user office staff of its workplace.
bool grantsOfficeWork(const Json &membership);

// The standard tables' rules, keyed by table, as declared beside the schema.
const Json &standardRowPolicyDeclaration();

} // namespace localbackend
