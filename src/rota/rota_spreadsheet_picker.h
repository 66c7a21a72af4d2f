#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// A rota file the user picked: its name with its extension, and its bytes.
struct PickedSpreadsheet
{
    QString fileName;
    QByteArray bytes;
};

// The system's open dialog for one .csv, .xlsx or .xls file.
class RotaSpreadsheetPicker
{
public:
    // None when no file was chosen; a StateError with the sentence when the file is empty, could
    // not be read or is larger than the decoder takes (which is then not read).
    static QCoro::Task<std::optional<PickedSpreadsheet>> pick();
};
