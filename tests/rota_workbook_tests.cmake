# The cases that open the workbooks openpyxl writes wait for the step that writes them.
list(APPEND PLIMSORRA_TEST_SUITE_FIXTURES "RotaSpreadsheetWorkbookTest=rota_workbooks")
