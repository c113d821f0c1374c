#pragma once

#include <memory>

#include "model/model_client.h"
#include "model/model_client_api.h"
#include "model/template_resolver.h"

namespace x12 {

// The model client registered by set_map: map files named by the configuration first, then
// the online format service when the configuration carries a subscription key.
class ModelClientMap final : public IModelClient {
  public:
    // A non-empty subscription key also replaces the process-wide HTTP client.
    explicit ModelClientMap(TemplateResolver resolver);

    std::optional<std::string> GetFormat(std::string_view format, std::string_view agency,
                                         std::string_view version, std::string_view message,
                                         std::string_view model) const override;

  private:
    TemplateResolver _resolver;
    std::unique_ptr<const ModelClientApi> _apiClient;
};

}  // namespace x12
