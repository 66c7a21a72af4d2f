# Read by ctest after the discovered cases. The cases that bound real elapsed time run with
# nothing beside them, so that a machine loaded by the other cases cannot push them past it.
set_tests_properties(
  "OfficeLiveOpsScreenTest.AClockInWrittenToTheBackendReachesTheBoardsRowWithinHalfASecond"
  "OfficeDashboardDemoTest.TheDemoBoardIsFirstPaintedWithin300MsOfItsRecord"
  PROPERTIES RUN_SERIAL TRUE)
