#include "backend/supabase_ids.h"

#include <QUuid>

QString SupabaseIds::newUuidV4()
{
    // Client operation ids let the backend recognise a repeated submission, so they must not
    // be guessable: QUuid::createUuid draws from QRandomGenerator::system(), the operating
    // system's secure source.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString SupabaseIds::dateKey(const platform::DateTime &value)
{
    return platform::time::dateKey(value.year(), value.month(), value.day());
}

QString SupabaseIds::dateKey(const CompanyDateTime &value)
{
    return platform::time::dateKey(value.year(), value.month(), value.day());
}

quint32 SupabaseIds::textHash30(const QString &text)
{
    quint32 hash = 0;
    for (const QChar unit : text) {
        hash += unit.unicode();
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    hash &= 0x3FFFFFFFu;
    return hash == 0 ? 1 : hash;
}
