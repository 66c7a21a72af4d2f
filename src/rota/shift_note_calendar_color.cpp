/*
 * Converts job type colours between hex text and ARGB numbers and finds the colour that belongs to
 * a shift's notes. Absent or unreadable input gives none rather than an error.
 */
#include "rota/shift_note_calendar_color.h"

namespace ShiftNoteCalendarColor {

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

std::optional<quint32> tryParse(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QStringView digits = QStringView(*text).trimmed();
    if (digits.startsWith(u'#'))
        digits = digits.mid(1);
    if (digits.size() != 6)
        return std::nullopt;
    // The digits are checked one by one because the number parser also takes a prefix: "0x12AB"
    // has six characters and would pass as a number.
    for (const QChar c : digits) {
        if (!isHexDigit(c))
            return std::nullopt;
    }
    bool ok = false;
    const quint32 rgb = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return 0xFF000000u | rgb;
}

std::optional<QString> toHex(std::optional<quint32> color)
{
    if (!color)
        return std::nullopt;
    // The mask drops alpha and the padding keeps leading zeros, so 0xFF00000A becomes "#00000A".
    return QStringLiteral("#%1").arg(*color & 0x00FFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

std::optional<quint32> forNotes(const std::optional<QString> &notes,
                                const QList<ShiftNotePreset> &presets)
{
    if (!notes)
        return std::nullopt;
    const QString wanted = notes->trimmed().toLower();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const ShiftNotePreset &preset : presets) {
        // Skipping here lets a later active preset of the same name still match.
        if (!preset.active)
            continue;
        if (preset.name.trimmed().toLower() == wanted)
            return preset.calendarColor;
    }
    return std::nullopt;
}

} // namespace ShiftNoteCalendarColor
