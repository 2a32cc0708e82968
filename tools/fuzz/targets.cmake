# The fuzz targets, one call each: the target's name, the folder whose fuzz/
# holds <name>_fuzz.cpp, its corpus fuzz/corpus/<name>/ and its dictionary
# fuzz/<name>.dict (when it has one), then the further sources it is built
# from and the libraries it links. Keep the name and the folder on the first
# line: the scripts beside this file read them from there.
#
# Both builds read this table: the ordinary one makes each target a replay of
# its corpus under ctest (CMakeLists.txt here), the libFuzzer one a fuzzer
# under ASan and UBSan (libfuzzer/CMakeLists.txt).
tivra_fuzz_target(records till/src/printing/record_args
  LIBS tivra_printing_record_args)
tivra_fuzz_target(update_state backup/src
  LIBS tivra_backup)
tivra_fuzz_target(manifest backup/src
  LIBS tivra_backup)
tivra_fuzz_target(restore_journal backup/src
  LIBS tivra_backup)
tivra_fuzz_target(printer_status till/src/printing/status
  SOURCES till/src/printing/status/status_query.cpp
  LIBS tivra_printing_transport)
tivra_fuzz_target(pin_record pin_store
  LIBS tivra_pin_store)
tivra_fuzz_target(pin_credential pin_store
  LIBS tivra_pin_store)
tivra_fuzz_target(page_call till/src/shell/bridge
  LIBS tivra_shell_bridge)
tivra_fuzz_target(bridge_token till/src/shell/bridge
  LIBS tivra_shell_bridge)
tivra_fuzz_target(sql_statement till/src/offline_db
  LIBS tivra_offline_db)
