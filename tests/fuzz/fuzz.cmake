# Fuzz targets, one line each: kolvex_fuzz_target(<name> <seed folders in tests/fixtures/fuzz>...)
# for <name>_fuzz.cpp here. In the suite each target is a plain program that replays its seeds
# (test fuzz.<name>); with -DKOLVEX_FUZZ=ON (scripts/fuzz.sh) it is a libFuzzer program.
kolvex_fuzz_target(picture picture)
kolvex_fuzz_target(storage storage)
kolvex_fuzz_target(surface surface)
kolvex_fuzz_target(surfacepaint surface)
kolvex_fuzz_target(csv csv)
kolvex_fuzz_target(sqlscan sqlscan)
kolvex_fuzz_target(parser parser)
kolvex_fuzz_target(definition definition)
kolvex_fuzz_target(pagepdf surface)
kolvex_fuzz_target(definitionpdf definition definitionpdf)
kolvex_fuzz_target(richtext richtext)
