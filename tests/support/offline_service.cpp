#include <cstdlib>

#include "model/model_client_api.h"
#include "support/http_stub.h"

namespace {

// Every test starts with the online format service on a local port where nothing listens, and
// without proxies, so that no test can reach outside this machine; tests that need the service
// start a stub.
const bool offline = [] {
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        ::unsetenv(name);
    }
    x12::ModelClientApi::SetEndpoint("http://127.0.0.1:" + std::to_string(x12test::RefusedPort()) +
                                     "/");
    return true;
}();

}  // namespace
