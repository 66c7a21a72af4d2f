# The cases that bound real elapsed time keep a test of their own and run with nothing beside
# them, so that a machine loaded by the other tests cannot push them past their bound.
set(PLIMSORRA_SERIAL_TEST_CASES
  "OfficeLiveOpsScreenTest.AClockInWrittenToTheBackendReachesTheBoardsRowWithinHalfASecond"
  "OfficeDashboardDemoTest.TheDemoBoardIsFirstPaintedWithin300MsOfItsRecord"
  # Its depths are read off the times of the requests, which a loaded machine stretches.
  "RoundTripBenchmarkOnTheDemo.EveryOfficeRouteAndDriverTabIsDrawnWithinThreeRoundTripsAndSettledWithinSix")

# The cases that take seconds on their own: each keeps a test of its own that ctest starts first.
set(PLIMSORRA_LONG_TEST_CASES
  "SpreadsheetGridXlsx.APartInflatingToAGigabyteStopsAtItsBoundWithBoundedMemory"
  "SpreadsheetGridXlsx.DeepNestingCountlessSheetsAndPartsTogetherPastTheBoundAreRefusedInBound"
  "DemoDesktopMinimumSizeTest.EveryOfficePageFitsOrScrollsInTheSmallestWindow")

# The suites whose cases cost several times their executable's typical case (see
# cmake/PlimSorraTestBatches.cmake: about 40 a second of one core; a widget case is 8).
set(PLIMSORRA_TEST_SUITE_CASE_COSTS
  "WholeWalkaroundTest=24"
  "RoundTripBenchmark=120"
  "DemoBackend=12"
  # A full-cost password hash, and connections left to run into their deadlines.
  "SlowHashing=40"
  "SlowConnections=40"
  "PdfReportBuilder=12"
  "BackendTemplatesTest=9"
  "WorkplaceScopedReads=8"
  "DefectRepositoryTest=7"
  # A case of the server functions' differential test is a call on each side, some 30 ms; the
  # seed and the cluster are laid once per process.
  "Cases/ServerFunctionDiff=1")
