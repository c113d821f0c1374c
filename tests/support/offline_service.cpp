#include "model/model_client_api.h"
#include "support/http_stub.h"

namespace {

// Every test starts with the online format service on a local port where nothing listens, so
// that no test can reach outside this machine; tests that need the service start a stub.
const bool offline = [] {
    x12::ModelClientApi::SetEndpoint("http://127.0.0.1:" + std::to_string(x12test::RefusedPort()) +
                                     "/");
    return true;
}();

}  // namespace
