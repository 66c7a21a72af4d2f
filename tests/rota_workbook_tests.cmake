# Read by ctest after the discovered cases: the cases that open the workbooks openpyxl writes
# wait for the step that writes them.
set_tests_properties(
  "RotaSpreadsheetWorkbookTest.TheSheetNamedForImportIsReadBeforeTheFirstSheet"
  "RotaSpreadsheetWorkbookTest.AValueAloneInD3GivesThreeRowsOfFourCells"
  "RotaSpreadsheetWorkbookTest.WorkbookNumbersAreShownAsTimesDatesAndPlainNumbers"
  "RotaSpreadsheetWorkbookTest.AHeaderOnRowFiveAfterATitleBlockIsFoundAndItsRowsRead"
  "RotaSpreadsheetWorkbookTest.AHeaderOnRow21IsNotFound"
  PROPERTIES FIXTURES_REQUIRED rota_workbooks)
