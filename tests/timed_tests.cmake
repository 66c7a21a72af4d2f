# The cases that bound real elapsed time keep a test of their own and run with nothing beside
# them, so that a machine loaded by the other tests cannot push them past their bound.
set(PLIMSORRA_SERIAL_TEST_CASES
  "OfficeLiveOpsScreenTest.AClockInWrittenToTheBackendReachesTheBoardsRowWithinHalfASecond"
  "OfficeDashboardDemoTest.TheDemoBoardIsFirstPaintedWithin300MsOfItsRecord")
