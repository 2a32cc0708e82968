# downloads: files the page hands the till to keep, such as a report's CSV
# or workbook, written into the user's Downloads folder under a name the
# till makes safe; the page names the file, never the folder.
tivra_till_module(tivra_downloads
  SOURCES downloads.cpp commands.cpp
  LINKS tivra_till_kernel tivra_platform
  TESTS tests/downloads_test.cpp
  TEST_LIBS tivra_till_testing)
