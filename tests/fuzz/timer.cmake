# The timer's whole command line, run in-process on the fakes.
add_fuzzer(fuzz_zerotik zerotik fuzz_zerotik.cc ${PROJECT_SOURCE_DIR}/tests/timer/timer_rig.cc)
target_link_libraries(fuzz_zerotik PRIVATE timer platform platform_linux fuzz_support)
