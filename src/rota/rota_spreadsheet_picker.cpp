/*
 * Lets the user choose one spreadsheet through the platform's file picker and returns its name and
 * bytes undecoded, with the decoder's size limit passed along.
 */
#include "rota/rota_spreadsheet_picker.h"

#include <QStringList>

#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/services/file_dialogs.h"
#include "rota/spreadsheet_grid.h"

QCoro::Task<std::optional<PickedSpreadsheet>> RotaSpreadsheetPicker::pick()
{
    const auto picker = platform::PlatformServices::filePicker();
    QStringList extensions{QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls")};
    const std::optional<platform::PickedFile> picked
        = co_await picker->pickFile(std::move(extensions), SpreadsheetGrid::kMaxFileBytes);
    if (!picked)
        co_return std::nullopt;
    // A cancelled pick has already returned none, so empty bytes here belong to a chosen file.
    if (picked->bytes.isEmpty())
        throw platform::StateError(QStringLiteral(
            "Could not read the selected spreadsheet. Try saving it as CSV or .xlsx."));
    co_return PickedSpreadsheet{picked->name, picked->bytes};
}
