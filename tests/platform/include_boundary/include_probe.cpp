// include_probe.cpp: one include, named by the build (QUORVELLAN_PROBED_HEADER),
// compiled as a file of src/ is (tests/platform/include_boundary).
#include QUORVELLAN_PROBED_HEADER
