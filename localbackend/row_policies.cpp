/*
 * Decides whether a caller may read or write a table's row, from short rules declared as JSON for
 * each table. PolicyExpression::parse turns one rule into alternatives made of atoms, and
 * RowPolicy::fromDeclaration merges a table's rules into an expression for each command.
 * PolicyCaller::of reads the membership rows once and keeps the caller's workplaces and
 * colleagues; satisfies then tests an expression against a row from that kept state, without going
 * back to the tables. Access has to be granted: an empty expression lets only the service role
 * through. A rule that cannot be read throws std::invalid_argument during parsing, before it can
 * judge a row.
 */
#include "localbackend/row_policies.h"

#include <stdexcept>

#include "localbackend/table_store.h"

namespace localbackend {

namespace {

// Each standard table's rules. "all" is a policy FOR ALL: it grants every command, reading as
// well as writing, beside the command's own policy. Workplace rows are read by the workplace's
// active members; where writing them is office work, only office members write. A driver's own
// rows (a shift, a check, a receipt) are written by that driver and read by the driver and the
// office. Before sign-in the app goes through server functions, but for a shared device finding
// its own registration by the identifier only it holds. Notes about drivers are the office's
// confidential record: no driver reads them, not even those about themselves.
constexpr const char *kRowPolicies = R"json(
{
  "companies": {"select": "member(id)", "update": "office(id)"},
  "profiles": {
    "select": "self(id) or office_colleague(id)",
    "insert": "self(id)",
    "update": "self(id) or office_colleague(id)"
  },
  "company_memberships": {"select": "self(user_id)", "all": "office(company_id)"},
  "company_user_profiles": {
    "select": "office(company_id) or self(user_id)",
    "all": "office(company_id)"
  },
  "driver_invites": {"all": "office(company_id)"},
  "office_notification_settings": {"select": "member(company_id)", "all": "office(company_id)"},
  "notification_outbox": {"all": "office(company_id)"},
  "office_driver_broadcasts": {"select": "member(company_id)", "all": "office(company_id)"},
  "announcement_categories": {"select": "member(company_id)", "all": "office(company_id)"},
  "announcements": {"select": "member(company_id)", "all": "office(company_id)"},
  "announcement_versions": {"select": "member(company_id)", "all": "office(company_id)"},
  "announcement_recipient_scopes": {"select": "member(company_id)", "all": "office(company_id)"},
  "announcement_attachments": {"select": "member(company_id)", "all": "office(company_id)"},
  "announcement_receipts": {
    "select": "member(company_id) and self(driver_id)",
    "insert": "member(company_id) and self(driver_id)",
    "update": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "depots": {"select": "member(company_id)", "all": "office(company_id)"},
  "vehicles": {"select": "member(company_id)", "all": "office(company_id)"},
  "vehicle_maintenance_items": {"select": "member(company_id)", "all": "office(company_id)"},
  "vehicle_maintenance_completions": {"all": "office(company_id)"},
  "pmi_completions": {"all": "office(company_id)"},
  "external_repair_providers": {"all": "office(company_id)"},
  "vehicle_repairs": {"all": "office(company_id)"},
  "maintenance_settings": {"select": "member(company_id)", "all": "office(company_id)"},
  "incident_types": {"select": "member(company_id)", "all": "office(company_id)"},
  "incidents": {
    "select": "member(company_id)",
    "insert": "member(company_id)",
    "all": "office(company_id)"
  },
  "incident_notes": {
    "select": "member(company_id)",
    "insert": "member(company_id)",
    "all": "office(company_id)"
  },
  "incident_attachments": {
    "select": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "incident_witnesses": {
    "select": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "incident_third_parties": {
    "select": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "incident_history": {
    "select": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "fleet_usage_events": {
    "select": "member(company_id)",
    "insert": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "vehicle_mileage_history": {
    "select": "member(company_id)",
    "insert": "member(company_id)",
    "all": "office(company_id)"
  },
  "driver_vehicle_jobs": {
    "select": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "rota_weeks": {"select": "member(company_id)", "all": "office(company_id)"},
  "shift_templates": {"select": "member(company_id)", "all": "office(company_id)"},
  "company_checklist_templates": {"select": "member(company_id)", "all": "office(company_id)"},
  "shifts": {"select": "member(company_id) and self(driver_id)", "all": "office(company_id)"},
  "shift_vehicle_usage": {
    "select": "member(company_id)",
    "insert": "member(company_id) and self(driver_id)",
    "update": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "walkaround_checks": {
    "select": "member(company_id)",
    "insert": "member(company_id) and self(driver_id)",
    "update": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "defects": {
    "select": "member(company_id)",
    "insert": "member(company_id)",
    "all": "office(company_id)"
  },
  "defect_events": {
    "select": "member(company_id)",
    "insert": "member(company_id)",
    "all": "office(company_id)"
  },
  "defect_attachments": {
    "select": "member(company_id)",
    "insert": "member(company_id)",
    "all": "office(company_id)"
  },
  "company_devices": {
    "select": "member(company_id) or known(device_identifier)",
    "all": "office(company_id)"
  },
  "device_setup_codes": {"all": "office(company_id)"},
  "device_tokens": {
    "select": "office(company_id)",
    "all": "member(company_id) and self(user_id)"
  },
  "depot_verification_zones": {"select": "member(company_id)", "all": "office(company_id)"},
  "job_clock_out_zones": {"select": "member(company_id)", "all": "office(company_id)"},
  "depot_devices": {"select": "member(company_id)", "all": "office(company_id)"},
  "attendance": {
    "select": "member(company_id) and self(driver_id)",
    "insert": "member(company_id) and self(driver_id)",
    "update": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "late_clock_out_reasons": {"select": "member(company_id)", "all": "office(company_id)"},
  "presence_evidence": {
    "select": "member(company_id) and self(driver_id)",
    "insert": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "company_documents": {"select": "member(company_id)", "all": "office(company_id)"},
  "document_assignments": {"select": "member(company_id)", "all": "office(company_id)"},
  "document_receipts": {
    "select": "member(company_id) and self(driver_id)",
    "insert": "member(company_id) and self(driver_id)",
    "update": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "shift_note_presets": {"select": "member(company_id)", "all": "office(company_id)"},
  "alerts": {"select": "member(company_id) and self(driver_id)", "all": "office(company_id)"},
  "driver_notifications": {
    "select": "member(company_id) and self(user_id)",
    "update": "member(company_id) and self(user_id)",
    "all": "office(company_id)"
  },
  "driver_notification_preferences": {
    "select": "office(company_id)",
    "all": "member(company_id) and self(user_id)"
  },
  "work_availability_offers": {
    "select": "member(company_id) and self(driver_id)",
    "insert": "member(company_id) and self(driver_id)",
    "update": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "compliance_risks": {"all": "office(company_id)"},
  "compliance_score_snapshots": {"all": "office(company_id)"},
  "compliance_dashboard_settings": {"all": "office(company_id)"},
  "report_entry_hides": {"all": "office(company_id)"},
  "attendance_office_deletes": {"all": "office(company_id)"},
  "driver_compliance_records": {
    "select": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "compliance_evidence": {
    "select": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "driver_compliance_history": {
    "select": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "compliance_types": {"select": "member(company_id)", "all": "office(company_id)"},
  "availability_types": {"select": "member(company_id)", "all": "office(company_id)"},
  "driver_availability_requests": {
    "select": "member(company_id) and self(driver_id)",
    "insert": "member(company_id) and self(driver_id)",
    "update": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "vehicle_document_types": {"select": "member(company_id)", "all": "office(company_id)"},
  "vehicle_documents": {"all": "office(company_id)"},
  "vehicle_document_versions": {"all": "office(company_id)"},
  "vehicle_document_history": {"all": "office(company_id)"},
  "fleet_usage_alerts": {"all": "office(company_id)"},
  "driver_vehicle_notices": {"select": "member(company_id)", "all": "office(company_id)"}
,
  "driver_availability_settings": {"select": "member(company_id)", "all": "office(company_id)"},
  "driver_holiday_allowances": {
    "select": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "driver_availability_history": {"all": "office(company_id)"},
  "driver_availability_attachments": {
    "select": "member(company_id) and self(driver_id)",
    "insert": "member(company_id) and self(driver_id)",
    "all": "office(company_id)"
  },
  "driver_note_categories": {"all": "office(company_id)"},
  "driver_note_types": {"all": "office(company_id)"},
  "driver_notes": {"all": "office(company_id)"},
  "driver_note_history": {"all": "office(company_id)"},
  "driver_note_attachments": {"all": "office(company_id)"},
  "driver_review_scores": {"all": "office(company_id)"}
}
)json";

// The terms written with a column in brackets; "true" and "authenticated" take none and are
// matched in policyAtom before this list is searched. A new term needs an entry here and a case in
// PolicyCaller::holds, which otherwise answers false for it.
const QList<QPair<QString, PolicyExpression::Term>> &policyTermNames()
{
    using Term = PolicyExpression::Term;
    static const QList<QPair<QString, Term>> names = {
        {QStringLiteral("member"), Term::Member},
        {QStringLiteral("office"), Term::Office},
        {QStringLiteral("self"), Term::Self},
        {QStringLiteral("colleague"), Term::Colleague},
        {QStringLiteral("office_colleague"), Term::OfficeColleague},
        {QStringLiteral("known"), Term::Known},
    };
    return names;
}

// The message quotes the whole rule beside the reason, since the faulty atom alone would not show
// which rule it came from. Being noreturn lets policyAtom end on a call to it without returning an
// atom.
[[noreturn]] void badPolicy(const QString &text, const QString &why)
{
    throw std::invalid_argument(
        QStringLiteral("row policy \"%1\": %2").arg(text, why).toStdString());
}

// Reads a single atom. The text is already trimmed and free of " or " and " and "; whole is the
// rule it was cut from and serves only the error messages.
PolicyExpression::Atom policyAtom(const QString &text, const QString &whole)
{
    using Term = PolicyExpression::Term;
    if (text == QLatin1String("true"))
        return {Term::Anyone, {}};
    if (text == QLatin1String("authenticated"))
        return {Term::Authenticated, {}};
    const qsizetype open = text.indexOf(QLatin1Char('('));
    // indexOf gives -1 when there is no bracket and 0 when no name stands before it, so one
    // comparison refuses both "member" and "(id)".
    if (open <= 0 || !text.endsWith(QLatin1Char(')')))
        badPolicy(whole, QStringLiteral("cannot read \"%1\"").arg(text));
    const QString name = text.left(open);
    // For "office_colleague(id)" the bracket is at 16 and the size is 20, so the column is the 20
    // - 16 - 2 = 2 characters from position 17: "id".
    const QString column = text.mid(open + 1, text.size() - open - 2).trimmed();
    if (column.isEmpty())
        badPolicy(whole, QStringLiteral("\"%1\" names no column").arg(text));
    // Names are compared whole, so "office" cannot be taken for "office_colleague" and the order
    // of the list does not matter.
    for (const auto &[known, term] : policyTermNames()) {
        if (known == name)
            return {term, column.toStdString()};
    }
    badPolicy(whole, QStringLiteral("unknown term \"%1\"").arg(name));
}

// Policies for one command are permissive: a row passes when any of them passes.
PolicyExpression eitherPolicy(const PolicyExpression &first, const PolicyExpression &second)
{
    // An empty expression grants nothing, so the other one stands alone. Joining it anyway would
    // leave a stray "or" at one end of the text, which parse would refuse as part of a term's
    // name.
    if (second.alternatives().isEmpty())
        return first;
    if (first.alternatives().isEmpty())
        return second;
    // The texts can be joined without brackets because parse splits on " or " first:
    // "member(company_id) and self(driver_id)" with "office(company_id)" gives two alternatives,
    // the first still needing both its atoms.
    return PolicyExpression::parse(first.text() + QStringLiteral(" or ") + second.text());
}

// The row's text in the column; empty when it holds none.
const std::string &policyColumnText(const Json &row, const std::string &column)
{
    // A static, so that the function can return a reference when the row has no text. Both arms of
    // the conditional below are const strings that outlive the call, so no temporary is made; the
    // result stays valid only as long as the row does.
    static const std::string none;
    const auto found = row.find(column);
    // A null, a number or a missing column all read as empty text, so callers need no type checks,
    // but they cannot tell these cases from a column holding an empty string.
    return found != row.end() && found->is_string() ? found->get_ref<const std::string &>() : none;
}

} // namespace

// Splits on " or " and then on " and ", so "and" binds tighter and there is no grouping by
// brackets. "self(id) or office_colleague(id)" becomes two alternatives of one atom each;
// "member(company_id) and self(driver_id)" becomes one alternative of two.
PolicyExpression PolicyExpression::parse(const QString &text)
{
    PolicyExpression expression;
    // Runs of spaces, tabs and line breaks become single spaces here, which the splits below rely
    // on, as they look for exactly one space on each side of "or" and "and".
    expression.m_text = text.simplified();
    // No text means no alternatives, which satisfies treats as granting nothing and eitherPolicy
    // as nothing to add.
    if (expression.m_text.isEmpty())
        return expression;
    for (const QString &alternative : expression.m_text.split(QStringLiteral(" or "))) {
        QList<Atom> atoms;
        for (const QString &atom : alternative.split(QStringLiteral(" and ")))
            atoms.append(policyAtom(atom.trimmed(), expression.m_text));
        expression.m_alternatives.append(atoms);
    }
    return expression;
}

// Lists each column once, in order of first use: "member(company_id) and self(driver_id) or
// office(company_id)" gives company_id, driver_id. Atoms without a column, such as "true", are
// passed over.
QStringList PolicyExpression::columns() const
{
    QStringList names;
    for (const QList<Atom> &alternative : m_alternatives) {
        for (const Atom &atom : alternative) {
            if (!atom.column.empty() && !names.contains(QString::fromStdString(atom.column)))
                names.append(QString::fromStdString(atom.column));
        }
    }
    return names;
}

// Builds the expressions of one table, adding "all" to every command's own rule. For incidents,
// select becomes "member(company_id) or office(company_id)", while update and delete, which have
// no rule of their own there, become just "office(company_id)".
RowPolicy RowPolicy::fromDeclaration(const Json &declaration)
{
    if (!declaration.is_object())
        throw std::invalid_argument("row policy: a table's rules are an object");
    auto read = [&](const char *key) {
        const auto found = declaration.find(key);
        // A command left out yields an empty expression rather than an error, so without an "all"
        // it is granted to nobody but the service role.
        if (found == declaration.end())
            return PolicyExpression();
        if (!found->is_string())
            throw std::invalid_argument(std::string("row policy: ") + key + " is not text");
        return PolicyExpression::parse(found->get<QString>());
    };
    // Keys are checked before any rule is read, because read looks up only the names it is given:
    // a misspelt "udpate" would otherwise be ignored and its grant silently lost.
    for (const auto &[key, value] : declaration.items()) {
        if (key != "select" && key != "insert" && key != "update" && key != "update_check"
            && key != "delete" && key != "all")
            throw std::invalid_argument("row policy: unknown command " + key);
    }
    const PolicyExpression all = read("all");
    RowPolicy policy;
    policy.select = eitherPolicy(read("select"), all);
    policy.insert = eitherPolicy(read("insert"), all);
    const PolicyExpression update = read("update");
    policy.update = eitherPolicy(update, all);
    // Without an "update_check" the update rule serves for both. The raw update rule is used, not
    // policy.update, because "all" is added on the next line and would otherwise appear twice.
    const PolicyExpression check
        = declaration.contains("update_check") ? read("update_check") : update;
    policy.updateCheck = eitherPolicy(check, all);
    policy.remove = eitherPolicy(read("delete"), all);
    return policy;
}

// The reference points into this policy and must not outlive it. Update gives the update
// expression alone; updateCheck is not reachable through a command.
const PolicyExpression &RowPolicy::forCommand(RowCommand command) const
{
    switch (command) {
    case RowCommand::Select:
        return select;
    case RowCommand::Insert:
        return insert;
    case RowCommand::Update:
        return update;
    case RowCommand::Delete:
        return remove;
    }
    // Reached only by a value that matches none of the cases above.
    return select;
}

// Either sign is enough: the role "office", or office_access being true whatever the role. The
// types are checked first, so a null or the text "true" in office_access does not count.
bool grantsOfficeWork(const Json &membership)
{
    const Json role = membership.value("role", Json());
    const Json officeAccess = membership.value("office_access", Json());
    return (role.is_string() && role.get<std::string>() == "office")
        || (officeAccess.is_boolean() && officeAccess.get<bool>());
}

// The bypass flag is tested before the expression is looked at, so this caller passes even where a
// table has no rule for the command.
PolicyCaller PolicyCaller::serviceRole()
{
    PolicyCaller caller;
    caller.m_bypass = true;
    return caller;
}

// Takes a snapshot: memberships changed afterwards do not reach a caller already built, so a new
// one is needed to see them. The first pass finds the caller's own workplaces and the second the
// people in them; the second needs the first complete, since rows may come in any order.
PolicyCaller PolicyCaller::of(const QString &userId, const TableStore &tables)
{
    PolicyCaller caller;
    caller.m_userId = userId;
    caller.m_userKey = userId.toStdString();
    // Without a user no memberships are read, so the member, office and colleague terms find
    // nothing; "true" and a known identifier can still pass.
    if (userId.isEmpty())
        return caller;
    const QList<Json> memberships = tables.rows(QStringLiteral("company_memberships"));
    for (const Json &membership : memberships) {
        // Only an explicit false ends a membership; a missing or null is_active counts as active.
        const Json active = membership.value("is_active", Json(true));
        if (policyColumnText(membership, "user_id") != caller.m_userKey
            || (active.is_boolean() && !active.get<bool>()))
            continue;
        const std::string &company = policyColumnText(membership, "company_id");
        caller.m_memberOf.insert(company);
        if (grantsOfficeWork(membership))
            caller.m_officeOf.insert(company);
    }
    for (const Json &membership : memberships) {
        const std::string &company = policyColumnText(membership, "company_id");
        if (!caller.m_memberOf.contains(company))
            continue;
        // The map's value tells whether the caller does office work in a workplace shared with
        // that person. A first lookup inserts false, and the "or" keeps a true already found: with
        // office work in A but not in B, someone in both ends up true in either order. The
        // person's own is_active is not consulted here.
        bool &office = caller.m_colleagues[policyColumnText(membership, "user_id")];
        office = office || caller.m_officeOf.contains(company);
    }
    return caller;
}

// Tests one atom against one row. The workplace and colleague terms are lookups in what
// PolicyCaller::of collected, so their cost does not grow with the membership table for each row.
bool PolicyCaller::holds(const PolicyExpression::Atom &atom, const Json &row) const
{
    using Term = PolicyExpression::Term;
    switch (atom.term) {
    case Term::Anyone:
        return true;
    case Term::Authenticated:
        return isAuthenticated();
    case Term::Member:
        return m_memberOf.contains(policyColumnText(row, atom.column));
    case Term::Office:
        return m_officeOf.contains(policyColumnText(row, atom.column));
    case Term::Self:
        // The sign-in test comes first because a row without text in the column reads as empty,
        // which would equal the empty key of a caller without a user.
        return isAuthenticated() && policyColumnText(row, atom.column) == m_userKey;
    case Term::Colleague:
        return m_colleagues.contains(policyColumnText(row, atom.column));
    case Term::OfficeColleague:
        // Being a colleague is not enough here: the stored flag must be true, and the default
        // false covers people who share no workplace.
        return m_colleagues.value(policyColumnText(row, atom.column), false);
    case Term::Known: {
        // The value is looked up under the atom's own column name, so one pinned for another
        // column does not count. An empty one is refused, or it would match every row with no text
        // in that column.
        const auto pinned = m_pinned.constFind(atom.column);
        return pinned != m_pinned.constEnd() && !pinned->empty()
            && *pinned == policyColumnText(row, atom.column);
    }
    }
    return false;
}

// One alternative whose atoms all hold is enough. Take a driver reading a colleague's shift under
// "member(company_id) and self(driver_id) or office(company_id)": member holds, self fails and
// ends the first alternative, office fails too, and the row is refused.
bool PolicyCaller::satisfies(const PolicyExpression &expression, const Json &row) const
{
    if (m_bypass)
        return true;
    for (const QList<PolicyExpression::Atom> &alternative : expression.alternatives()) {
        // Starting from true is sound because parse makes no alternative without atoms; an empty
        // one would let every row through.
        bool all = true;
        for (const PolicyExpression::Atom &atom : alternative) {
            if (!holds(atom, row)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

// Parsed on the first call and kept for the life of the program, so the reference may be held.
// Only the JSON syntax is checked here; the rules inside are checked when a table's entry goes
// through RowPolicy::fromDeclaration.
const Json &standardRowPolicyDeclaration()
{
    static const Json declaration = Json::parse(kRowPolicies);
    return declaration;
}

} // namespace localbackend
