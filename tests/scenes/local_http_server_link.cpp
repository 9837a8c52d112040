// The network tests' local server, built into this program as well.
#include "tests/platform/network/local_http_server.cpp"
