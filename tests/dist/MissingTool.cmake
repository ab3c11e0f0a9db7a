# The test of a validator that was not found at configure time:
#   cmake -DTOOL=<Debian package> -P MissingTool.cmake
# skips (the test's SKIP_REGULAR_EXPRESSION matches what it prints), but fails under CI=true:
# CI installs every tool (tools/setup.sh), and a skip there would hide a broken set-up.
if("$ENV{CI}" STREQUAL "true")
  message(FATAL_ERROR "${TOOL} is missing (CI=true: CI installs every tool, so this is a failure)")
endif()
message("${TOOL} is not installed: skipped (tools/setup.sh installs it, then configure again)")
