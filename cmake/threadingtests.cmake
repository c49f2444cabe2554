# The tests that drive several threads at once. scripts/test runs them again in a ThreadSanitizer
# build (with the test files they need); keep each bounded to a few seconds there.
set(WS_THREADING_TESTS
  foundation/tests/messenger_test.cpp
  foundation/tests/messages_test.cpp
  foundation/tests/dependencies_test.cpp
  foundation/tests/threads_test.cpp
  foundation/tests/workerthread_test.cpp
  studio/ports/tests/port_test.cpp
  transport/tests/transport_test.cpp
  transport/tests/clocks_test.cpp
  transport/tests/transportthreads_test.cpp
  project/tests/projectlocks_test.cpp
  project/tests/coretestkit.cpp
  project/tests/commandtestkit.cpp
  transport/devices/tests/transportdevice_test.cpp
  studio/tests/engine_threads_test.cpp
  project/tests/tempomap_test.cpp
  platform/tests/display_test.cpp
  platform/tests/instance_test.cpp
  platform/tests/window_test.cpp
  transport/devices/tests/scrubthreads_test.cpp
  transport/devices/tests/tmtcreaderthreads_test.cpp
  ui/tests/deferrelease_test.cpp
  project/audiofiles/tests/blockcachethreads_test.cpp
  project/tests/root_test.cpp
  project/tests/tempotrack_test.cpp
)
