#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "rota/shift_note_preset.h"

// The calendar colour of a job type travels as "#RRGGBB"; in memory it is an opaque ARGB value.
namespace ShiftNoteCalendarColor {

// Six hex digits with an optional leading "#", surrounding blanks allowed; anything else
// (three digits, eight with alpha, colour names) gives none.
std::optional<quint32> tryParse(const std::optional<QString> &text);
// "#" and the red, green and blue bytes as upper-case hex; alpha is never written.
std::optional<QString> toHex(std::optional<quint32> color);
// The colour of the first active preset whose name matches the notes (trimmed, case-folded);
// the search stops at that preset even when it has no colour.
std::optional<quint32> forNotes(const std::optional<QString> &notes,
                                const QList<ShiftNotePreset> &presets);

} // namespace ShiftNoteCalendarColor
