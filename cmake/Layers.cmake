# The layer order of the module folders, lowest first: a folder's sources include headers of its
# own folder and of folders before it, never of one after it. The report engine includes the
# filters (paper table, printer, default filter), so they lie below it. Folders that do not exist
# yet keep their place. The top CMakeLists.txt adds the modules in this order, and the test
# style.include_direction (scripts/check_layers.py) holds every include to it.
set(KOLVEX_LAYERS
  platform
  utils
  metafile
  data
  filters
  parser
  report
  barcode
  definitions
  preview
  cli)
