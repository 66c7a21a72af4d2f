#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The rest of the office's driver-notes functions over the notes tables: the dashboard counts,
// a note with its attachments and scores, its history, the note write and the three status
// moves (each recorded in the history), the follow-up calendar, the note types and the category
// and type writes. Office members of the caller's workplace only.
void registerDriverNoteActionFunctions(LocalBackend &backend);

} // namespace localbackend::functions
