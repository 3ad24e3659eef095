#include "sim/standard_models.h"

#include "sim/version_model.h"

namespace sim {

ModelFactory standardModels() {
  ModelFactory factory;
  factory.firmware = [](DeviceContext& device) -> std::unique_ptr<Model> {
    return std::make_unique<VersionModel>(device.spec);
  };
  // The bootloader model plugs in here.
  factory.bootloader = nullptr;
  return factory;
}

}  // namespace sim
