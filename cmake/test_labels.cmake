# ctest labels on every test that gtest_discover_tests finds in a target, so
# that a packager can leave a kind out (ctest -LE 'pty|timing|device'):
#   pty     runs programs on pseudo-terminals (skipped without /dev/pts)
#   timing  holds a program to times on the wall clock or the scheduler
#   device  plays through ALSA (its file and null plugins, no sound card)
# The discovery's PROPERTIES cannot carry a list, so a script that ctest reads
# after the discovered tests sets them.
function(label_discovered_tests target)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
  file(WRITE ${script} "if(${target}_TESTS)\n"
                       "  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${ARGN}\")\n"
                       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
